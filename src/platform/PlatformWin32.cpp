// Platform services for Windows (Win32 API, ANSI code page names).
#include "Platform.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winioctl.h>

#include "FileUtils.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <new>

const char NativeSeparator = '\\';
const char ForeignSeparator = '/';
const TSystemError NameTaken = ERROR_FILE_EXISTS;

std::string SystemReason(TSystemError Error)
{
    char* Buffer = nullptr;
    DWORD Length = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, Error, 0, reinterpret_cast<char*>(&Buffer), 0, nullptr);
    std::string Reason = Length > 0 ? std::string(Buffer, Length) : "error " + std::to_string(Error);
    ::LocalFree(Buffer);
    while (!Reason.empty() && (Reason.back() == '\r' || Reason.back() == '\n' || Reason.back() == '.' || Reason.back() == ' '))
        Reason.pop_back();
    return Reason;
}

namespace {

// ReadFile and WriteFile take a 32-bit count, so a large part goes in pieces.
DWORD Chunk(std::size_t Size)
{
    return static_cast<DWORD>(std::min<std::size_t>(Size, 1u << 30));
}

// Closes the handle when it goes out of scope, on every path out of a function.
class THandle {
public:
    explicit THandle(HANDLE Value) : Value(Value) {}
    ~THandle()
    {
        if (Valid())
            ::CloseHandle(Value);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    bool Valid() const { return Value != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return Value; }

private:
    HANDLE Value;
};

bool FileInformation(const std::string& Name, BY_HANDLE_FILE_INFORMATION& Information)
{
    // No access rights asked: only the identity is read, and directories open too.
    THandle File(::CreateFileA(NativePath(Name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return File.Valid() && ::GetFileInformationByHandle(File.Get(), &Information) != 0;
}

// Ctrl-C, Ctrl-Break, the console window closed: the temporary file goes,
// then the system's own handler ends the process.
BOOL WINAPI RemoveTemporary(DWORD)
{
    if (InterruptName.Set)
        ::DeleteFileA(InterruptName.Path);
    return FALSE;
}

} // namespace

void InitPlatform()
{
    // A name on an empty drive must fail like any missing file, not stop the run with a dialog box.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    ::SetConsoleCtrlHandler(RemoveTemporary, TRUE);
}

void WriteStandardOutputAsBytes()
{
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

// The console's control handler runs on a thread of the system's, which
// cannot be held off; the window it may meet lasts a few instructions.
void HoldInterrupts() {}
void ReleaseInterrupts() {}

std::string ProcessCommandLine(int, char**)
{
    return ::GetCommandLineA();
}

TFileHandle StandardInput()
{
    return reinterpret_cast<TFileHandle>(::GetStdHandle(STD_INPUT_HANDLE));
}

bool IsDirectorySeparator(char C)
{
    return C == '\\' || C == ':' || C == '/';
}

bool FileExists(const std::string& Name)
{
    if (Name.empty())
        return false;
    DWORD Attributes = ::GetFileAttributesA(NativePath(Name).c_str());
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string RealPath(const std::string& Name, TSystemError& Error)
{
    // No access asked for: a folder opens too, and links are followed to their end.
    THandle File(::CreateFileA(NativePath(Name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!File.Valid()) {
        Error = ::GetLastError();
        return {};
    }
    std::string Real(MAX_PATH, '\0');
    for (;;) {
        const DWORD Length = ::GetFinalPathNameByHandleA(File.Get(), &Real[0], static_cast<DWORD>(Real.size()), FILE_NAME_NORMALIZED);
        if (Length == 0) {
            Error = ::GetLastError();
            return {};
        }
        if (Length < Real.size()) {
            Real.resize(Length);
            break;
        }
        Real.resize(Length);
    }
    // The system's own prefix for long names says nothing a name of the installation needs.
    const std::string LongPrefix = "\\\\?\\";
    if (Real.compare(0, LongPrefix.size(), LongPrefix) == 0)
        Real.erase(0, LongPrefix.size());
    Error = 0;
    return Real;
}

TSystemError ProbeReadable(const std::string& Name, int64_t& Size)
{
    THandle File(::CreateFileA(NativePath(Name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               0, nullptr));
    if (!File.Valid())
        return ::GetLastError();
    LARGE_INTEGER Length;
    // Only files on disk: a device name such as CON would wait for input.
    if (::GetFileType(File.Get()) != FILE_TYPE_DISK || !::GetFileSizeEx(File.Get(), &Length))
        return ERROR_FILE_NOT_FOUND;
    Size = Length.QuadPart;
    return 0;
}

bool SameFile(const std::string& NameA, const std::string& NameB)
{
    BY_HANDLE_FILE_INFORMATION InfoA, InfoB;
    return FileInformation(NameA, InfoA) && FileInformation(NameB, InfoB)
        && InfoA.dwVolumeSerialNumber == InfoB.dwVolumeSerialNumber && InfoA.nFileIndexHigh == InfoB.nFileIndexHigh
        && InfoA.nFileIndexLow == InfoB.nFileIndexLow;
}

TFileBytes ReadFileBytes(const std::string& Name, int64_t MaxLen)
{
    // Read rather than mapped: a buffer of its own is as fast here, and the file stays free to change.
    if (!FileExists(Name))
        return TFileBytes{};
    THandle File(::CreateFileA(NativePath(Name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER Size;
    // Only files on disk: a device name such as CON would wait for input.
    if (!File.Valid() || ::GetFileType(File.Get()) != FILE_TYPE_DISK || !::GetFileSizeEx(File.Get(), &Size))
        return TFileBytes{};
    const int64_t Count = MaxLen < 0 ? Size.QuadPart : std::min<int64_t>(MaxLen, Size.QuadPart);
    return HoldBytes(ReadToSize(reinterpret_cast<TFileHandle>(File.Get()), static_cast<std::size_t>(Count)));
}

TSystemError ReadSome(TFileHandle File, char* Bytes, std::size_t Size, std::size_t& Got)
{
    DWORD Read = 0;
    if (!::ReadFile(reinterpret_cast<HANDLE>(File), Bytes, Chunk(Size), &Read, nullptr)) {
        const DWORD Error = ::GetLastError();
        // A pipe whose writer has closed it has come to its end.
        if (Error != ERROR_BROKEN_PIPE)
            return Error;
    }
    Got = Read;
    return 0;
}

TSystemError WriteSome(TFileHandle File, const char* Bytes, std::size_t Size, std::size_t& Written)
{
    DWORD Count = 0;
    if (!::WriteFile(reinterpret_cast<HANDLE>(File), Bytes, Chunk(Size), &Count, nullptr))
        return ::GetLastError();
    if (Count == 0)
        return ERROR_WRITE_FAULT;
    Written = Count;
    return 0;
}

TSystemError CloseFile(TFileHandle File)
{
    return ::CloseHandle(reinterpret_cast<HANDLE>(File)) ? 0 : ::GetLastError();
}

namespace {

// What a replaced file keeps of its old attributes; a read-only file is never replaced.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
    | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A symbolic link's reparse data as the system gives it (REPARSE_DATA_BUFFER,
// which only the driver kit's headers declare).
struct TSymbolicLinkData {
    DWORD ReparseTag;
    WORD ReparseDataLength;
    WORD Reserved;
    WORD SubstituteNameOffset;
    WORD SubstituteNameLength;
    WORD PrintNameOffset;
    WORD PrintNameLength;
    ULONG Flags;
    WCHAR PathBuffer[1];
};

// Length wide characters in the ANSI code page, as every other name here is.
std::string NarrowName(const WCHAR* Wide, int Length)
{
    const int Size = ::WideCharToMultiByte(CP_ACP, 0, Wide, Length, nullptr, 0, nullptr, nullptr);
    std::string Name(static_cast<std::size_t>(std::max(Size, 0)), '\0');
    if (Size > 0)
        ::WideCharToMultiByte(CP_ACP, 0, Wide, Length, &Name[0], Size, nullptr, nullptr);
    return Name;
}

} // namespace

bool NextInLinkChain(const std::string& Link, std::string& Next)
{
    const DWORD Attributes = ::GetFileAttributesA(Link.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES || (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return false;
    THandle File(::CreateFileA(Link.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    alignas(TSymbolicLinkData) char Buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD Got = 0;
    if (!File.Valid() || !::DeviceIoControl(File.Get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, Buffer, sizeof Buffer, &Got, nullptr))
        return false;
    const TSymbolicLinkData& Data = *reinterpret_cast<const TSymbolicLinkData*>(Buffer);
    const std::size_t Names = offsetof(TSymbolicLinkData, PathBuffer);
    if (Got < Names || Data.ReparseTag != IO_REPARSE_TAG_SYMLINK)
        return false;
    // The name as the user gave it; the system's own form ("\??\C:\...") where there is none.
    const bool Printed = Data.PrintNameLength > 0;
    const std::size_t Offset = Printed ? Data.PrintNameOffset : Data.SubstituteNameOffset;
    const std::size_t Length = Printed ? Data.PrintNameLength : Data.SubstituteNameLength;
    if (Names + Offset + Length > Got)
        return false;
    std::string Destination = NarrowName(Data.PathBuffer + Offset / sizeof(WCHAR), static_cast<int>(Length / sizeof(WCHAR)));
    if (!Printed && Destination.compare(0, 4, "\\??\\") == 0)
        Destination.replace(0, 4, "\\\\?\\");
    if (Destination.empty())
        return false;
    Next = (Data.Flags & SYMLINK_FLAG_RELATIVE) != 0 ? DirectoryPart(Link) + Destination : Destination;
    return true;
}

TWriteTarget FindWriteTarget(const std::string& NativeName, TLinkRule Links)
{
    TWriteTarget Target;
    if (Links == TLinkRule::Replaced) {
        Target.Path = NativeName;
        // A new file then takes the place of the link (or junction).
        const DWORD Attributes = ::GetFileAttributesA(NativeName.c_str());
        if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            return Target;
    } else {
        Target.Path = FollowLinks(NativeName);
    }
    BY_HANDLE_FILE_INFORMATION Information;
    if (!FileInformation(Target.Path, Information) || (Information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Target;
    Target.Exists = true;
    Target.HasOtherNames = Links == TLinkRule::Followed && Information.nNumberOfLinks > 1;
    Target.Mode = Information.dwFileAttributes & KeptAttributes;
    // Opened for writing, not changed: the read-only attribute and the file's
    // access rights refuse it as they would refuse a direct write.
    THandle Writable(::CreateFileA(Target.Path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!Writable.Valid())
        Target.Refusal = ::GetLastError();
    return Target;
}

TSystemError CreateTemporaryBeside(const TWriteTarget& Target, TTemporaryFile& Temporary)
{
    const std::string Directory = DirectoryPart(Target.Path);
    const DWORD Attributes = Target.Mode != 0 ? Target.Mode : FILE_ATTRIBUTE_NORMAL;
    return MakeUnderTemporaryName(Directory, Temporary.Name, [&](const std::string& Name) {
        // Shared for deletion only, so that an interrupted run can remove it while it is open.
        HANDLE File = ::CreateFileA(Name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    Attributes, nullptr);
        if (File == INVALID_HANDLE_VALUE)
            return static_cast<TSystemError>(::GetLastError());
        Temporary.Handle = reinterpret_cast<TFileHandle>(File);
        return TSystemError{0};
    });
}

TSystemError NameTemporary(const TWriteTarget&, TTemporaryFile&)
{
    // Every temporary file here has its name from the start.
    return 0;
}

namespace {

// Name from the drive's root: not every ReplaceFile takes a relative name.
std::string FullName(const std::string& Name)
{
    char Full[32768];
    const DWORD Length = ::GetFullPathNameA(Name.c_str(), sizeof Full, Full, nullptr);
    return Length > 0 && Length < sizeof Full ? std::string(Full, Length) : Name;
}

} // namespace

TSystemError RenameOver(const std::string& From, const TWriteTarget& Target)
{
    // ReplaceFile gives the new file the old one's access rights and attributes.
    if (Target.Exists)
        return ::ReplaceFileA(FullName(Target.Path).c_str(), FullName(From).c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                              nullptr, nullptr)
            ? 0
            : ::GetLastError();
    return ::MoveFileExA(From.c_str(), Target.Path.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : ::GetLastError();
}

TSystemError OpenInPlace(const TWriteTarget& Target, TFileHandle& File)
{
    // Opened as it is and emptied after: truncating on opening refuses hidden and system files.
    HANDLE Handle = ::CreateFileA(Target.Path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Handle == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    File = reinterpret_cast<TFileHandle>(Handle);
    return ::SetEndOfFile(Handle) ? 0 : ::GetLastError();
}

TSystemError SeekFile(TFileHandle File, uint64_t Offset)
{
    LARGE_INTEGER To{};
    To.QuadPart = static_cast<LONGLONG>(Offset);
    return ::SetFilePointerEx(reinterpret_cast<HANDLE>(File), To, nullptr, FILE_BEGIN) ? 0 : ::GetLastError();
}

// Reserving has not been measured to pay on Windows, so nothing is reserved there.
void ReserveFileSpace(TFileHandle, std::size_t) {}

TSystemError ReleaseFileSpace(TFileHandle, std::size_t)
{
    return 0;
}

void RemoveFile(const std::string& Name)
{
    ::DeleteFileA(Name.c_str());
}

TSystemError MakeDirectory(const std::string& Name)
{
    if (::CreateDirectoryA(NativePath(Name).c_str(), nullptr))
        return 0;
    const TSystemError Error = ::GetLastError();
    if (Error != ERROR_ALREADY_EXISTS)
        return Error;
    // A junction or a link to a folder is no folder of its own.
    const DWORD Attributes = ::GetFileAttributesA(NativePath(Name).c_str());
    const bool Folder = Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                        (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    return Folder ? 0 : NameTaken;
}

// Large pages on Windows need a privilege that users are not given.
void* AllocateTablePages(std::size_t Size)
{
    return ::operator new(Size);
}

void FreeTablePages(void* Table)
{
    ::operator delete(Table);
}

std::vector<TDirectoryEntry> SearchDirectory(const std::string& DirectoryPart, TSystemError* Error)
{
    std::vector<TDirectoryEntry> Entries;
    WIN32_FIND_DATAA Found;
    HANDLE Search = ::FindFirstFileA(NativePath(DirectoryPart + "*").c_str(), &Found);
    if (Search == INVALID_HANDLE_VALUE) {
        if (Error)
            *Error = ::GetLastError();
        return Entries;
    }
    do {
        std::string Name = Found.cFileName;
        if (Name == "." || Name == "..")
            continue;
        TDirectoryEntry Entry;
        Entry.Name = Name;
        Entry.IsDirectory = (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        Entry.IsSystem = (Found.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
        Entry.IsHidden = (Found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        Entry.IsLink = (Found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        Entries.push_back(std::move(Entry));
    } while (::FindNextFileA(Search, &Found));
    ::FindClose(Search);
    return Entries;
}

TSystemError InputProblem(const std::string& Name, bool& IsFolder)
{
    const std::string Native = NativePath(Name);
    const DWORD Attributes = ::GetFileAttributesA(Native.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES)
        return ::GetLastError();
    IsFolder = (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (IsFolder)
        return 0;
    const THandle File(::CreateFileA(Native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return File.Valid() ? 0 : ::GetLastError();
}
