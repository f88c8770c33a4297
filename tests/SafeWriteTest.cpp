// A listing is written whole or not at all, and otherwise as a direct write
// would write it: the built program, run under a file-size limit, as an
// account that may not write the folder or the listing, or stopped by a
// signal, keeps the earlier listing and leaves nothing half-written behind;
// a listing's permissions, owner, symbolic links and further names stay as
// they were. The input is never touched. POSIX only: the limits are set with
// setrlimit and setuid, the signals sent with kill.
#ifndef _WIN32
#include "AmosFixture.h"
#include "LimitedChild.h"
#include "SampleSources.h"

#include <gtest/gtest.h>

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

    std::set<std::string> Names(const std::string& Folder = ".") const
    {
        std::set<std::string> Result;
        for (const fs::directory_entry& Entry : fs::directory_iterator(Dir / Folder))
            Result.insert(Entry.path().filename().string());
        return Result;
    }

    // What every failed write must leave: the run ends with one line on
    // standard error and status 1, the folder holds what it held, unchanged.
    void ExpectRefused(const TChildRun& Run, const std::string& Reason)
    {
        EXPECT_EQ(Run.ExitStatus, 1);
        EXPECT_EQ(Run.Stdout, "");
        EXPECT_EQ(Run.Stderr, "Lystrel: cannot write \"game.txt\": " + Reason + "\n");
        EXPECT_EQ(Names(), (std::set<std::string>{"game.amos", "game.txt"}));
        EXPECT_EQ(ReadBytes(Dir / "game.txt"), OldListing);
        EXPECT_EQ(ReadBytes(Dir / "game.amos"), Input);
    }

    // An account that owns nothing here, from a copy of the program that any
    // account may start wherever the build lies: even root's child then
    // meets the files' permissions.
    TChildLimits Unprivileged()
    {
        TChildLimits Limits;
        Limits.Program = (Tools / "lystrel").string();
        fs::copy_file(LYSTREL_EXE, Limits.Program);
        fs::permissions(Tools.Path, OpenToAll);
        fs::permissions(Limits.Program, OpenToAll);
        Limits.Unprivileged = true;
        return Limits;
    }

    static constexpr fs::perms OpenToAll = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
        | fs::perms::others_read | fs::perms::others_exec;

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
    EXPECT_EQ(Names(), (std::set<std::string>{"earlier.txt", "game.amos", "game.txt", "sub"}));
    EXPECT_EQ(Names("sub"), (std::set<std::string>{"other.txt"}));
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
    EXPECT_EQ(Run.Stderr, "Lystrel: cannot write \"game.txt\": File too large\n");
    EXPECT_EQ(Names(), (std::set<std::string>{"game.amos"}));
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
    EXPECT_EQ(Run.Stderr, "Lystrel: cannot write \"game.txt\": File too large\n");
    EXPECT_EQ(Names(), (std::set<std::string>{"game.amos", "game.txt"}));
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

} // namespace
#endif
