#pragma once
// A file replaced as writing it directly would replace it, but whole or not
// at all.
#include "Platform.h"
#include "RunError.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

// A file being replaced. Its bytes go, buffered, to a temporary file beside
// the file Name leads to (the end of any chain of symbolic links), which
// Commit puts in that file's place once it is complete; a file never committed
// is removed, and the old file is left untouched. The new file keeps the old
// one's permissions, and where the old one has further names, Commit copies
// the complete bytes into it instead, so that every name shows them. A file a
// direct write would be refused is refused the same way. A failure is kept
// until Commit, which throws it as TRunError: the run goes on exactly as far
// as it would have gone without it. With TLinkRule::Replaced, a link in its
// place is replaced itself, and a file of further names is given a new one.
class TReplacingFile {
public:
    explicit TReplacingFile(const std::string& Name, TLinkRule Links = TLinkRule::Followed);
    ~TReplacingFile() { Discard(); }
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    // Sets disk aside for a file of about Size bytes, for one that will
    // take more than its buffer: what is not used goes back at Commit.
    void Reserve(std::size_t Size);
    void Write(const char* Bytes, std::size_t Size)
    {
        Length += Size;
        if (Size > BufferSize - Buffered)
            Flush();
        if (Size > BufferSize - Buffered) {
            WriteAll(Temporary.Handle, Bytes, Size);
            return;
        }
        std::memcpy(&Buffer[Buffered], Bytes, Size);
        Buffered += Size;
    }
    // Writes Size bytes over as many written before, from At on.
    void Overwrite(std::size_t At, const char* Bytes, std::size_t Size);
    void Commit();

private:
    static constexpr std::size_t BufferSize = 1 << 20;

    void Flush()
    {
        WriteAll(Temporary.Handle, Buffer.get(), Buffered);
        Buffered = 0;
    }
    void WriteAll(TFileHandle File, const char* Bytes, std::size_t Size);
    // Puts the complete temporary file in the target's place.
    void Replace();
    // Copies the complete temporary file into the target's own bytes.
    void CopyInPlace();
    void CloseTemporary();
    // Keeps the first failure.
    void Fail(TSystemError Error);
    bool Failed() const { return !Failure.empty(); }
    void Discard();

    std::string Name;
    TWriteTarget Target;
    TTemporaryFile Temporary;
    std::string Failure;
    std::unique_ptr<char[]> Buffer;
    std::size_t Buffered = 0;
    // The bytes written so far, and whether disk was set aside for more.
    std::size_t Length = 0;
    bool Reserved = false;
};
