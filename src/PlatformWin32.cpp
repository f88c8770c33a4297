// Platform services for Windows (Win32 API, ANSI code page names).
#include "Platform.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

const char* const AllEntriesPattern = "*.*";

namespace {

std::string NativePath(const std::string& Name)
{
    std::string Result = Name;
    std::replace(Result.begin(), Result.end(), '/', '\\');
    return Result;
}

// The system's own text for an error code, without its closing full stop and line end.
std::string SystemReason(DWORD Error)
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

// A new, empty file beside Target whose name no other file has; its name goes to Temporary.
HANDLE CreateTemporaryBeside(const std::string& Target, std::string& Temporary)
{
    std::size_t Separator = Target.find_last_of("\\:");
    std::string Directory = Separator == std::string::npos ? std::string() : Target.substr(0, Separator + 1);
    std::string Stem = Directory + ".lystrel-" + std::to_string(::GetCurrentProcessId()) + "-";
    for (unsigned Attempt = 0;; ++Attempt) {
        Temporary = Stem + std::to_string(Attempt) + ".tmp";
        HANDLE File = ::CreateFileA(Temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (File != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return File;
    }
}

} // namespace

void InitPlatform()
{
    // A name on an empty drive must fail like any missing file, not stop the run with a dialog box.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

std::string ProcessCommandLine(int, char**)
{
    return ::GetCommandLineA();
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
    std::string Result;
    if (!FileExists(Name))
        return TFileBytes{};
    THandle File(::CreateFileA(NativePath(Name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER Size;
    // Only files on disk: a device name such as CON would wait for input.
    if (!File.Valid() || ::GetFileType(File.Get()) != FILE_TYPE_DISK || !::GetFileSizeEx(File.Get(), &Size))
        return TFileBytes{};
    int64_t Count = MaxLen < 0 ? Size.QuadPart : std::min<int64_t>(MaxLen, Size.QuadPart);
    Result.resize(static_cast<std::size_t>(Count));
    std::size_t Got = 0;
    while (Got < Result.size()) {
        DWORD Chunk = static_cast<DWORD>(std::min<std::size_t>(Result.size() - Got, 1u << 30));
        DWORD Read = 0;
        if (!::ReadFile(File.Get(), &Result[Got], Chunk, &Read, nullptr) || Read == 0)
            break;
        Got += Read;
    }
    // A file that shrank while being read gives what it had.
    Result.resize(Got);
    return HoldBytes(std::move(Result));
}

TReplacingFile::TReplacingFile(const std::string& Name) : Name(Name), Buffer(new char[BufferSize])
{
    HANDLE File = CreateTemporaryBeside(NativePath(Name), Temporary);
    Handle = reinterpret_cast<std::intptr_t>(File);
    if (File == INVALID_HANDLE_VALUE)
        Fail(::GetLastError());
}

void TReplacingFile::Fail(unsigned long Error)
{
    if (Failure.empty())
        Failure = "cannot write \"" + Name + "\": " + SystemReason(Error);
}

void TReplacingFile::Discard()
{
    if (Handle == reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE))
        return;
    ::CloseHandle(reinterpret_cast<HANDLE>(Handle));
    ::DeleteFileA(Temporary.c_str());
    Handle = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

void TReplacingFile::WriteThrough(const char* Bytes, std::size_t Size)
{
    // WriteFile takes a 32-bit count, so a large part goes in pieces.
    const DWORD MaxChunk = 1u << 30;
    while (Size > 0 && Failure.empty()) {
        DWORD Written = 0;
        if (!::WriteFile(reinterpret_cast<HANDLE>(Handle), Bytes, static_cast<DWORD>(std::min<std::size_t>(Size, MaxChunk)), &Written, nullptr)) {
            Fail(::GetLastError());
            return;
        }
        if (Written == 0) {
            Fail(ERROR_WRITE_FAULT);
            return;
        }
        Bytes += Written;
        Size -= Written;
    }
}

void TReplacingFile::CloseAndRename()
{
    HANDLE File = reinterpret_cast<HANDLE>(Handle);
    Handle = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
    if (!::CloseHandle(File))
        Fail(::GetLastError());
    else if (!::MoveFileExA(Temporary.c_str(), NativePath(Name).c_str(), MOVEFILE_REPLACE_EXISTING))
        Fail(::GetLastError());
    if (!Failure.empty())
        ::DeleteFileA(Temporary.c_str());
}

std::vector<TDirectoryEntry> SearchDirectory(const std::string& DirectoryPart, const std::string& Pattern)
{
    std::vector<TDirectoryEntry> Entries;
    WIN32_FIND_DATAA Found;
    HANDLE Search = ::FindFirstFileA(NativePath(DirectoryPart + Pattern).c_str(), &Found);
    if (Search == INVALID_HANDLE_VALUE)
        return Entries;
    do {
        std::string Name = Found.cFileName;
        if (Name == "." || Name == "..")
            continue;
        TDirectoryEntry Entry;
        Entry.Name = Name;
        Entry.IsDirectory = (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        Entry.IsSystem = (Found.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
        Entry.IsHidden = (Found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        Entry.IsReadOnly = (Found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        Entries.push_back(std::move(Entry));
    } while (::FindNextFileA(Search, &Found));
    ::FindClose(Search);
    return Entries;
}
