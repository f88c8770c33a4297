#include "Lystrel.h"

#include "AmosFixture.h"
#include "CLParser.h"
#include "Platform.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

namespace {

using namespace Amos;
namespace fs = std::filesystem;

constexpr uint16_t Cls = 0x0BAE;

// Four lines: Cls, a For loop, a keyword the built-in table lacks, Cls.
const std::string GameSource = Line(Word(Cls))
    + Line(WithData(0x023C, 2) + Name(0x0006, "i") + Word(0xFFA2) + Decimal(1) + Word(0x0094) + Decimal(10))
    + Line(Word(0x0BAD)) + Line(Word(Cls));
const std::string Game = File(GameSource);
const std::string GameListing = "Cls\r\nFor I=1 To 10\r\n<Unknown Token 0BAD>\r\nCls\r\n";
const std::string GameScreen = "Input:  \"game.amos\" (70 bytes)\nHeader: \"AMOS Basic V1.34\"\nThe file has been tested.\n"
                               "Data Length: 50 bytes\n\nCls\nFor I=1 To 10\n<Unknown Token 0BAD>\nCls\n";
const std::string InvalidHeader = "Error: invalid header, aborting.\n";

// Each test runs the converter in a folder of its own, as a user would from a console.
class Driver : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteBytes(Dir / "game.amos", Game);
        // Names 0x0BAD and " To "; "other.lib" names 0x0BAD differently.
        WriteBytes(Dir / "amos.lib", TokenTable(0x400, {{0x0094, StoredName("to ")}, {0x0BAD, StoredName("zap")}}, 0x2000));
        WriteBytes(Dir / "other.lib", TokenTable(0x400, {{0x0094, StoredName("to ")}, {0x0BAD, StoredName("other")}}, 0x2000));
        WriteBytes(Dir / "plain.bin", std::string(0x2000, 'x'));
    }

    std::string Run(const std::string& Arguments)
    {
        std::ostringstream Out;
        EXPECT_EQ(RunLystrel("Lystrel.exe " + Arguments, Out), 0) << Arguments;
        return Out.str();
    }

    // The listing file's bytes, or none when it was not written.
    std::optional<std::string> Written(const std::string& Name) const
    {
        if (!fs::exists(Dir / Name))
            return std::nullopt;
        return ReadBytes(Dir / Name);
    }

    TTempDir Dir;
    TCurrentDir Here{Dir.Path};
};

TEST_F(Driver, NoArgumentsPrintsTheUsageText)
{
    for (const char* CommandLine : {"Lystrel.exe", "Lystrel.exe    ", " Lystrel.exe \t"}) {
        std::ostringstream Out;
        EXPECT_EQ(RunLystrel(CommandLine, Out), 0);
        EXPECT_EQ(Out.str(), UsageText) << CommandLine;
    }
    EXPECT_FALSE(Written("game.txt"));
}

struct TRunCase {
    const char* Arguments;
    std::string Screen;
    std::optional<std::string> Listing; // game.txt; none: not written
};

TEST_F(Driver, SwitchesSetTheOptions)
{
    const std::string Numbered = "00001  Cls\r\n00002  For I=1 To 10\r\n00003  <Unknown Token 0BAD>\r\n";
    const std::string Stopped = "<Unknown Token 0BAD>\nError at file position $0000003B\n";
    const std::string Bare = "Cls\r\nFor I=1<Unknown Token 0094>10\r\n<Unknown Token 0BAD>\r\nCls\r\n";
    const TRunCase Cases[] = {
        {"game.amos", "", GameListing},
        {"/b /l game.amos", Stopped, Numbered},
        {"/B /L game.amos", Stopped, Numbered},
        {"-b --l game.amos", Stopped, Numbered},
        {"/bl game.amos", "", GameListing},
        {"/r game.amos", "", GameListing},
        {"/s game.amos", "", Bare},
        {"/b /s game.amos", "For I=1<Unknown Token 0094>\nError at file position $0000001B\n",
         "Cls\r\nFor I=1<Unknown Token 0094>10\r\n"},
        {"/x /S game.amos", "", Bare},
        {"/d game.amos", GameScreen, std::nullopt},
        {"/D game.amos", GameScreen, std::nullopt},
        {"/v game.amos", GameScreen, GameListing},
        {"game.amos /b", InvalidHeader, std::nullopt},
        {"/b", InvalidHeader, std::nullopt},
        {"game", InvalidHeader, std::nullopt},
        {"missing.amos", InvalidHeader, std::nullopt},
    };
    for (const TRunCase& Case : Cases) {
        fs::remove(Dir / "game.txt");
        EXPECT_EQ(Run(Case.Arguments), Case.Screen) << Case.Arguments;
        EXPECT_EQ(Written("game.txt"), Case.Listing) << Case.Arguments;
    }
}

TEST_F(Driver, FirstTokenTableSwitchNamesTheTable)
{
    const std::string FromTable = "Cls\r\nFor I=1 To 10\r\nZap\r\nCls\r\n";
    const std::string Loaded = "Loaded token table from amos.lib, offset: 0x00000320\n";
    const std::string NoTable = "Error: Unable to find token table from plain.bin\n";
    const TRunCase Cases[] = {
        {"/t=amos.lib game.amos", "", FromTable},
        {"/t amos.lib game.amos", "", FromTable},
        {"-table=amos.lib game.amos", "", FromTable},
        {"/v /t=amos.lib game.amos", Loaded + GameScreen.substr(0, GameScreen.find("Cls\n")) + "Cls\nFor I=1 To 10\nZap\nCls\n",
         FromTable},
        {"/T=amos.lib /v game.amos", GameScreen, GameListing},
        {"/t=amos.lib /t=other.lib /v game.amos",
         Loaded + GameScreen.substr(0, GameScreen.find("Cls\n")) + "Cls\nFor I=1 To 10\nZap\nCls\n", FromTable},
        {"/t=missing.lib /t=amos.lib game.amos", "", GameListing},
        {"/t=plain.bin game.amos", NoTable, GameListing},
        {"/s /t=plain.bin game.amos", NoTable, "Cls\r\nFor I=1<Unknown Token 0094>10\r\n<Unknown Token 0BAD>\r\nCls\r\n"},
        {"/t= game.amos", "", GameListing},
        // The message waits for /v: /d turns Verbose on only for the files.
        {"/d /t=amos.lib game.amos", GameScreen.substr(0, GameScreen.find("Cls\n")) + "Cls\nFor I=1 To 10\nZap\nCls\n",
         std::nullopt},
    };
    for (const TRunCase& Case : Cases) {
        fs::remove(Dir / "game.txt");
        EXPECT_EQ(Run(Case.Arguments), Case.Screen) << Case.Arguments;
        EXPECT_EQ(Written("game.txt"), Case.Listing) << Case.Arguments;
    }
}

TEST_F(Driver, InputNameCanBeATokenTableSwitch)
{
    WriteBytes(Dir / "1.amos", Game);
    WriteBytes(Dir / "t=1.amos", Game);
    EXPECT_EQ(Run("t=1.amos"), "Error: Unable to find token table from 1.amos\n");
    EXPECT_EQ(Written("t=1.txt"), GameListing);
}

TEST_F(Driver, WildcardConvertsEveryMatchInOrder)
{
    WriteBytes(Dir / "b.amos", Game);
    WriteBytes(Dir / "c.amos", "not an AMOS file");
    fs::rename(Dir / "game.amos", Dir / "a.amos");
    EXPECT_EQ(Run("?.amos"), "Processing: a.amos\nProcessing: b.amos\nProcessing: c.amos\n" + InvalidHeader);
    EXPECT_EQ(Written("a.txt"), GameListing);
    EXPECT_EQ(Written("b.txt"), GameListing);
    EXPECT_FALSE(Written("c.txt"));

    // Each "Processing: " line stands before its file's own messages.
    const std::string Screen = Run("/d ?.amos");
    EXPECT_EQ(Screen.rfind("Processing: a.amos\nInput:  \"a.amos\" (70 bytes)\n", 0), 0u) << Screen;
}

TEST_F(Driver, WildcardWithOneOrNoMatch)
{
    EXPECT_EQ(Run("g*.amos"), "");
    EXPECT_EQ(Written("game.txt"), GameListing);
    EXPECT_EQ(Run("/v z*.amos"), "");
    fs::create_directory(Dir / "sub");
    WriteBytes(Dir / "sub" / "x.amos", Game);
    WriteBytes(Dir / "sub" / "y.amos", Game);
    EXPECT_EQ(Run("sub/*.amos"), "Processing: sub/x.amos\nProcessing: sub/y.amos\n");
    EXPECT_EQ(Written("sub/x.txt"), GameListing);
    EXPECT_EQ(Written("sub/y.txt"), GameListing);
}

TEST_F(Driver, ListingNameReplacesTheExtension)
{
    const struct {
        const char* Input;
        const char* Listing;
    } Cases[] = {
        {"game.amos", "game.txt"},
        {"game", "game.txt"},
        {"a.b.amos", "a.b.txt"},
        {"game.", "game.txt"},
        {".amos", ".txt"},
        {"", ".txt"},
        {"dir.old/game", "dir.old/game.txt"},
        {"dir.old\\game", "dir.old\\game.txt"},
        {"dir.old/game.amos", "dir.old/game.txt"},
        {"/home/me/game.amos", "/home/me/game.txt"},
#ifdef _WIN32
        {"x.y:game", "x.y:game.txt"}, // a colon ends the directory part, as after a drive letter
#else
        {"x.y:game", "x.txt"}, // the colon is an ordinary character here
#endif
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ListingName(Case.Input), Case.Listing) << Case.Input;

    fs::create_directory(Dir / "dir.old");
    WriteBytes(Dir / "dir.old" / "game", Game);
    EXPECT_EQ(Run("dir.old/game"), "");
    EXPECT_EQ(Written("dir.old/game.txt"), GameListing);
}

TEST_F(Driver, ListingNeverOverwritesItsOwnInput)
{
    const std::string Skipped = "Error: listing would overwrite the input file, skipped.\n";
    WriteBytes(Dir / "game.txt", Game);
    EXPECT_EQ(Run("game.txt"), Skipped);
    EXPECT_EQ(Written("game.txt"), Game);
    // An input that ReadFile rejects is not reported twice.
    WriteBytes(Dir / "notes.txt", "plain text");
    EXPECT_EQ(Run("notes.txt"), InvalidHeader);
    EXPECT_EQ(Written("notes.txt"), "plain text");
    // With /d nothing is written, so the input is only shown.
    std::string Shown = GameScreen;
    EXPECT_EQ(Run("/d game.txt"), Shown.replace(Shown.find("game.amos"), 9, "game.txt"));

    // A listing name that the file system resolves to the input itself.
    fs::remove(Dir / "game.txt");
    fs::create_hard_link(Dir / "game.amos", Dir / "game.txt");
    EXPECT_EQ(Run("*.amos"), Skipped);
    EXPECT_EQ(ReadBytes(Dir / "game.amos"), Game);
#ifndef _WIN32
    // Symbolic links need privileges on Windows.
    fs::remove(Dir / "game.txt");
    fs::create_symlink("game.amos", Dir / "game.txt");
    EXPECT_EQ(Run("game.amos"), Skipped);
    EXPECT_EQ(ReadBytes(Dir / "game.amos"), Game);
#endif
}

TEST_F(Driver, FailedWriteEndsTheRun)
{
    fs::rename(Dir / "game.amos", Dir / "a.amos");
    WriteBytes(Dir / "b.amos", Game);
    fs::create_directory(Dir / "a.txt");
    std::ostringstream Out;
    EXPECT_THROW(RunLystrel("Lystrel.exe *.amos", Out), TRunError);
    EXPECT_EQ(Out.str(), "Processing: a.amos\n");
    EXPECT_FALSE(Written("b.txt"));
}

// Every entry (the program's and the page's) reports an error that ends the
// run the same way: one line on the error stream, exit status 1.
TEST_F(Driver, EntryReportsWhatEndsTheRun)
{
    std::ostringstream Out, Err;
    EXPECT_EQ(RunAndReport("Lystrel.exe /l game.amos", Out, Err), 0);
    EXPECT_EQ(Out.str(), "");
    EXPECT_EQ(Err.str(), "");

    fs::rename(Dir / "game.amos", Dir / "a.amos");
    WriteBytes(Dir / "b.amos", Game);
    fs::create_directory(Dir / "a.txt");
    std::ostringstream FailedOut, FailedErr;
    EXPECT_EQ(RunAndReport("Lystrel.exe *.amos", FailedOut, FailedErr), 1);
    EXPECT_EQ(FailedOut.str(), "Processing: a.amos\n");
    EXPECT_EQ(FailedErr.str().rfind("Lystrel: cannot write \"a.txt\": ", 0), 0u) << FailedErr.str();
    EXPECT_EQ(FailedErr.str().back(), '\n');

    std::ostringstream RefusingOut, RefusingErr;
    RefusingOut.setstate(std::ios::badbit);
    EXPECT_EQ(RunAndReport("Lystrel.exe", RefusingOut, RefusingErr), 1);
    EXPECT_EQ(RefusingErr.str(), "Lystrel: cannot write standard output\n");
}

TEST(CommandLine, ArgumentsJoinSoThatPathsStayNames)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows hands the program its command line as one string; nothing is joined";
#endif
    const struct {
        std::vector<const char*> Arguments;
        std::string CommandLine;
        std::vector<std::string> Entries;
    } Cases[] = {
        {{"lystrel", "/home/me/game.amos"}, "lystrel \"/home/me/game.amos\"", {"/home/me/game.amos"}},
        {{"lystrel", "/t=/opt/amos/AMOSPro.Lib", "game.amos"}, "lystrel /t=/opt/amos/AMOSPro.Lib game.amos",
         {"t=/opt/amos/AMOSPro.Lib", "game.amos"}},
        {{"lystrel", "/t", "/opt/amos/AMOSPro.Lib", "game.amos"}, "lystrel /t \"/opt/amos/AMOSPro.Lib\" game.amos",
         {"t=/opt/amos/AMOSPro.Lib", "game.amos"}},
        {{"/usr/bin/lystrel", "/b", "/l", "my game.amos"}, "\"/usr/bin/lystrel\" /b /l \"my game.amos\"",
         {"b", "l", "my game.amos"}},
        {{"lystrel", "-d", "dir/*.amos"}, "lystrel -d dir/*.amos", {"d", "dir/*.amos"}},
    };
    for (const auto& Case : Cases) {
        std::vector<char*> ArgV;
        for (const char* Argument : Case.Arguments)
            ArgV.push_back(const_cast<char*>(Argument));
        const std::string CommandLine = ProcessCommandLine(static_cast<int>(ArgV.size()), ArgV.data());
        EXPECT_EQ(CommandLine, Case.CommandLine);
        std::vector<std::string> Entries;
        EXPECT_TRUE(ParseCommandLine(CommandLine, Entries));
        EXPECT_EQ(Entries, Case.Entries) << CommandLine;
    }
}

TEST(Switches, PresentOnlyAsAWholeEntry)
{
    const std::vector<std::string> Arguments{"B", "lv", "t=x.exe", "", "game.amos"};
    EXPECT_TRUE(SwitchPresent(Arguments, 'b'));
    EXPECT_FALSE(SwitchPresent(Arguments, 'l'));
    EXPECT_FALSE(SwitchPresent(Arguments, 'v'));
    EXPECT_FALSE(SwitchPresent(Arguments, 't'));
    EXPECT_FALSE(SwitchPresent({}, 'b'));

    const struct {
        std::vector<std::string> Arguments;
        std::optional<std::string> Table;
    } Cases[] = {
        {{"t=a.exe", "t=b.exe", ""}, "a.exe"},
        {{"T=a.exe", "game.amos"}, std::nullopt},
        {{"table=a.exe", ""}, "a.exe"},
        {{"t=a=b.exe", ""}, "a=b.exe"},
        {{"t", "=a.exe", ""}, std::nullopt},
        {{"t=", ""}, ""},
        {{"b", "t=1.amos"}, "1.amos"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(TokenTableSwitch(Case.Arguments), Case.Table) << Case.Arguments.front();
}

} // namespace
