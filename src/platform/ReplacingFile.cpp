/*
 * Writes a file's new content to a temporary file beside the target and puts it in place only on
 * Commit. Commit renames the temporary over the target, or copies its bytes into the existing file
 * when that has other hard links. The first error is kept in Failure and makes later steps do
 * nothing, so a caller learns of it only when Commit throws.
 */
#include "ReplacingFile.h"

#include "RunError.h"

namespace {

// Interruptions wait while it lives (see HoldInterrupts).
struct TInterruptsHeld {
    TInterruptsHeld() { HoldInterrupts(); }
    ~TInterruptsHeld() { ReleaseInterrupts(); }
    TInterruptsHeld(const TInterruptsHeld&) = delete;
    TInterruptsHeld& operator=(const TInterruptsHeld&) = delete;
};

} // namespace

TReplacingFile::TReplacingFile(const std::string& Name, TLinkRule Links)
    : Name(Name), Target(FindWriteTarget(NativePath(Name), Links)), Buffer(new char[BufferSize])
{
    if (Target.Refusal != 0) {
        Fail(Target.Refusal);
        return;
    }
    // Creating the file and registering its name belong together: an interruption between the two
    // would leave a file that nothing removes.
    const TInterruptsHeld Held;
    if (TSystemError Error = CreateTemporaryBeside(Target, Temporary)) {
        Fail(Error);
        return;
    }
    RemoveOnInterrupt(Temporary.Name);
}

void TReplacingFile::Reserve(std::size_t Size)
{
    // A file that fits the buffer goes out in one write, where what the
    // reservation saves does not pay for its two calls.
    if (Size <= BufferSize || Temporary.Handle == NoFile)
        return;
    ReserveFileSpace(Temporary.Handle, Size);
    Reserved = true;
}

void TReplacingFile::Overwrite(std::size_t At, const char* Bytes, std::size_t Size)
{
    if (At + Size > Length || Failed())
        return;
    // Bytes still in the buffer are changed there.
    if (At >= Length - Buffered) {
        std::memcpy(&Buffer[At - (Length - Buffered)], Bytes, Size);
        return;
    }
    Flush();
    if (TSystemError Error = SeekFile(Temporary.Handle, At)) {
        Fail(Error);
        return;
    }
    WriteAll(Temporary.Handle, Bytes, Size);
    // Back to the end, or the next flush would land in the middle of the file.
    if (TSystemError Error = SeekFile(Temporary.Handle, Length))
        Fail(Error);
}

void TReplacingFile::Commit()
{
    Flush();
    if (Reserved && !Failed()) {
        if (TSystemError Error = ReleaseFileSpace(Temporary.Handle, Length))
            Fail(Error);
    }
    if (!Failed()) {
        if (Target.HasOtherNames)
            CopyInPlace();
        else
            Replace();
    }
    Discard();
    if (Failed())
        throw TRunError(Failure);
}

void TReplacingFile::Fail(TSystemError Error)
{
    if (!Failed())
        Failure = "cannot write \"" + Name + "\": " + SystemReason(Error);
}

// WriteSome may take only part of the bytes, so the loop moves on by what was written.
void TReplacingFile::WriteAll(TFileHandle File, const char* Bytes, std::size_t Size)
{
    while (Size > 0 && !Failed()) {
        std::size_t Written = 0;
        if (TSystemError Error = WriteSome(File, Bytes, Size, Written)) {
            Fail(Error);
            return;
        }
        Bytes += Written;
        Size -= Written;
    }
}

void TReplacingFile::Replace()
{
    {
        const TInterruptsHeld Held;
        if (TSystemError Error = NameTemporary(Target, Temporary)) {
            Fail(Error);
            return;
        }
        RemoveOnInterrupt(Temporary.Name);
    }
    // Closed before the rename, so that an error reported on closing still leaves the old target
    // untouched.
    CloseTemporary();
    if (Failed())
        return;
    // A new listing may have taken its own name already.
    if (Temporary.Name != Target.Path) {
        if (TSystemError Error = RenameOver(Temporary.Name, Target)) {
            Fail(Error);
            return;
        }
    }
    // With the name cleared, Discard has nothing to delete; otherwise it could remove the finished
    // file where both names are the same.
    Temporary.Name.clear();
}

void TReplacingFile::CopyInPlace()
{
    TFileHandle File = NoFile;
    // The seek comes before OpenInPlace, which empties the target: if it fails, the old content is
    // still there.
    if (TSystemError Error = SeekFile(Temporary.Handle, 0)) {
        Fail(Error);
        return;
    }
    if (TSystemError Error = OpenInPlace(Target, File)) {
        Fail(Error);
        return;
    }
    for (;;) {
        std::size_t Got = 0;
        if (TSystemError Error = ReadSome(Temporary.Handle, Buffer.get(), BufferSize, Got))
            Fail(Error);
        if (Got == 0 || Failed())
            break;
        WriteAll(File, Buffer.get(), Got);
    }
    if (TSystemError Error = CloseFile(File))
        Fail(Error);
}

void TReplacingFile::CloseTemporary()
{
    const TFileHandle File = Temporary.Handle;
    // Cleared before the result is known, so Discard cannot close the handle a second time.
    Temporary.Handle = NoFile;
    if (TSystemError Error = CloseFile(File))
        Fail(Error);
}

void TReplacingFile::Discard()
{
    if (Temporary.Handle != NoFile)
        CloseFile(Temporary.Handle);
    Temporary.Handle = NoFile;
    if (!Temporary.Name.empty())
        RemoveFile(Temporary.Name);
    Temporary.Name.clear();
    RemoveOnInterrupt(std::string());
}
