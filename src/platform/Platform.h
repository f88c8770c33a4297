#pragma once
// The few operating-system services the converter needs. One implementation
// per platform is chosen by the build (PlatformPosix.cpp, PlatformWin32.cpp),
// holding only system calls; what every platform does alike over them is
// written once, in Platform.cpp (NativePath, ReadToSize, FollowLinks,
// MakeUnderTemporaryName, RemoveOnInterrupt). Nothing else depends on the system.
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

// Process-wide set-up that must precede any file work (signals, console modes,
// the clean-up of an interrupted run).
void InitPlatform();

// Standard output takes every byte as it is given from now on: a line feed
// stays one, where the system's text mode would make it CR LF (Windows).
void WriteStandardOutputAsBytes();

// The whole command line as one string, program name first, the user's quotes kept.
std::string ProcessCommandLine(int ArgC, char** ArgV);

// True for a character that ends the directory part of a name on this platform.
bool IsDirectorySeparator(char C);

// True when Name is a regular file (or a link to one); directories and devices do not count.
bool FileExists(const std::string& Name);

// True when both names exist and are the same file on disk.
bool SameFile(const std::string& NameA, const std::string& NameB);

// An error code as the system gives it (errno, GetLastError); 0 for none.
using TSystemError = unsigned long;

// The real path of Name: absolute, with every symbolic link, "." and ".."
// resolved, as the system finds the file or folder. Empty when it cannot be
// found, Error then saying why.
std::string RealPath(const std::string& Name, TSystemError& Error);

// Whether the regular file Name can be opened for reading: 0 and its size,
// or why not (a folder or device counts as not found).
TSystemError ProbeReadable(const std::string& Name, int64_t& Size);

// Read-only bytes in memory and what keeps them there: a buffer of their own,
// or a mapping of the file they came from.
struct TFileBytes {
    std::shared_ptr<const void> Owner;
    std::string_view Bytes;
};

// Bytes that own their buffer.
inline TFileBytes HoldBytes(std::string Bytes)
{
    auto Buffer = std::make_shared<const std::string>(std::move(Bytes));
    return TFileBytes{Buffer, *Buffer};
}

// Up to MaxLen bytes from the start of the file (all of it when MaxLen < 0).
// Nothing for anything that is not a readable regular file. Should a mapped
// file shrink while it is held, the bytes it lost read as zero.
TFileBytes ReadFileBytes(const std::string& Name, int64_t MaxLen);

// This system's directory separator, and the other systems' one, which names may use too.
extern const char NativeSeparator;
extern const char ForeignSeparator;

// Name with every ForeignSeparator turned into the NativeSeparator, but
// while names are taken as found (TNamesAsFound).
std::string NativePath(const std::string& Name);

// While one lives, NativePath leaves names as they are: the names a folder
// walk found are the system's own, and a backslash in one is a character of
// the file's name, which must not lead into other folders.
class TNamesAsFound {
public:
    TNamesAsFound();
    ~TNamesAsFound();
    TNamesAsFound(const TNamesAsFound&) = delete;
    TNamesAsFound& operator=(const TNamesAsFound&) = delete;

private:
    bool Before;
};


// The system's own text for Error, without a closing full stop or line end.
std::string SystemReason(TSystemError Error);

// An open file: a descriptor or a handle, NoFile for none.
using TFileHandle = std::intptr_t;
constexpr TFileHandle NoFile = -1;

// Reads up to Size bytes into Bytes; Got says how many (0 at the end of the file).
TSystemError ReadSome(TFileHandle File, char* Bytes, std::size_t Size, std::size_t& Got);

// Count bytes from File's current position, fewer when the file ends first.
std::string ReadToSize(TFileHandle File, std::size_t Count);

// The process's standard input, as it was handed over.
TFileHandle StandardInput();

// Standard input's bytes as they come (no line ends changed), up to MaxLen
// of them; Bytes keeps what came before an error.
TSystemError ReadStandardInput(std::string& Bytes, std::size_t MaxLen);

// Standard output, written through the C library as the platform ends its
// lines. The first write that fails throws TRunError with the system's
// reason, so that the run ends there and says why.
class TStandardOutput : public std::streambuf {
public:
    TStandardOutput();

protected:
    int_type overflow(int_type C) override;
    int sync() override;

private:
    void Write(const char* Bytes, std::size_t Size);
    // As much as a C library holds before it writes, so that a reader that
    // has gone is met while the listing is made, as before.
    char Buffer[8192];
};

// Writes some of Size bytes; Written says how many, never 0 without an error.
TSystemError WriteSome(TFileHandle File, const char* Bytes, std::size_t Size, std::size_t& Written);

TSystemError CloseFile(TFileHandle File);

// When Link is a symbolic link, the name it points to (taken from Link's own
// folder when it is relative) goes to Next.
bool NextInLinkChain(const std::string& Link, std::string& Next);

// The end of any chain of symbolic links from Name. A chain longer than
// systems follow is left where it stops, and meets the system's own refusal.
std::string FollowLinks(const std::string& Name);

// The file a name for a listing leads to, as a direct write would meet it.
struct TWriteTarget {
    // The name at the end of any chain of symbolic links, in native form
    // (the name itself when they lead to a device or FIFO).
    std::string Path;
    // A regular file is there, and what it is like (owner, permissions, names).
    bool Exists = false;
    bool HasOtherNames = false;
    // Why a direct write would be refused, or 0.
    TSystemError Refusal = 0;
    // The existing file's permission bits (on Windows the attributes it
    // keeps), owner and group, where the system has them.
    unsigned Mode = 0;
    long Owner = -1, Group = -1;
};

// How a file being replaced meets a symbolic link in its place.
enum class TLinkRule {
    // Through it, to the file it leads to, as a direct write would.
    Followed,
    // The link itself is replaced, and a file with other names gets a new
    // one of its own: nothing outside the folder is written.
    Replaced,
};

// What a direct write to NativeName would meet, links taken as Links says.
TWriteTarget FindWriteTarget(const std::string& NativeName, TLinkRule Links);

// A temporary file for a new version of Target, in Target's folder, with the
// existing file's permissions (and owner and group, where the process may set
// them) or those of a new file. Name stays empty where the system can keep
// the file without one until it is complete.
struct TTemporaryFile {
    TFileHandle Handle = NoFile;
    std::string Name;
};

TSystemError CreateTemporaryBeside(const TWriteTarget& Target, TTemporaryFile& Temporary);

// Gives a temporary file kept without a name its name: Target's own where no
// file is there yet (it is then in place already), else one beside Target;
// nothing for one that has a name.
TSystemError NameTemporary(const TWriteTarget& Target, TTemporaryFile& Temporary);

// The error a file's creation meets where its name is taken already.
extern const TSystemError NameTaken;

// Calls Make with one name for a temporary file in Directory after another
// while it fails with NameTaken, and gives its last result; where that is 0,
// Make made the file and Name is the name it took.
TSystemError MakeUnderTemporaryName(const std::string& Directory, std::string& Name,
                                    const std::function<TSystemError(const std::string&)>& Make);

// Puts the closed file From in Target's place, in one step.
TSystemError RenameOver(const std::string& From, const TWriteTarget& Target);

// Opens Target's existing file for writing from its start, emptied, for the
// case where it cannot be replaced by another file.
TSystemError OpenInPlace(const TWriteTarget& Target, TFileHandle& File);

// Moves File's place of reading and writing to Offset bytes from its start.
TSystemError SeekFile(TFileHandle File, uint64_t Offset);

// Sets aside Size bytes of disk from the start of File, which is being
// written, without changing its size: the file system then finds blocks for
// the whole file at once instead of page by page as it is written. A hint
// only, which does nothing where the system has no such call or refuses.
void ReserveFileSpace(TFileHandle File, std::size_t Size);
// Gives back what a reservation set aside past File's Size bytes, Size
// being its length.
TSystemError ReleaseFileSpace(TFileHandle File, std::size_t Size);

void RemoveFile(const std::string& Name);

// Makes the folder Name (its parent must exist); an existing folder is no
// error, and 0 is given for it. Anything else in its place, a link to a
// folder too, gives NameTaken.
TSystemError MakeDirectory(const std::string& Name);

// Memory for a table of Size bytes that is filled once and then read at
// random, given back by FreeTablePages: where the system has large pages, in
// them, so that filling it takes one fault rather than one for each small
// page. Throws std::bad_alloc when there is not enough.
void* AllocateTablePages(std::size_t Size);
void FreeTablePages(void* Table);

// The allocator of a container kept in table pages.
template <class T>
struct TTablePages {
    using value_type = T;
    TTablePages() = default;
    template <class U>
    TTablePages(const TTablePages<U>&)
    {
    }
    T* allocate(std::size_t Count) { return static_cast<T*>(AllocateTablePages(Count * sizeof(T))); }
    void deallocate(T* Table, std::size_t) { FreeTablePages(Table); }
    friend bool operator==(const TTablePages&, const TTablePages&) { return true; }
    friend bool operator!=(const TTablePages&, const TTablePages&) { return false; }
};

// Name is removed should the run be interrupted (by a signal, or the console
// closing) before it is given again; an empty Name removes nothing.
void RemoveOnInterrupt(const std::string& Name);

// Between the two, interruptions wait (where the system lets them), so that a
// file is never made or named without RemoveOnInterrupt knowing its name.
void HoldInterrupts();
void ReleaseInterrupts();

// The name RemoveOnInterrupt keeps, where a signal handler (or the console's
// control handler, on a thread of the system's) may read it: only while Set
// is 1 does Path hold a whole name. Longer names are not kept.
struct TInterruptName {
    char Path[4096];
    volatile std::sig_atomic_t Set;
};
extern TInterruptName InterruptName;

struct TDirectoryEntry {
    std::string Name;
    bool IsDirectory = false;
    bool IsSystem = false;
    bool IsHidden = false;
    // The entry itself is a symbolic link (on Windows any reparse point, a
    // junction too); the other marks describe where it leads.
    bool IsLink = false;
};

// Every entry of the directory DirectoryPart (empty: the current one) but "."
// and "..", in the order the system gives them. Empty when it cannot be
// read, and then why, in Error where one is given.
std::vector<TDirectoryEntry> SearchDirectory(const std::string& DirectoryPart, TSystemError* Error = nullptr);

// Why Name cannot be read as an input file, links followed: the system's
// error, or 0 when it opens. IsFolder says that it is a folder (which opens,
// yet holds no program).
TSystemError InputProblem(const std::string& Name, bool& IsFolder);
