// Platform services for Linux and other POSIX systems.
#include "Platform.h"

#include "FileUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

const char NativeSeparator = '/';
const char ForeignSeparator = '\\';
const TSystemError NameTaken = EEXIST;

namespace {

// An absolute path such as /home/me/game.amos must reach the parser as an
// input name, not as a switch; /t=/opt/amos/AMOSPro.Lib stays a switch.
bool NeedsQuotes(const std::string& Argument)
{
    if (Argument.empty() || Argument.find(' ') != std::string::npos)
        return true;
    if (Argument[0] != '/')
        return false;
    std::size_t Slash = Argument.find('/', 1);
    return Slash != std::string::npos && Slash < Argument.find('=');
}

// 0 when NativeName opens for reading, else why not. Without blocking: a
// FIFO with no writer, or a name that turns into one after a test, must not
// hold the run up.
TSystemError OpenForReadingError(const std::string& NativeName)
{
    const int Fd = ::open(NativeName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return static_cast<TSystemError>(errno);
    ::close(Fd);
    return 0;
}

bool StatFollowingLinks(const std::string& NativeName, struct stat& Info)
{
    return ::stat(NativeName.c_str(), &Info) == 0;
}

// While set, an interruption only records its signal, which
// ReleaseInterrupts then acts on: holding costs no system call.
volatile std::sig_atomic_t Holding = 0;
volatile std::sig_atomic_t HeldSignal = 0;

// Ends the run as the signal would have ended it, without the temporary file.
// Only calls a signal handler may make.
void RemoveTemporaryAndEnd(int Signal)
{
    if (Holding) {
        HeldSignal = Signal;
        return;
    }
    if (InterruptName.Set)
        ::unlink(InterruptName.Path);
    ::signal(Signal, SIG_DFL);
    ::raise(Signal);
}

// Ctrl-C, kill, a closed terminal, a reader of standard output gone.
constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

sigset_t InterruptSet()
{
    sigset_t Set;
    sigemptyset(&Set);
    for (int Signal : InterruptSignals)
        sigaddset(&Set, Signal);
    return Set;
}

} // namespace

void WriteStandardOutputAsBytes()
{
    // Standard output has no text mode here.
}

void InitPlatform()
{
    // Past a file-size limit the write must fail with EFBIG, not kill the run
    // before the half-written temporary file is cleaned up.
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction Action {};
    Action.sa_handler = RemoveTemporaryAndEnd;
    Action.sa_mask = InterruptSet();
    for (int Signal : InterruptSignals) {
        // A signal the caller chose to ignore (nohup, for one) stays ignored.
        struct sigaction Current {};
        if (::sigaction(Signal, nullptr, &Current) == 0 && Current.sa_handler != SIG_IGN)
            ::sigaction(Signal, &Action, nullptr);
    }
}

void HoldInterrupts()
{
    Holding = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void ReleaseInterrupts()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    Holding = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (HeldSignal != 0)
        RemoveTemporaryAndEnd(HeldSignal);
}

std::string ProcessCommandLine(int ArgC, char** ArgV)
{
    std::string Line;
    for (int I = 0; I < ArgC; ++I) {
        std::string Argument = ArgV[I];
        if (I > 0)
            Line += ' ';
        Line += NeedsQuotes(Argument) ? '"' + Argument + '"' : Argument;
    }
    return Line;
}

TFileHandle StandardInput()
{
    return STDIN_FILENO;
}

bool IsDirectorySeparator(char C)
{
    return C == '/' || C == '\\';
}

bool FileExists(const std::string& Name)
{
    struct stat Info;
    return !Name.empty() && StatFollowingLinks(NativePath(Name), Info) && S_ISREG(Info.st_mode);
}

std::string RealPath(const std::string& Name, TSystemError& Error)
{
    char* const Real = ::realpath(NativePath(Name).c_str(), nullptr);
    if (Real == nullptr) {
        Error = static_cast<TSystemError>(errno);
        return {};
    }
    std::string Result(Real);
    std::free(Real);
    Error = 0;
    return Result;
}

TSystemError ProbeReadable(const std::string& Name, int64_t& Size)
{
    struct stat Info;
    if (!StatFollowingLinks(NativePath(Name), Info))
        return static_cast<TSystemError>(errno);
    if (!S_ISREG(Info.st_mode))
        return ENOENT;
    if (const TSystemError Error = OpenForReadingError(NativePath(Name)))
        return Error;
    Size = static_cast<int64_t>(Info.st_size);
    return 0;
}

bool SameFile(const std::string& NameA, const std::string& NameB)
{
    struct stat InfoA, InfoB;
    return StatFollowingLinks(NativePath(NameA), InfoA) && StatFollowingLinks(NativePath(NameB), InfoB)
        && InfoA.st_dev == InfoB.st_dev && InfoA.st_ino == InfoB.st_ino;
}

namespace {

// Files from this size on are mapped rather than read: no copy, and no fresh
// memory to clear. Smaller ones are cheaper to read.
constexpr int64_t MappingThreshold = 1 << 16;

// A mapped file that shrinks under us takes its lost pages with it, and
// touching one raises SIGBUS. Such a page is replaced by one of zeros, so that
// the bytes it held read as zero rather than ending the run. Nothing but a
// mapping of a file faults this way here.
void ZeroLostPage(int Signal, siginfo_t* Info, void*)
{
    const std::uintptr_t PageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* Page = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(Info->si_addr) & ~(PageSize - 1));
    if (Info->si_code != BUS_ADRERR
        || ::mmap(Page, PageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) {
        ::signal(Signal, SIG_DFL);
        ::raise(Signal);
    }
}

TFileBytes MapFile(int Fd, std::size_t Count)
{
    static const bool HandlerSet = [] {
        struct sigaction Action {};
        Action.sa_sigaction = ZeroLostPage;
        Action.sa_flags = SA_SIGINFO;
        sigemptyset(&Action.sa_mask);
        return ::sigaction(SIGBUS, &Action, nullptr) == 0;
    }();
    void* Start = HandlerSet ? ::mmap(nullptr, Count, PROT_READ, MAP_PRIVATE | MAP_POPULATE, Fd, 0) : MAP_FAILED;
    if (Start == MAP_FAILED)
        return TFileBytes{};
    std::shared_ptr<const void> Owner(Start, [Count](const void* Mapped) { ::munmap(const_cast<void*>(Mapped), Count); });
    return TFileBytes{Owner, std::string_view(static_cast<const char*>(Start), Count)};
}

} // namespace

TFileBytes ReadFileBytes(const std::string& Name, int64_t MaxLen)
{
    TFileBytes Result;
    if (!FileExists(Name))
        return Result;
    // O_NONBLOCK: should the name turn into a FIFO after the test, opening it must not hang.
    int Fd = ::open(NativePath(Name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return Result;
    struct stat Info;
    if (::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode)) {
        const int64_t Count = MaxLen < 0 ? static_cast<int64_t>(Info.st_size) : std::min<int64_t>(MaxLen, Info.st_size);
        if (Count >= MappingThreshold)
            Result = MapFile(Fd, static_cast<std::size_t>(Count));
        if (!Result.Owner)
            Result = HoldBytes(ReadToSize(Fd, static_cast<std::size_t>(Count)));
    }
    ::close(Fd);
    return Result;
}

std::string SystemReason(TSystemError Error)
{
    return std::strerror(static_cast<int>(Error));
}

TSystemError ReadSome(TFileHandle File, char* Bytes, std::size_t Size, std::size_t& Got)
{
    for (;;) {
        const ssize_t Read = ::read(static_cast<int>(File), Bytes, Size);
        if (Read >= 0) {
            Got = static_cast<std::size_t>(Read);
            return 0;
        }
        if (errno != EINTR)
            return static_cast<TSystemError>(errno);
    }
}

TSystemError WriteSome(TFileHandle File, const char* Bytes, std::size_t Size, std::size_t& Written)
{
    for (;;) {
        const ssize_t Count = ::write(static_cast<int>(File), Bytes, Size);
        if (Count > 0) {
            Written = static_cast<std::size_t>(Count);
            return 0;
        }
        if (Count == 0)
            return EIO;
        if (errno != EINTR)
            return static_cast<TSystemError>(errno);
    }
}

TSystemError CloseFile(TFileHandle File)
{
    return ::close(static_cast<int>(File)) == 0 ? 0 : static_cast<TSystemError>(errno);
}

namespace {

// The old file's owner, group and permission bits on the new one. The owner
// and group are kept where the process may give them (the owner then first,
// as a change of owner clears the set-user-ID bit).
TSystemError KeepOwnerAndMode(const TWriteTarget& Target, int Fd)
{
    if (!Target.Exists)
        return 0;
    if (::fchown(Fd, static_cast<uid_t>(Target.Owner), static_cast<gid_t>(Target.Group)) != 0)
        (void)::fchown(Fd, static_cast<uid_t>(-1), static_cast<gid_t>(Target.Group));
    return ::fchmod(Fd, static_cast<mode_t>(Target.Mode)) == 0 ? 0 : static_cast<TSystemError>(errno);
}

// Where /proc shows the process's open files, each under its descriptor,
// even one without a name of its own.
const char* const OpenFiles = "/proc/self/fd/";

// A file without a name is linked in through /proc, as any process may; where
// /proc is missing, the temporary file needs a name from the start.
bool CanLinkUnnamed()
{
    static const bool Can = ::access(OpenFiles, X_OK) == 0;
    return Can;
}

} // namespace

bool NextInLinkChain(const std::string& Link, std::string& Next)
{
    struct stat Info;
    if (::lstat(Link.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode))
        return false;
    // The size a link reports may be 0 (in /proc, for one): then the longest name there can be.
    std::string Destination(Info.st_size > 0 ? static_cast<std::size_t>(Info.st_size) + 1 : PATH_MAX, '\0');
    const ssize_t Length = ::readlink(Link.c_str(), &Destination[0], Destination.size());
    if (Length <= 0 || static_cast<std::size_t>(Length) == Destination.size())
        return false;
    Destination.resize(static_cast<std::size_t>(Length));
    Next = Destination[0] == '/' ? Destination : DirectoryPart(Link) + Destination;
    return true;
}

TWriteTarget FindWriteTarget(const std::string& NativeName, TLinkRule Links)
{
    TWriteTarget Target;
    struct stat Info;
    // The name's own look tells all unless it is a link: most listings are
    // plain files or new.
    int Looked = ::lstat(NativeName.c_str(), &Info);
    Target.Path = NativeName;
    if (Looked == 0 && S_ISLNK(Info.st_mode)) {
        // A new file then takes the link's place.
        if (Links == TLinkRule::Replaced)
            return Target;
        Target.Path = FollowLinks(NativeName);
        Looked = ::stat(Target.Path.c_str(), &Info);
    }
    if (Looked != 0) {
        // Missing is what a new file is; anything else stops a direct write too.
        if (errno != ENOENT)
            Target.Refusal = static_cast<TSystemError>(errno);
        return Target;
    }
    if (S_ISDIR(Info.st_mode))
        Target.Refusal = EISDIR;
    // A device or FIFO cannot be replaced by a file: a link to one is replaced itself, as the name always was.
    if (!S_ISREG(Info.st_mode)) {
        Target.Path = NativeName;
        return Target;
    }
    Target.Exists = true;
    Target.HasOtherNames = Links == TLinkRule::Followed && Info.st_nlink > 1;
    Target.Mode = Info.st_mode & 07777;
    Target.Owner = static_cast<long>(Info.st_uid);
    Target.Group = static_cast<long>(Info.st_gid);
    if (::faccessat(AT_FDCWD, Target.Path.c_str(), W_OK, AT_EACCESS) != 0)
        Target.Refusal = static_cast<TSystemError>(errno);
    return Target;
}

TSystemError CreateTemporaryBeside(const TWriteTarget& Target, TTemporaryFile& Temporary)
{
    // Private until its permissions are set, when it takes the place of a file.
    const mode_t Mode = Target.Exists ? 0600 : 0666;
    const std::string Directory = DirectoryPart(Target.Path);
#ifdef O_TMPFILE
    // Without a name nothing of it outlives the process, whatever ends it.
    const char* const Folder = Directory.empty() ? "." : Directory.c_str();
    const int Unnamed = CanLinkUnnamed() ? ::open(Folder, O_TMPFILE | O_RDWR | O_CLOEXEC, Mode) : -1;
    if (Unnamed >= 0) {
        Temporary.Handle = Unnamed;
        return KeepOwnerAndMode(Target, Unnamed);
    }
#endif
    const TSystemError Error = MakeUnderTemporaryName(Directory, Temporary.Name, [&](const std::string& Name) {
        const int Fd = ::open(Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
        if (Fd < 0)
            return static_cast<TSystemError>(errno);
        Temporary.Handle = Fd;
        return TSystemError{0};
    });
    return Error != 0 ? Error : KeepOwnerAndMode(Target, static_cast<int>(Temporary.Handle));
}

TSystemError NameTemporary(const TWriteTarget& Target, TTemporaryFile& Temporary)
{
    if (!Temporary.Name.empty())
        return 0;
    const std::string Open = OpenFiles + std::to_string(Temporary.Handle);
    const auto LinkAs = [&Open](const std::string& Name) {
        return ::linkat(AT_FDCWD, Open.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : static_cast<TSystemError>(errno);
    };
    // A new listing takes its own name at once: one step fewer, and as atomic.
    if (!Target.Exists) {
        const TSystemError Error = LinkAs(Target.Path);
        if (Error == 0)
            Temporary.Name = Target.Path;
        if (Error != NameTaken)
            return Error;
    }
    return MakeUnderTemporaryName(DirectoryPart(Target.Path), Temporary.Name, LinkAs);
}

TSystemError RenameOver(const std::string& From, const TWriteTarget& Target)
{
    return ::rename(From.c_str(), Target.Path.c_str()) == 0 ? 0 : static_cast<TSystemError>(errno);
}

TSystemError OpenInPlace(const TWriteTarget& Target, TFileHandle& File)
{
    const int Fd = ::open(Target.Path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0)
        return static_cast<TSystemError>(errno);
    File = Fd;
    return 0;
}

TSystemError SeekFile(TFileHandle File, uint64_t Offset)
{
    if (Offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
        return EOVERFLOW;
    const off_t To = static_cast<off_t>(Offset);
    return ::lseek(static_cast<int>(File), To, SEEK_SET) == To ? 0 : static_cast<TSystemError>(errno);
}

// Linux only: POSIX's own posix_fallocate changes the size, and may write
// zeros where the file system cannot reserve.
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE)
void ReserveFileSpace(TFileHandle File, std::size_t Size)
{
    // A file in memory (tmpfs) would have its pages cleared up front, only
    // for the writes to fill them again: measured slower there.
    struct statfs Where {};
    if (::fstatfs(static_cast<int>(File), &Where) != 0 || Where.f_type == TMPFS_MAGIC)
        return;
    ::fallocate(static_cast<int>(File), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(Size));
}

TSystemError ReleaseFileSpace(TFileHandle File, std::size_t Size)
{
    // Setting the size it has frees the blocks kept past it.
    while (::ftruncate(static_cast<int>(File), static_cast<off_t>(Size)) != 0) {
        if (errno != EINTR)
            return static_cast<TSystemError>(errno);
    }
    return 0;
}
#else
void ReserveFileSpace(TFileHandle, std::size_t) {}

TSystemError ReleaseFileSpace(TFileHandle, std::size_t)
{
    return 0;
}
#endif

void RemoveFile(const std::string& Name)
{
    ::unlink(Name.c_str());
}

TSystemError MakeDirectory(const std::string& Name)
{
    if (::mkdir(NativePath(Name).c_str(), 0777) == 0)
        return 0;
    const TSystemError Error = errno;
    if (Error != EEXIST)
        return Error;
    struct stat Info;
    return ::lstat(NativePath(Name).c_str(), &Info) == 0 && S_ISDIR(Info.st_mode) ? 0 : NameTaken;
}

// Linux's large pages are asked for with madvise, on memory aligned to them.
#if defined(__linux__) && defined(MADV_HUGEPAGE)
void* AllocateTablePages(std::size_t Size)
{
    constexpr std::size_t LargePage = std::size_t(2) << 20;
    const std::size_t Rounded = (Size + LargePage - 1) / LargePage * LargePage;
    void* const Table = std::aligned_alloc(LargePage, Rounded);
    if (Table == nullptr)
        throw std::bad_alloc();
    // A hint only: without large pages the table is filled page by page.
    ::madvise(Table, Rounded, MADV_HUGEPAGE);
    return Table;
}

void FreeTablePages(void* Table)
{
    std::free(Table);
}

#else
void* AllocateTablePages(std::size_t Size)
{
    return ::operator new(Size);
}

void FreeTablePages(void* Table)
{
    ::operator delete(Table);
}
#endif

namespace {

// What the entry is, links followed. The directory's own record of the kind
// spares a look at the file, except for a link or where the file system keeps none.
void SetKind(TDirectoryEntry& Entry, const std::string& Path, unsigned char Type)
{
    struct stat Info;
    if (Type == DT_UNKNOWN && ::lstat(Path.c_str(), &Info) == 0 && S_ISLNK(Info.st_mode))
        Type = DT_LNK;
    Entry.IsLink = Type == DT_LNK;
    if (Type == DT_LNK || Type == DT_UNKNOWN) {
        if (!StatFollowingLinks(Path, Info)) {
            Entry.IsSystem = true;
            return;
        }
        Type = S_ISDIR(Info.st_mode) ? DT_DIR : S_ISREG(Info.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    Entry.IsDirectory = Type == DT_DIR;
    Entry.IsSystem = Type != DT_DIR && Type != DT_REG;
}

} // namespace

std::vector<TDirectoryEntry> SearchDirectory(const std::string& DirectoryPart, TSystemError* Error)
{
    std::vector<TDirectoryEntry> Entries;
    std::string Directory = DirectoryPart.empty() ? std::string("./") : NativePath(DirectoryPart);
    if (Directory.back() != '/')
        Directory += '/';
    DIR* Handle = ::opendir(Directory.c_str());
    if (Handle == nullptr) {
        if (Error)
            *Error = static_cast<TSystemError>(errno);
        return Entries;
    }
    while (const dirent* Item = ::readdir(Handle)) {
        std::string Name = Item->d_name;
        if (Name == "." || Name == "..")
            continue;
        TDirectoryEntry Entry;
        Entry.Name = Name;
        Entry.IsHidden = Name[0] == '.';
        SetKind(Entry, Directory + Name, Item->d_type);
        Entries.push_back(std::move(Entry));
    }
    ::closedir(Handle);
    std::sort(Entries.begin(), Entries.end(),
              [](const TDirectoryEntry& A, const TDirectoryEntry& B) { return A.Name < B.Name; });
    return Entries;
}

TSystemError InputProblem(const std::string& Name, bool& IsFolder)
{
    const std::string Native = NativePath(Name);
    struct stat Info;
    if (!StatFollowingLinks(Native, Info))
        return errno;
    IsFolder = S_ISDIR(Info.st_mode);
    return OpenForReadingError(Native);
}
