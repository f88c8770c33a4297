// Platform services for Linux and other POSIX systems.
#include "Platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const AllEntriesPattern = "*";

namespace {

std::string NativePath(const std::string& Name)
{
    std::string Result = Name;
    std::replace(Result.begin(), Result.end(), '\\', '/');
    return Result;
}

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

bool StatFollowingLinks(const std::string& NativeName, struct stat& Info)
{
    return ::stat(NativeName.c_str(), &Info) == 0;
}

// "*" matches any run of bytes, "?" exactly one; everything else itself.
// One backtrack point keeps the match linear in practice.
bool WildcardMatch(const std::string& Name, const std::string& Pattern)
{
    std::size_t N = 0, P = 0, StarP = std::string::npos, StarN = 0;
    while (N < Name.size()) {
        if (P < Pattern.size() && (Pattern[P] == '?' || Pattern[P] == Name[N])) {
            ++N;
            ++P;
        } else if (P < Pattern.size() && Pattern[P] == '*') {
            StarP = P++;
            StarN = N;
        } else if (StarP != std::string::npos) {
            P = StarP + 1;
            N = ++StarN;
        } else {
            return false;
        }
    }
    while (P < Pattern.size() && Pattern[P] == '*')
        ++P;
    return P == Pattern.size();
}

// The mode a newly created file gets. The mask can only be read by setting it,
// so it is read once: nothing in the run changes it, and a folder of
// thousands of files then costs two system calls less per file.
mode_t NewFileMode()
{
    static const mode_t Mode = [] {
        const mode_t Mask = ::umask(0);
        ::umask(Mask);
        return static_cast<mode_t>(0666 & ~Mask);
    }();
    return Mode;
}

} // namespace

void InitPlatform()
{
    // Past a file-size limit the write must fail with EFBIG, not kill the run
    // before the half-written temporary file is cleaned up.
    std::signal(SIGXFSZ, SIG_IGN);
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

bool IsDirectorySeparator(char C)
{
    return C == '/' || C == '\\';
}

bool FileExists(const std::string& Name)
{
    struct stat Info;
    return !Name.empty() && StatFollowingLinks(NativePath(Name), Info) && S_ISREG(Info.st_mode);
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

std::string ReadBytes(int Fd, std::size_t Count)
{
    std::string Result(Count, '\0');
    std::size_t Got = 0;
    while (Got < Result.size()) {
        ssize_t Read = ::read(Fd, &Result[Got], Result.size() - Got);
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read <= 0)
            break;
        Got += static_cast<std::size_t>(Read);
    }
    // A file that shrank while being read gives what it had.
    Result.resize(Got);
    return Result;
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
            Result = HoldBytes(ReadBytes(Fd, static_cast<std::size_t>(Count)));
    }
    ::close(Fd);
    return Result;
}

TReplacingFile::TReplacingFile(const std::string& Name) : Name(Name), Handle(-1), Buffer(new char[BufferSize])
{
    const std::string Target = NativePath(Name);
    const std::size_t Slash = Target.rfind('/');
    Temporary = (Slash == std::string::npos ? std::string() : Target.substr(0, Slash + 1)) + ".lystrel-XXXXXX";
    const int Fd = ::mkstemp(&Temporary[0]);
    if (Fd < 0) {
        Fail(errno);
        return;
    }
    Handle = Fd;
    if (::fchmod(Fd, NewFileMode()) != 0)
        Fail(errno);
}

void TReplacingFile::Fail(unsigned long Error)
{
    if (Failure.empty())
        Failure = "cannot write \"" + Name + "\": " + std::strerror(static_cast<int>(Error));
}

void TReplacingFile::Discard()
{
    if (Handle < 0)
        return;
    ::close(static_cast<int>(Handle));
    ::unlink(Temporary.c_str());
    Handle = -1;
}

void TReplacingFile::WriteThrough(const char* Bytes, std::size_t Size)
{
    while (Size > 0 && Failure.empty()) {
        const ssize_t Written = ::write(static_cast<int>(Handle), Bytes, Size);
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0) {
            Fail(Written == 0 ? EIO : errno);
            return;
        }
        Bytes += Written;
        Size -= static_cast<std::size_t>(Written);
    }
}

void TReplacingFile::CloseAndRename()
{
    const int Fd = static_cast<int>(Handle);
    Handle = -1;
    if (::close(Fd) != 0)
        Fail(errno);
    else if (::rename(Temporary.c_str(), NativePath(Name).c_str()) != 0)
        Fail(errno);
    if (!Failure.empty())
        ::unlink(Temporary.c_str());
}

std::vector<TDirectoryEntry> SearchDirectory(const std::string& DirectoryPart, const std::string& Pattern)
{
    std::vector<TDirectoryEntry> Entries;
    std::string Directory = DirectoryPart.empty() ? std::string("./") : NativePath(DirectoryPart);
    if (Directory.back() != '/')
        Directory += '/';
    DIR* Handle = ::opendir(Directory.c_str());
    if (Handle == nullptr)
        return Entries;
    while (const dirent* Item = ::readdir(Handle)) {
        std::string Name = Item->d_name;
        if (Name == "." || Name == ".." || !WildcardMatch(Name, Pattern))
            continue;
        TDirectoryEntry Entry;
        Entry.Name = Name;
        Entry.IsHidden = Name[0] == '.';
        struct stat Info;
        if (!StatFollowingLinks(Directory + Name, Info)) {
            Entry.IsSystem = true;
        } else {
            Entry.IsDirectory = S_ISDIR(Info.st_mode);
            Entry.IsSystem = !Entry.IsDirectory && !S_ISREG(Info.st_mode);
            Entry.IsReadOnly = (Info.st_mode & S_IWUSR) == 0;
        }
        Entries.push_back(std::move(Entry));
    }
    ::closedir(Handle);
    std::sort(Entries.begin(), Entries.end(),
              [](const TDirectoryEntry& A, const TDirectoryEntry& B) { return A.Name < B.Name; });
    return Entries;
}
