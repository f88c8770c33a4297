// A listing is written whole or not at all, and otherwise as a direct write
// would write it: the built program, run under a file-size limit, as an
// account that may not write the folder or the listing, or stopped by a
// signal, keeps the earlier listing and leaves nothing half-written behind;
// a listing's permissions, owner, symbolic links and further names stay as
// they were. The input is never touched. POSIX only: the limits are set with
// setrlimit and setuid, the signals sent with kill.
#ifndef _WIN32
#include "AmosBytes.h"
#include "LimitedChild.h"
#include "SampleSources.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

const std::string OldListing = "an earlier listing\r\n";

// Copies of a sample source in one file: 100 give a listing too long for a
// 4 KB limit, 40,000 one that fills the program's write buffer several times.
std::string LongSource(int Copies = 100)
{
    std::string Source;
    for (int I = 0; I < Copies; ++I)
        Source += SampleSources()[0].Source;
    return File(Source);
}

class SafeWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteBytes(Dir / "game.amos", Input);
        WriteBytes(Dir / "game.txt", OldListing);
    }

    // What every failed write must leave: the run ends with one line on
    // standard error and status 1, the folder holds what it held, unchanged.
    void ExpectRefused(const TChildRun& Run, const std::string& Reason)
    {
        EXPECT_EQ(Run.ExitStatus, 1);
        EXPECT_EQ(Run.Stdout, "");
        EXPECT_EQ(Run.Stderr, "lystrel: cannot write \"game.txt\": " + Reason + "\n");
        EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt"}));
        EXPECT_EQ(ReadBytes(Dir / "game.txt"), OldListing);
        EXPECT_EQ(ReadBytes(Dir / "game.amos"), Input);
    }

    TChildLimits Unprivileged() { return UnprivilegedLimits(Tools); }

    TTempDir Dir, Tools;
    const std::string Input = LongSource();
};

TEST_F(SafeWrite, HardLinkedListingIsRewrittenUnderEveryName)
{
    // Every name of the earlier listing shows the new one afterwards: the
    // complete listing is copied into the file they share.
    fs::create_hard_link(Dir / "game.txt", Dir / "earlier.txt");
    fs::create_directory(Dir / "sub");
    fs::create_hard_link(Dir / "game.txt", Dir / "sub" / "other.txt");
    const TChildRun Run = RunLimited({"game.amos"}, Dir.Path);
    EXPECT_EQ(Run.ExitStatus, 0);
    EXPECT_EQ(Run.Stderr, "");
    const std::string Listing = ReadBytes(Dir / "game.txt");
    EXPECT_GT(Listing.size(), 4096u);
    EXPECT_EQ(ReadBytes(Dir / "earlier.txt"), Listing);
    EXPECT_EQ(ReadBytes(Dir / "sub" / "other.txt"), Listing);
    EXPECT_EQ(fs::hard_link_count(Dir / "game.txt"), 3u);
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"earlier.txt", "game.amos", "game.txt", "sub"}));
    EXPECT_EQ(Dir.Names("sub"), (std::set<std::string>{"other.txt"}));
    EXPECT_EQ(ReadBytes(Dir / "game.amos"), Input);
}

TEST_F(SafeWrite, FileSizeLimitKeepsTheEarlierListing)
{
    TChildLimits Limits;
    Limits.FileSizeLimit = 4096;
    ExpectRefused(RunLimited({"game.amos"}, Dir.Path, Limits), "File too large");
}

TEST_F(SafeWrite, FileSizeLimitLeavesNoListingWhereThereWasNone)
{
    fs::remove(Dir / "game.txt");
    TChildLimits Limits;
    Limits.FileSizeLimit = 4096;
    const TChildRun Run = RunLimited({"/l", "game.amos"}, Dir.Path, Limits);
    EXPECT_EQ(Run.ExitStatus, 1);
    EXPECT_EQ(Run.Stderr, "lystrel: cannot write \"game.txt\": File too large\n");
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos"}));
    EXPECT_EQ(ReadBytes(Dir / "game.amos"), Input);
}

TEST_F(SafeWrite, LimitReachedPartWayLetsTheRunGoOnToTheEnd)
{
    // The listing is written while it is decoded, so the limit strikes in the
    // middle of the run. The run must still go on to the source's last line,
    // which says so on the screen, and the half-written file must go.
    std::string Source;
    for (int I = 0; I < 40000; ++I)
        Source += SampleSources()[0].Source;
    WriteBytes(Dir / "game.amos", File(Source + Line(Extension(1, 0x0006))));
    TTempDir Unlimited;
    fs::copy_file(Dir / "game.amos", Unlimited / "game.amos");
    const TChildRun Full = RunLimited({"game.amos"}, Unlimited.Path);
    ASSERT_EQ(Full.ExitStatus, 0);
    ASSERT_EQ(Full.Stdout, "<Compiled code>\n");
    const std::size_t ListingSize = ReadBytes(Unlimited / "game.txt").size();
    ASSERT_GT(ListingSize, 3u << 20) << "the listing must fill the write buffer several times";

    TChildLimits Limits;
    Limits.FileSizeLimit = ListingSize / 2;
    const TChildRun Run = RunLimited({"game.amos"}, Dir.Path, Limits);
    EXPECT_EQ(Run.ExitStatus, 1);
    EXPECT_EQ(Run.Stdout, "<Compiled code>\n");
    EXPECT_EQ(Run.Stderr, "lystrel: cannot write \"game.txt\": File too large\n");
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt"}));
    EXPECT_EQ(ReadBytes(Dir / "game.txt"), OldListing);
}

TEST_F(SafeWrite, ReadOnlyFolderKeepsTheEarlierListing)
{
    fs::permissions(Dir / "game.amos", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(Dir.Path, OpenToAll & ~fs::perms::owner_write);
    const TChildRun Run = RunLimited({"game.amos"}, Dir.Path, Unprivileged());
    if (!Run.Started)
        GTEST_SKIP() << "the program cannot be started as uid " << NobodyId;
    ExpectRefused(Run, "Permission denied");
}

TEST_F(SafeWrite, ReadOnlyListingIsNotReplacedEvenWhereTheFolderMayBeWritten)
{
    // A direct write would be refused, so the rename that the folder allows must not happen.
    fs::permissions(Dir.Path, fs::perms::all);
    fs::permissions(Dir / "game.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const TChildRun Run = RunLimited({"game.amos"}, Dir.Path, Unprivileged());
    if (!Run.Started)
        GTEST_SKIP() << "the program cannot be started as uid " << NobodyId;
    ExpectRefused(Run, "Permission denied");
}

// What the built program writes for Input in a folder of its own, where nothing can get in its way.
const std::string& PlainListing(const std::string& Input)
{
    static std::map<std::string, std::string> Listings;
    std::string& Listing = Listings[Input];
    if (Listing.empty()) {
        TTempDir Folder;
        WriteBytes(Folder / "game.amos", Input);
        EXPECT_EQ(RunLimited({"game.amos"}, Folder.Path).ExitStatus, 0);
        Listing = ReadBytes(Folder / "game.txt");
    }
    return Listing;
}

mode_t CurrentUmask()
{
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return Mask;
}

struct stat Status(const fs::path& Path)
{
    struct stat Info {};
    EXPECT_EQ(::lstat(Path.c_str(), &Info), 0) << Path;
    return Info;
}

TEST_F(SafeWrite, NewListingHasTheModeOfANewFile)
{
    fs::remove(Dir / "game.txt");
    ASSERT_EQ(RunLimited({"game.amos"}, Dir.Path).ExitStatus, 0);
    EXPECT_EQ(Status(Dir / "game.txt").st_mode & 07777, 0666 & ~CurrentUmask());
}

TEST_F(SafeWrite, ListingKeepsItsPermissions)
{
    for (const mode_t Mode : {0600, 0640, 0604, 0664, 0700, 0444}) {
        SCOPED_TRACE(Mode);
        WriteBytes(Dir / "game.txt", OldListing);
        ASSERT_EQ(::chmod((Dir / "game.txt").c_str(), Mode), 0);
        const TChildRun Run = RunLimited({"game.amos"}, Dir.Path);
        if (::geteuid() != 0 && (Mode & 0200) == 0) {
            // Without root's rights a file without write permission is refused, as below.
            EXPECT_EQ(Run.ExitStatus, 1);
            continue;
        }
        EXPECT_EQ(Run.ExitStatus, 0);
        EXPECT_EQ(ReadBytes(Dir / "game.txt"), PlainListing(Input));
        EXPECT_EQ(Status(Dir / "game.txt").st_mode & 07777, Mode);
        EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt"}));
    }
}

TEST_F(SafeWrite, ListingKeepsItsOwnerAndGroupWhereTheRunMayGiveThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another account";
    ASSERT_EQ(::chown((Dir / "game.txt").c_str(), NobodyId, NobodyId), 0);
    ASSERT_EQ(::chmod((Dir / "game.txt").c_str(), 0640), 0);
    ASSERT_EQ(RunLimited({"game.amos"}, Dir.Path).ExitStatus, 0);
    const struct stat Info = Status(Dir / "game.txt");
    EXPECT_EQ(Info.st_uid, NobodyId);
    EXPECT_EQ(Info.st_gid, NobodyId);
    EXPECT_EQ(Info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(Dir / "game.txt"), PlainListing(Input));
}

TEST_F(SafeWrite, PrivateListingOfAnotherAccountStaysPrivate)
{
    // The account that owns the listing and may write the folder: the file is
    // replaced, linked in from a file without a name where the system has
    // them, with the permissions it had.
    fs::permissions(Dir.Path, fs::perms::all);
    TChildLimits Limits = Unprivileged();
    if (::geteuid() == 0)
        ASSERT_EQ(::chown((Dir / "game.txt").c_str(), NobodyId, NobodyId), 0);
    ASSERT_EQ(::chmod((Dir / "game.txt").c_str(), 0600), 0);
    const TChildRun Run = RunLimited({"game.amos"}, Dir.Path, Limits);
    if (!Run.Started)
        GTEST_SKIP() << "the program cannot be started as uid " << NobodyId;
    EXPECT_EQ(Run.ExitStatus, 0) << Run.Stderr;
    EXPECT_EQ(Status(Dir / "game.txt").st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(Dir / "game.txt"), PlainListing(Input));
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt"}));
}

// Every name in Folder and its subfolder "sub", as "name" and "sub/name".
std::set<std::string> NamesWithSub(const TTempDir& Folder)
{
    std::set<std::string> Result = Folder.Names();
    for (const std::string& Name : Folder.Names("sub"))
        Result.insert("sub/" + Name);
    return Result;
}

// The listing's name is a symbolic link, or a chain of them: the links stay
// as they are, the file at the end receives the listing, and nothing is left
// in any folder on the way.
TEST_F(SafeWrite, SymbolicLinksAreFollowedToTheFileTheyNameAndKept)
{
    struct TCase {
        const char* What;
        std::vector<std::pair<std::string, std::string>> Links; // name, what it points to
        std::string Target;
        bool TargetExists;
    } Cases[] = {
        {"beside", {{"game.txt", "real.txt"}}, "real.txt", true},
        {"chain", {{"game.txt", "second.txt"}, {"second.txt", "sub/third.txt"}, {"sub/third.txt", "../real.txt"}}, "real.txt", true},
        {"other folder", {{"game.txt", "sub/real.txt"}}, "sub/real.txt", true},
        {"absolute", {{"game.txt", "@/sub/real.txt"}}, "sub/real.txt", true},
        {"dangling", {{"game.txt", "sub/new.txt"}}, "sub/new.txt", false},
    };
    for (TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TTempDir Folder;
        fs::create_directory(Folder / "sub");
        WriteBytes(Folder / "game.amos", Input);
        for (auto& Link : Case.Links) {
            if (Link.second[0] == '@')
                Link.second = Folder.Path.string() + Link.second.substr(1);
            fs::create_symlink(Link.second, Folder / Link.first);
        }
        if (Case.TargetExists) {
            WriteBytes(Folder / Case.Target, OldListing);
            ASSERT_EQ(::chmod((Folder / Case.Target).c_str(), 0600), 0);
        }
        std::set<std::string> Expected = NamesWithSub(Folder);
        Expected.insert(Case.Target);

        const TChildRun Run = RunLimited({"game.amos"}, Folder.Path);
        EXPECT_EQ(Run.ExitStatus, 0) << Run.Stderr;
        for (const auto& Link : Case.Links) {
            EXPECT_TRUE(fs::is_symlink(Folder / Link.first)) << Link.first;
            EXPECT_EQ(fs::read_symlink(Folder / Link.first), Link.second) << Link.first;
        }
        EXPECT_EQ(ReadBytes(Folder / Case.Target), PlainListing(Input));
        if (Case.TargetExists)
            EXPECT_EQ(Status(Folder / Case.Target).st_mode & 07777, 0600u);
        EXPECT_EQ(NamesWithSub(Folder), Expected);
    }
}

// A source whose conversion takes long enough to be caught in the middle:
// about 30 MB, a listing of about 24 MB.
const std::string& LargeInput()
{
    static const std::string Input = [] {
        std::string Copy;
        for (const TSampleSource& Sample : SampleSources())
            Copy += Sample.Source;
        std::string Source;
        Source.reserve(30u << 20);
        while (Source.size() < (30u << 20))
            Source += Copy;
        return File(Source);
    }();
    return Input;
}

// True once the child has ended, without collecting it.
bool HasEnded(pid_t Child)
{
    siginfo_t Info{};
    return ::waitid(P_PID, static_cast<id_t>(Child), &Info, WEXITED | WNOHANG | WNOWAIT) != 0 || Info.si_pid == Child;
}

// The size of the file the child has open in Folder other than its input:
// the listing being written, named or not. -1 while it has none.
long long WritingSize(pid_t Child, const fs::path& Folder)
{
    const std::string Prefix = fs::canonical(Folder).string() + "/";
    const std::string Descriptors = "/proc/" + std::to_string(Child) + "/fd";
    std::error_code Error;
    for (fs::directory_iterator It(Descriptors, Error), End; !Error && It != End; It.increment(Error)) {
        std::error_code Gone;
        const std::string Open = fs::read_symlink(It->path(), Gone).string();
        struct stat Info {};
        if (!Gone && Open.compare(0, Prefix.size(), Prefix) == 0 && Open != Prefix + "game.amos"
            && ::stat(It->path().c_str(), &Info) == 0)
            return Info.st_size;
    }
    return -1;
}

bool UnnamedFilesWork(const fs::path& Folder)
{
#ifdef O_TMPFILE
    const int Fd = ::open(Folder.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (Fd >= 0)
        ::close(Fd);
    return Fd >= 0;
#else
    (void)Folder;
    return false;
#endif
}

// How the program keeps its temporary file: without a name where the system
// allows it, or, as on a file system that does not, under a name of its own.
enum class TTemporary { Unnamed, Named };

struct TInterruptCase {
    int Signal;
    const char* SignalName;
    TTemporary Temporary;
};

std::string CaseName(const TInterruptCase& Case)
{
    return std::string(Case.SignalName) + (Case.Temporary == TTemporary::Named ? "Named" : "Unnamed");
}

std::string TestName(const ::testing::TestParamInfo<TInterruptCase>& Info)
{
    return CaseName(Info.param);
}

void PrintTo(const TInterruptCase& Case, std::ostream* Out)
{
    *Out << CaseName(Case);
}

class Interrupted : public SafeWrite, public ::testing::WithParamInterface<TInterruptCase> {
protected:
    void SetUp() override
    {
        WriteBytes(Dir / "game.amos", LargeInput());
        if (GetParam().Temporary == TTemporary::Named) {
#ifdef LYSTREL_NO_UNNAMED_FILES
            Limits.Preload = LYSTREL_NO_UNNAMED_FILES;
#else
            GTEST_SKIP() << "no way here to stand for a file system without unnamed files";
#endif
        } else if (!UnnamedFilesWork(Dir.Path)) {
            GTEST_SKIP() << "this file system has no unnamed files";
        }
        if (!fs::exists("/proc/self/fd"))
            GTEST_SKIP() << "no /proc to watch the listing being written";
    }

    TChildLimits Limits;
};

// The signal comes when the temporary file has just been made, and a quarter
// and a half of the way through the listing.
TEST_P(Interrupted, RunLeavesOnlyTheInputAndTheEarlierListing)
{
    const int Signal = GetParam().Signal;
    const long long ListingSize = static_cast<long long>(PlainListing(LargeInput()).size());
    for (const long long Point : {0LL, ListingSize / 4, ListingSize / 2}) {
        SCOPED_TRACE("signal at byte " + std::to_string(Point));
        WriteBytes(Dir / "game.txt", OldListing);
        TStartedChild Child = StartLimited({"game.amos"}, Dir.Path, Limits);
        while (WritingSize(Child.Id, Dir.Path) < Point && !HasEnded(Child.Id)) {
        }
        ::kill(Child.Id, Signal);
        const TChildRun Run = FinishLimited(Child);
        EXPECT_EQ(Run.Signal, Signal) << "status " << Run.ExitStatus << ", " << Run.Stderr;
        EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt"}));
        EXPECT_EQ(ReadBytes(Dir / "game.txt"), OldListing);
    }
    EXPECT_TRUE(ReadBytes(Dir / "game.amos") == LargeInput());
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(TInterruptCase{SIGINT, "Sigint", TTemporary::Unnamed},
                                           TInterruptCase{SIGTERM, "Sigterm", TTemporary::Unnamed},
                                           TInterruptCase{SIGHUP, "Sighup", TTemporary::Unnamed},
                                           TInterruptCase{SIGPIPE, "Sigpipe", TTemporary::Unnamed},
                                           TInterruptCase{SIGKILL, "Sigkill", TTemporary::Unnamed},
                                           TInterruptCase{SIGINT, "Sigint", TTemporary::Named},
                                           TInterruptCase{SIGTERM, "Sigterm", TTemporary::Named},
                                           TInterruptCase{SIGHUP, "Sighup", TTemporary::Named},
                                           TInterruptCase{SIGPIPE, "Sigpipe", TTemporary::Named}),
                         TestName);

// Standard output gone for real: the screen listing's reader has left.
TEST_F(SafeWrite, ClosedStandardOutputEndsTheRunBySigpipeWithoutATemporaryFile)
{
    for (const TTemporary Temporary : {TTemporary::Unnamed, TTemporary::Named}) {
        SCOPED_TRACE(Temporary == TTemporary::Named ? "named" : "unnamed");
        TChildLimits Limits;
#ifdef LYSTREL_NO_UNNAMED_FILES
        if (Temporary == TTemporary::Named)
            Limits.Preload = LYSTREL_NO_UNNAMED_FILES;
#endif
        int Ends[2];
        ASSERT_EQ(::pipe2(Ends, O_CLOEXEC), 0);
        ::close(Ends[0]);
        Limits.Stdout = Ends[1];
        TStartedChild Child = StartLimited({"/v", "game.amos"}, Dir.Path, Limits);
        ::close(Ends[1]);
        const TChildRun Run = FinishLimited(Child);
        EXPECT_EQ(Run.Signal, SIGPIPE) << "status " << Run.ExitStatus << ", " << Run.Stderr;
        EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt"}));
        EXPECT_EQ(ReadBytes(Dir / "game.txt"), OldListing);
    }
}

// What a file cannot replace is left alone: a link to a FIFO is replaced
// itself, and a link to a folder is refused as a direct write is.
TEST_F(SafeWrite, LinksToWhatIsNoFileLeaveItAlone)
{
    fs::create_directory(Dir / "folder");
    ASSERT_EQ(::mkfifo((Dir / "fifo").c_str(), 0600), 0);
    fs::remove(Dir / "game.txt");
    fs::create_symlink("fifo", Dir / "game.txt");
    TChildRun Run = RunLimited({"game.amos"}, Dir.Path);
    EXPECT_EQ(Run.ExitStatus, 0) << Run.Stderr;
    EXPECT_TRUE(fs::is_fifo(Dir / "fifo"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Dir / "game.txt")));
    EXPECT_EQ(ReadBytes(Dir / "game.txt"), PlainListing(Input));

    fs::remove(Dir / "game.txt");
    fs::create_symlink("folder", Dir / "game.txt");
    Run = RunLimited({"game.amos"}, Dir.Path);
    EXPECT_EQ(Run.ExitStatus, 1);
    EXPECT_EQ(Run.Stderr, "lystrel: cannot write \"game.txt\": Is a directory\n");
    EXPECT_TRUE(fs::is_symlink(Dir / "game.txt"));
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"fifo", "folder", "game.amos", "game.txt"}));
    EXPECT_TRUE(fs::is_empty(Dir / "folder"));
}

// Disk is set aside for a listing as long as its source; a listing that comes
// out far shorter must give the rest back.
TEST_F(SafeWrite, ShortListingOfALongSourceKeepsNoMoreDiskThanItsLength)
{
    fs::remove(Dir / "game.txt");
    WriteBytes(Dir / "game.amos", File(Line(Extension(1, 0x0006)) + std::string(8u << 20, '\0')));
    const TChildRun Run = RunLimited({"game.amos"}, Dir.Path);
    ASSERT_EQ(Run.ExitStatus, 0);
    ASSERT_EQ(Run.Stdout, "<Compiled code>\n");
    struct stat Info {};
    ASSERT_EQ(::stat((Dir / "game.txt").c_str(), &Info), 0);
    EXPECT_LE(static_cast<long long>(Info.st_blocks) * 512, 64 << 10) << "the listing is " << Info.st_size << " bytes long";
}

// Whoever looks at the listing while it is replaced finds the old one or the new one, never a part.
TEST_F(SafeWrite, ListingIsAlwaysTheOldOrTheNewOneWhole)
{
    WriteBytes(Dir / "game.amos", LargeInput());
    const long long NewSize = static_cast<long long>(PlainListing(LargeInput()).size());
    const long long OldSize = static_cast<long long>(OldListing.size());
    std::set<long long> Seen;
    TStartedChild Child = StartLimited({"game.amos"}, Dir.Path);
    bool Ended = false;
    do {
        Ended = HasEnded(Child.Id);
        struct stat Info {};
        Seen.insert(::stat((Dir / "game.txt").c_str(), &Info) == 0 ? static_cast<long long>(Info.st_size) : -1);
    } while (!Ended);
    EXPECT_EQ(FinishLimited(Child).ExitStatus, 0);
    EXPECT_EQ(Seen, (std::set<long long>{OldSize, NewSize}));
}

} // namespace
#endif
