// A listing is written whole or not at all: the built program, run under a
// file-size limit or in a folder it may not write, keeps the earlier listing,
// leaves nothing half-written behind and says so with status 1. The input is
// never touched. POSIX only: the limits are set with setrlimit and setuid.
#ifndef _WIN32
#include "AmosBytes.h"
#include "TempFolder.h"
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

    // What every failed write must leave: the run ends with one line on
    // standard error and status 1, the folder holds what it held, unchanged.
    void ExpectRefused(const TChildRun& Run, const std::string& Reason)
    {
        EXPECT_EQ(Run.ExitStatus, 1);
        EXPECT_EQ(Run.Stdout, "");
        EXPECT_EQ(Run.Stderr, "Lystrel: cannot write \"game.txt\": " + Reason + "\n");
        EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt"}));
        EXPECT_EQ(ReadBytes(Dir / "game.txt"), OldListing);
        EXPECT_EQ(ReadBytes(Dir / "game.amos"), Input);
    }

    TTempDir Dir;
    const std::string Input = LongSource();
};

TEST_F(SafeWrite, ReplacesTheListingByRenamingACompleteFile)
{
    // A second name for the earlier listing still shows it afterwards: the
    // new listing is a new file put in its place, not the old one rewritten.
    fs::create_hard_link(Dir / "game.txt", Dir / "earlier.txt");
    const TChildRun Run = RunLimited({"game.amos"}, Dir.Path);
    EXPECT_EQ(Run.ExitStatus, 0);
    EXPECT_EQ(Run.Stderr, "");
    EXPECT_EQ(ReadBytes(Dir / "earlier.txt"), OldListing);
    EXPECT_GT(ReadBytes(Dir / "game.txt").size(), 4096u);
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"earlier.txt", "game.amos", "game.txt"}));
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
    EXPECT_EQ(Run.Stderr, "Lystrel: cannot write \"game.txt\": File too large\n");
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt"}));
    EXPECT_EQ(ReadBytes(Dir / "game.txt"), OldListing);
}

TEST_F(SafeWrite, ReadOnlyFolderKeepsTheEarlierListing)
{
    // Root may write any folder: its child runs as an account that owns
    // nothing here, from a copy of the program that any account may start
    // wherever the build lies.
    const fs::perms Readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
        | fs::perms::others_read | fs::perms::others_exec;
    TTempDir Tools;
    TChildLimits Limits;
    Limits.Program = (Tools / "lystrel").string();
    fs::copy_file(LYSTREL_EXE, Limits.Program);
    fs::permissions(Tools.Path, Readable);
    fs::permissions(Limits.Program, Readable);
    fs::permissions(Dir / "game.amos", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(Dir.Path, Readable & ~fs::perms::owner_write);
    Limits.Unprivileged = true;
    const TChildRun Run = RunLimited({"game.amos"}, Dir.Path, Limits);
    if (!Run.Started)
        GTEST_SKIP() << "the program cannot be started as uid " << NobodyId;
    ExpectRefused(Run, "Permission denied");
}

} // namespace
#endif
