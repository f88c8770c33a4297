#include "Lystrel.h"

#include "AmosBytes.h"
#include "CLParser.h"
#include "Platform.h"
#include "ProgramText.h"
#include "RunError.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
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

const std::string Print = Word(0x0476);

// Four lines that every listing switch changes: a label, a procedure header,
// an indented string with " (" in it, and a keyword.
const std::string StartSource = Line(Name(0x000C, "start") + Print + Decimal(1))
    + Line(Procedure() + Name(0x0006, "p"))
    + Line(Print + Text(0x0026, "a (b)"), 3)
    + Line(Word(0x0390));
const std::string Start = File(StartSource);
const TLines StartLines = {"START: Print 1", "Procedure P", "  Print \"a (b)\"", "End Proc"};
const TLines NumberedStartLines = {"00001  START: Print 1", "00002  Procedure P", "00003    Print \"a (b)\"", "00004  End Proc"};

// A file whose listing names it, so that a mix-up of inputs shows.
std::string Announcing(const std::string& Name)
{
    return File(Line(Print + Text(0x0026, Name)));
}

struct TRunCase {
    std::string Arguments;
    std::string Screen;
    std::optional<std::string> Listing; // the bytes of ListingFile; none: not written
    std::string ListingFile = "game.txt";
};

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

    // Every name in the folder with the bytes of its file.
    std::map<std::string, std::string> Contents() const
    {
        std::map<std::string, std::string> Result;
        for (const std::string& Name : Dir.Names())
            Result[Name] = fs::is_regular_file(Dir / Name) ? ReadBytes(Dir / Name) : "(folder)";
        return Result;
    }

    // Each case run without its listing file: it prints the screen text,
    // writes the listing or none, and leaves everything else as it was.
    void ExpectRuns(const std::vector<TRunCase>& Cases)
    {
        for (const TRunCase& Case : Cases) {
            fs::remove(Dir / Case.ListingFile);
            const std::map<std::string, std::string> Before = Contents();
            EXPECT_EQ(Run(Case.Arguments), Case.Screen) << Case.Arguments;
            EXPECT_EQ(Written(Case.ListingFile), Case.Listing) << Case.Arguments;
            std::map<std::string, std::string> After = Contents();
            After.erase(Case.ListingFile);
            EXPECT_EQ(After, Before) << Case.Arguments;
        }
    }

    TTempDir Dir;
    TCurrentDir Here{Dir.Path};
};

TEST_F(Driver, NoArgumentsPrintsTheUsageText)
{
    const std::map<std::string, std::string> Before = Contents();
    for (const char* CommandLine : {"Lystrel.exe", "Lystrel.exe    ", " Lystrel.exe \t"}) {
        std::ostringstream Out;
        EXPECT_EQ(RunLystrel(CommandLine, Out), 0);
        EXPECT_EQ(Out.str(), UsageText) << CommandLine;
    }
    EXPECT_EQ(Contents(), Before);
}

TEST_F(Driver, SwitchesSetTheOptions)
{
    const std::string Numbered = "00001  Cls\r\n00002  For I=1 To 10\r\n00003  <Unknown Token 0BAD>\r\n";
    const std::string Stopped = "<Unknown Token 0BAD>\nError at file position $0000003B\n";
    const std::string Bare = "Cls\r\nFor I=1<Unknown Token 0094>10\r\n<Unknown Token 0BAD>\r\nCls\r\n";
    const std::vector<TRunCase> Cases = {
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
        // A carriage return before labels and procedure headers; the tidying reaches into strings.
        {"start.amos", "", Listing(StartLines), "start.txt"},
        {"/l start.amos", "", Listing(NumberedStartLines), "start.txt"},
        {"-r start.amos", "", Listing({"\rSTART: Print 1", "\rProcedure P", "  Print \"a(b)\"", "End Proc"}), "start.txt"},
        {"/L /R start.amos", "", Listing({"00001  \rSTART: Print 1", "00002  \rProcedure P", "00003    Print \"a(b)\"", "00004  End Proc"}),
         "start.txt"},
        // Without a dictionary keywords show as markers; the file still converts.
        {"/s start.amos", "", Listing({"START: <Unknown Token 0476>1", "Procedure P", "  <Unknown Token 0476>\"a (b)\"", "<Unknown Token 0390>"}),
         "start.txt"},
        {"/v start.amos", VerboseHeader("start.amos", Start) + Screen(StartLines), Listing(StartLines), "start.txt"},
    };
    WriteBytes(Dir / "start.amos", Start);
    ExpectRuns(Cases);
}

TEST_F(Driver, ScreenOnlyShowsTheListingAndWritesNothing)
{
    const std::string Untested = File(StartSource, "AMOS Basic v134");
    WriteBytes(Dir / "untested.amos", Untested);
    ExpectRuns({{"/d /l untested.amos",
                 "Input:  \"untested.amos\" (" + std::to_string(Untested.size()) + " bytes)\n"
                 "Header: \"AMOS Basic v134\"\n"
                 "The file has not been tested.\n"
                 "Data Length: " + std::to_string(StartSource.size()) + " bytes\n\n"
                     + Screen(NumberedStartLines),
                 std::nullopt, "untested.txt"}});
}

TEST_F(Driver, ListingEndsWhereTheInputSays)
{
    WriteBytes(Dir / "stop.amos", File(Line(Print + Decimal(1)) + Line(Print + Word(0x0BAD) + Decimal(2)) + Line(Word(Cls))));
    WriteBytes(Dir / "compiled.amos", File(Line(Print + Decimal(1)) + Line(Print + Extension(1, 0x0006) + Decimal(2)) + Line(Word(Cls))));
    ExpectRuns({
        {"stop.amos", "", Listing({"Print 1", "Print <Unknown Token 0BAD>2", "Cls"}), "stop.txt"},
        // Break on error ends the listing at the first unknown token; the
        // second line record starts at file offset 32, position 33.
        {"/b stop.amos", "Print <Unknown Token 0BAD>\nError at file position $00000021\n",
         Listing({"Print 1", "Print <Unknown Token 0BAD>2"}), "stop.txt"},
        {"compiled.amos", "<Compiled code>\n", Listing({"Print 1", "Print"}), "compiled.txt"},
    });
}

TEST_F(Driver, RejectedInputsWriteNothing)
{
    WriteBytes(Dir / "bad.amos", File(StartSource, "amos Basic V134"));
    fs::create_directory(Dir / "folder.amos");
    ExpectRuns({
        {"bad.amos", InvalidHeader, std::nullopt, "bad.txt"},
        {"/v missing.amos", "Input:  \"missing.amos\" (0 bytes)\nHeader: \"\"\n" + InvalidHeader, std::nullopt, "missing.txt"},
        {"folder.amos", InvalidHeader, std::nullopt, "folder.txt"},
        // Only switches: the input name is empty.
        {"/l", InvalidHeader, std::nullopt, ".txt"},
    });
}

// Code 0x0BAD is in no built-in table; Next (0x0246) is, but not in table.bin,
// whose base lies 0x100 bytes into the file: "resume next" at 0x1E1.
const std::string TableSource = Line(Word(0x0BAD)) + Line(Word(0x0246) + Name(0x0006, "i")) + Line(Print + Decimal(1));
const TLines TableLines = {"Beep", "<Unknown Token 0246>I", "Print 1"};
const TLines BuiltInLines = {"<Unknown Token 0BAD>", "Next I", "Print 1"};

TEST_F(Driver, TokenTableSwitchNamesTheTable)
{
    const std::string FromTable = "Cls\r\nFor I=1 To 10\r\nZap\r\nCls\r\n";
    const std::string Loaded = "Loaded token table from amos.lib, offset: 0x00000320\n";
    const std::string NoTable = "Error: Unable to find token table from plain.bin\n";
    const std::string Table = File(TableSource);
    WriteBytes(Dir / "table.amos", Table);
    WriteBytes(Dir / "table.bin", TokenTable(0x1E1, {{0x0BAD, StoredName("beep")}, {0x0476, StoredName("print")}}));
    WriteBytes(Dir / "near.bin", "Resume Next is not a table");
    const std::string Absolute = (Dir / "table.bin").string();
    const std::vector<TRunCase> Cases = {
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
        {"/t=table.bin table.amos", "", Listing(TableLines), "table.txt"},
        {"/t table.bin table.amos", "", Listing(TableLines), "table.txt"},
        // An absolute path after "/t=" stays a switch value.
        {"-t=" + Absolute + " table.amos", "", Listing(TableLines), "table.txt"},
        {"/t=" + Absolute + " /s table.amos", "", Listing(TableLines), "table.txt"},
        {"/v /t=" + Absolute + " table.amos",
         "Loaded token table from " + Absolute + ", offset: 0x00000101\n" + VerboseHeader("table.amos", Table) + Screen(TableLines),
         Listing(TableLines), "table.txt"},
        {"/t=table.bin /d table.amos", VerboseHeader("table.amos", Table) + Screen(TableLines), std::nullopt, "table.txt"},
        // A file without a table, a missing one, or /T in upper case leave the built-in keywords.
        {"/t=near.bin table.amos", "Error: Unable to find token table from near.bin\n", Listing(BuiltInLines), "table.txt"},
        {"/t=missing.bin table.amos", "", Listing(BuiltInLines), "table.txt"},
        {"/T=table.bin table.amos", "", Listing(BuiltInLines), "table.txt"},
    };
    ExpectRuns(Cases);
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

#ifndef _WIN32
// Names are case-sensitive and come in byte order; folders and other names are left out.
TEST_F(Driver, WildcardConvertsEveryMatchingFileInByteOrder)
{
    fs::remove(Dir / "game.amos");
    for (const char* Name : {"b.amos", "a.amos", "B.amos", ".hidden.amos", "c.txt"})
        WriteBytes(Dir / Name, Announcing(Name));
    WriteBytes(Dir / "bad.amos", "AMOS");
    fs::create_directory(Dir / "x.amos");

    EXPECT_EQ(Run("*.amos"), "Processing: .hidden.amos\n"
                             "Processing: B.amos\n"
                             "Processing: a.amos\n"
                             "Processing: b.amos\n"
                             "Processing: bad.amos\n" + InvalidHeader);
    for (const char* Name : {".hidden", "B", "a", "b"})
        EXPECT_EQ(Written(std::string(Name) + ".txt"), Listing({"Print \"" + std::string(Name) + ".amos\""})) << Name;
    EXPECT_FALSE(Written("bad.txt"));
    EXPECT_FALSE(Written("x.txt"));
}
#endif

TEST_F(Driver, WildcardKeepsTheMasksFolderAndPrintsNothingForOneMatch)
{
    EXPECT_EQ(Run("g*.amos"), "");
    EXPECT_EQ(Written("game.txt"), GameListing);
    EXPECT_EQ(Run("/v z*.amos"), "");
    fs::create_directory(Dir / "sub");
    WriteBytes(Dir / "sub" / "a.amos", Announcing("a"));
    WriteBytes(Dir / "sub" / "b.amos", Announcing("b"));
    // A backslash is a folder separator like "/".
    for (const char* Mask : {"sub/*.amos", "sub/?.amos", "sub\\?.amos"}) {
        const std::string Folder(Mask, 4);
        EXPECT_EQ(Run(Mask), "Processing: " + Folder + "a.amos\nProcessing: " + Folder + "b.amos\n") << Mask;
        EXPECT_EQ(Written("sub/a.txt"), Listing({"Print \"a\""})) << Mask;
        EXPECT_EQ(Written("sub/b.txt"), Listing({"Print \"b\""})) << Mask;
        fs::remove(Dir / "sub/a.txt");
        fs::remove(Dir / "sub/b.txt");
    }
    EXPECT_EQ(Run("sub/a*.amos"), "");
    EXPECT_EQ(Written("sub/a.txt"), Listing({"Print \"a\""}));
    EXPECT_EQ(Run("none*.amos"), "");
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
}

// Where the listing goes: the input's folder and name, its extension replaced.
TEST_F(Driver, ListingLiesBesideTheInput)
{
    const struct {
        const char* File;     // the input file as it lies in the folder
        const char* Argument; // the name the user types
        const char* Listing;  // where the listing must appear
    } Cases[] = {
        // A backslash is a folder separator like "/"; a dot in a folder's name is no extension.
        {"dir.old/game", "dir.old/game", "dir.old/game.txt"},
        {"dir.old/game", "dir.old\\game", "dir.old/game.txt"},
        {"a/b/c.amos", "a\\b/c.amos", "a/b/c.txt"},
#ifndef _WIN32
        // The colon is an ordinary character here, not the end of a drive prefix.
        {"x:game.amos", "x:game.amos", "x:game.txt"},
        {"game.v1:2", "game.v1:2", "game.txt"},
#endif
    };
    for (const auto& Case : Cases) {
        fs::create_directories((Dir / Case.File).parent_path());
        WriteBytes(Dir / Case.File, Game);
        fs::remove(Dir / Case.Listing);
        std::string Screen = GameScreen;
        EXPECT_EQ(Run(std::string("/v ") + Case.Argument), Screen.replace(Screen.find("game.amos"), 9, Case.Argument)) << Case.Argument;
        EXPECT_EQ(Written(Case.Listing), GameListing) << Case.Argument;
    }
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
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"amos.lib", "game.amos", "game.txt", "notes.txt", "other.lib", "plain.bin"}));
#ifndef _WIN32
    // Symbolic links need privileges on Windows.
    fs::remove(Dir / "game.txt");
    fs::create_symlink("game.amos", Dir / "game.txt");
    EXPECT_EQ(Run("game.amos"), Skipped);
    EXPECT_EQ(ReadBytes(Dir / "game.amos"), Game);
#endif
}

TEST_F(Driver, OwnInputIsSkippedAndTheRunGoesOn)
{
    fs::create_directory(Dir / "own");
    WriteBytes(Dir / "own" / "game.txt", Game);
    WriteBytes(Dir / "own" / "go.amos", Game);
    EXPECT_EQ(Run("own/g*.*"), "Processing: own/game.txt\n"
                               "Error: listing would overwrite the input file, skipped.\n"
                               "Processing: own/go.amos\n");
    EXPECT_EQ(Written("own/game.txt"), Game);
    EXPECT_EQ(Written("own/go.txt"), GameListing);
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
    EXPECT_EQ(FailedErr.str().rfind("lystrel: cannot write \"a.txt\": ", 0), 0u) << FailedErr.str();
    EXPECT_EQ(FailedErr.str().back(), '\n');

    std::ostringstream RefusingOut, RefusingErr;
    RefusingOut.setstate(std::ios::badbit);
    EXPECT_EQ(RunAndReport("Lystrel.exe", RefusingOut, RefusingErr), 1);
    EXPECT_EQ(RefusingErr.str(), "lystrel: cannot write standard output\n");
}

// Bytes from 0x80 up in a string and a comment, as Amiga programs hold them,
// and what /u makes of them: each byte the UTF-8 of its ISO-8859-1 character.
const std::string Latin = File(Line(Print + Text(0x0026, "\x80\xE9\xFF")) + Line(Text(0x0652, "caf\xE9 \xFF")));
const TLines LatinLines = {"Print \"\x80\xE9\xFF\"", "'caf\xE9 \xFF"};
const TLines Utf8Lines = {"Print \"\xC2\x80\xC3\xA9\xC3\xBF\"", "'caf\xC3\xA9 \xC3\xBF"};

TEST_F(Driver, Utf8ChangesTheListingAndNotTheMessages)
{
    WriteBytes(Dir / "latin.amos", Latin);
    std::vector<TRunCase> Cases = {
        {"latin.amos", "", Listing(LatinLines), "latin.txt"},
        {"/u latin.amos", "", Listing(Utf8Lines), "latin.txt"},
        {"/U /l latin.amos", "", Listing({"00001  " + Utf8Lines[0], "00002  " + Utf8Lines[1]}), "latin.txt"},
        {"/d /u latin.amos", VerboseHeader("latin.amos", Latin) + Screen(Utf8Lines), std::nullopt, "latin.txt"},
        {"/v /u latin.amos", VerboseHeader("latin.amos", Latin) + Screen(Utf8Lines), Listing(Utf8Lines), "latin.txt"},
    };
#ifndef _WIN32
    // A name is a message's, and keeps its bytes.
    WriteBytes(Dir / "caf\xE9.amos", Latin);
    Cases.push_back({"/v /u caf\xE9.amos", VerboseHeader("caf\xE9.amos", Latin) + Screen(Utf8Lines), Listing(Utf8Lines), "caf\xE9.txt"});
#endif
    ExpectRuns(Cases);
}

TEST_F(Driver, ListingOnlyGoesToOutAndTheMessagesToErr)
{
    const std::size_t ListingStart = GameScreen.find("Cls\n");
    const std::string GameReport = GameScreen.substr(0, ListingStart), GameLines = GameScreen.substr(ListingStart);
    WriteBytes(Dir / "start.amos", Start);
    WriteBytes(Dir / "latin.amos", Latin);
    WriteBytes(Dir / "own.txt", Game);
    WriteBytes(Dir / "m1.amos", "not an AMOS file");
    WriteBytes(Dir / "m2.amos", Announcing("m2"));
    WriteBytes(Dir / "m3.amos", Announcing("m3"));
    bool IsFolder = false;
    const std::string Missing = SystemReason(InputProblem("missing.amos", IsFolder));
    const struct {
        std::string Arguments;
        std::string Listing;
        std::string Messages;
        int Status = 0;
    } Cases[] = {
        {"/o game.amos", GameLines, ""},
        {"/O /d game.amos", GameLines, ""},
        {"-o /v game.amos", GameLines, GameReport},
        {"/o /v /t=amos.lib game.amos", "Cls\nFor I=1 To 10\nZap\nCls\n",
         "Loaded token table from amos.lib, offset: 0x00000320\n" + GameReport},
        // A token table that cannot be used refuses the whole line.
        {"/o /t=plain.bin game.amos", "", "lystrel: plain.bin: holds no AMOS token table\n", 2},
        {"/o /b /l game.amos", "00001  Cls\n00002  For I=1 To 10\n00003  <Unknown Token 0BAD>\n",
         "<Unknown Token 0BAD>\nError at file position $0000003B\n"},
        // The separator of /r is a line break of its own, so that line tools see the header start its line.
        {"/o /r /l start.amos", Screen({"", "00001  START: Print 1", "", "00002  Procedure P", "00003    Print \"a(b)\"", "00004  End Proc"}), ""},
        {"/o /u latin.amos", Screen(Utf8Lines), ""},
        {"/o latin.amos", Screen(LatinLines), ""},
        // Nothing is written, so an input named like its listing is only shown.
        {"/o own.txt", GameLines, ""},
        // A name that cannot be read is told as the system tells it, in place of the header report.
        {"/o missing.amos", "", "lystrel: missing.amos: " + Missing + "\n", 1},
        {"/o /v missing.amos", "", "lystrel: missing.amos: " + Missing + "\n", 1},
        {"/o /l", "", "lystrel: no input name given; lystrel --help lists the switches\n", 1},
        // Of a mask's matches, each listing read follows a head naming its input.
        {"/o g*.amos", GameLines, ""},
        {"/o none*.amos", "", "lystrel: no file matches none*.amos\n", 1},
        {"/o m?.amos", "==> m2.amos <==\nPrint \"m2\"\n\n==> m3.amos <==\nPrint \"m3\"\n",
         "lystrel: m1.amos: not an AMOS program\n", 1},
        {"/o /l ?3.amos", "00001  Print \"m3\"\n", ""},
    };
    const std::map<std::string, std::string> Before = Contents();
    for (const auto& Case : Cases) {
        std::ostringstream Out, Err;
        EXPECT_EQ(RunLystrel("Lystrel.exe " + Case.Arguments, Out, Err), Case.Status) << Case.Arguments;
        EXPECT_EQ(Out.str(), Case.Listing) << Case.Arguments;
        EXPECT_EQ(Err.str(), Case.Messages) << Case.Arguments;
        EXPECT_EQ(Contents(), Before) << Case.Arguments;
    }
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
        {{"lystrel"}, "lystrel", {}},
    };
    for (const auto& Case : Cases) {
        std::vector<char*> ArgV;
        for (const char* Argument : Case.Arguments)
            ArgV.push_back(const_cast<char*>(Argument));
        const std::string CommandLine = ProcessCommandLine(static_cast<int>(ArgV.size()), ArgV.data());
        EXPECT_EQ(CommandLine, Case.CommandLine);
        std::vector<std::string> Entries;
        // Nothing after the program's name asks for the usage text.
        EXPECT_EQ(ParseCommandLine(CommandLine, Entries), !Case.Entries.empty()) << CommandLine;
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
