// The built program run as a user runs it: real files in a temporary folder,
// real arguments, and the exact bytes of what it prints and writes.
#include "AmosFixture.h"
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <set>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

const std::string Print = Word(0x0476);

// Four lines that every listing switch changes: a label, a procedure header,
// an indented string with " (" in it, and a keyword.
const std::string GameSource = Line(Name(0x000C, "start") + Print + Decimal(1))
    + Line(Procedure() + Name(0x0006, "p"))
    + Line(Print + Text(0x0026, "a (b)"), 3)
    + Line(Word(0x0390));
const std::string GameFile = File(GameSource);

using TLines = std::vector<std::string>;

// The listing file's bytes: every line followed by CR LF.
std::string Listing(const TLines& Lines)
{
    std::string Bytes;
    for (const std::string& Line : Lines)
        Bytes += Line + "\r\n";
    return Bytes;
}

const TLines GameLines = {"START: Print 1", "Procedure P", "  Print \"a (b)\"", "End Proc"};
const TLines NumberedGameLines = {"00001  START: Print 1", "00002  Procedure P", "00003    Print \"a (b)\"", "00004  End Proc"};
const std::string GameListing = Listing(GameLines);

// What ReadFile shows under /v for a file made by Amos::File, up to the screen listing.
std::string VerboseHeader(const std::string& Name, const std::string& File)
{
    return "Input:  \"" + Name + "\" (" + std::to_string(File.size()) + " bytes)\n" + "Header: \"" + File.substr(0, 16) + "\"\n"
        + "The file has been tested.\n" + "Data Length: " + std::to_string(File.size() - 20) + " bytes\n\n";
}

// The screen form of a listing: the same lines, each ending in "\n".
std::string Screen(const TLines& Lines)
{
    std::string Text;
    for (const std::string& Line : Lines)
        Text += Line + "\n";
    return Text;
}

class EndToEnd : public ::testing::Test {
protected:
    TRunResult Run(const std::vector<std::string>& Arguments) { return RunProgram(Arguments, Dir.Path); }
    void Write(const std::string& Name, const std::string& Bytes) { WriteBytes(Dir / Name, Bytes); }
    std::string Read(const std::string& Name) { return ReadBytes(Dir / Name); }
    bool Exists(const std::string& Name) { return fs::exists(fs::symlink_status(Dir / Name)); }

    // Every name in the folder, so that a stray listing or temporary file shows.
    std::set<std::string> Names()
    {
        std::set<std::string> Result;
        for (const fs::directory_entry& Entry : fs::directory_iterator(Dir.Path))
            Result.insert(Entry.path().filename().string());
        return Result;
    }

    TTempDir Dir;
};

void ExpectClean(const TRunResult& Result, const std::string& Stdout)
{
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Result.Stdout, Stdout);
    EXPECT_EQ(Result.Stderr, "");
}

TEST_F(EndToEnd, NoArgumentsPrintsTheUsageText)
{
    ExpectClean(Run({}), UsageText);
    EXPECT_EQ(Names(), std::set<std::string>{});
}

struct TListingCase {
    const char* Name;
    std::vector<std::string> Switches;
    std::string Listing;
};

void PrintTo(const TListingCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ListingSwitches : public EndToEnd, public ::testing::WithParamInterface<TListingCase> {};

TEST_P(ListingSwitches, WriteTheListingAndPrintNothing)
{
    Write("game.amos", GameFile);
    std::vector<std::string> Arguments = GetParam().Switches;
    Arguments.push_back("game.amos");
    ExpectClean(Run(Arguments), "");
    EXPECT_EQ(Read("game.txt"), GetParam().Listing);
    EXPECT_EQ(Names(), (std::set<std::string>{"game.amos", "game.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, ListingSwitches,
    ::testing::Values(
        TListingCase{"Plain", {}, GameListing},
        TListingCase{"LineNumbers", {"/l"}, Listing(NumberedGameLines)},
        // A carriage return before labels and procedure headers; the tidying reaches into strings.
        TListingCase{"Reformat", {"-r"}, Listing({"\rSTART: Print 1", "\rProcedure P", "  Print \"a(b)\"", "End Proc"})},
        TListingCase{"UpperCaseSwitches", {"/L", "/R"}, Listing({"00001  \rSTART: Print 1", "00002  \rProcedure P", "00003    Print \"a(b)\"", "00004  End Proc"})},
        // Without a dictionary keywords show as markers; the file still converts.
        TListingCase{"SkipKeywordTable", {"/s"}, Listing({"START: <Unknown Token 0476>1", "Procedure P", "  <Unknown Token 0476>\"a (b)\"", "<Unknown Token 0390>"})}),
    [](const ::testing::TestParamInfo<TListingCase>& Info) { return std::string(Info.param.Name); });

TEST_F(EndToEnd, VerboseReportsTheFileShowsTheListingAndWritesIt)
{
    Write("game.amos", GameFile);
    ExpectClean(Run({"/v", "game.amos"}), VerboseHeader("game.amos", GameFile) + Screen(GameLines));
    EXPECT_EQ(Read("game.txt"), GameListing);
}

TEST_F(EndToEnd, ScreenOnlyShowsTheListingAndWritesNothing)
{
    const std::string Untested = File(GameSource, "AMOS Basic v134");
    Write("game.amos", Untested);
    Write("other.txt", "keep");
    ExpectClean(Run({"/d", "/l", "game.amos"}), "Input:  \"game.amos\" (" + std::to_string(Untested.size()) + " bytes)\n"
                        "Header: \"AMOS Basic v134\"\n"
                        "The file has not been tested.\n"
                        "Data Length: " + std::to_string(GameSource.size()) + " bytes\n\n"
                        + Screen(NumberedGameLines));
    EXPECT_EQ(Names(), (std::set<std::string>{"game.amos", "other.txt"}));
    EXPECT_EQ(Read("other.txt"), "keep");
}

TEST_F(EndToEnd, BreakOnErrorEndsTheListingAtTheFirstUnknownToken)
{
    const std::string Source = Line(Print + Decimal(1)) + Line(Print + Word(0x0BAD) + Decimal(2)) + Line(Word(0x0BAE));
    Write("game.amos", File(Source));

    ExpectClean(Run({"game.amos"}), "");
    EXPECT_EQ(Read("game.txt"), Listing({"Print 1", "Print <Unknown Token 0BAD>2", "Cls"}));

    // The second line record starts at file offset 32, position 33.
    ExpectClean(Run({"/b", "game.amos"}), "Print <Unknown Token 0BAD>\nError at file position $00000021\n");
    EXPECT_EQ(Read("game.txt"), Listing({"Print 1", "Print <Unknown Token 0BAD>2"}));
}

TEST_F(EndToEnd, CompiledCodeEndsTheListing)
{
    Write("game.amos", File(Line(Print + Decimal(1)) + Line(Print + Extension(1, 0x0006) + Decimal(2)) + Line(Word(0x0BAE))));
    ExpectClean(Run({"game.amos"}), "<Compiled code>\n");
    EXPECT_EQ(Read("game.txt"), Listing({"Print 1", "Print"}));
}

TEST_F(EndToEnd, RejectedInputsWriteNothingAndEndWithStatusZero)
{
    Write("bad.amos", File(GameSource, "amos Basic V134"));
    ExpectClean(Run({"bad.amos"}), "Error: invalid header, aborting.\n");
    ExpectClean(Run({"/v", "missing.amos"}), "Input:  \"missing.amos\" (0 bytes)\nHeader: \"\"\nError: invalid header, aborting.\n");
    fs::create_directory(Dir / "folder.amos");
    ExpectClean(Run({"folder.amos"}), "Error: invalid header, aborting.\n");
    // Only switches: the input name is empty.
    ExpectClean(Run({"/l"}), "Error: invalid header, aborting.\n");
    EXPECT_EQ(Names(), (std::set<std::string>{"bad.amos", "folder.amos"}));
}

// A file whose listing names it, so that a mix-up of inputs shows.
std::string Announcing(const std::string& Name)
{
    return File(Line(Print + Text(0x0026, Name)));
}

TEST_F(EndToEnd, WildcardKeepsTheMasksFolderAndPrintsNothingForOneMatch)
{
    fs::create_directory(Dir / "sub");
    Write("sub/a.amos", Announcing("a"));
    Write("sub/b.amos", Announcing("b"));
    for (const char* Mask : {"sub/?.amos", "sub\\?.amos"}) {
        SCOPED_TRACE(Mask);
        const std::string Folder(Mask, 4);
        ExpectClean(Run({Mask}), "Processing: " + Folder + "a.amos\nProcessing: " + Folder + "b.amos\n");
        EXPECT_EQ(Read("sub/a.txt"), Listing({"Print \"a\""}));
        EXPECT_EQ(Read("sub/b.txt"), Listing({"Print \"b\""}));
        fs::remove(Dir / "sub/a.txt");
        fs::remove(Dir / "sub/b.txt");
    }
    ExpectClean(Run({"sub/a*.amos"}), "");
    EXPECT_EQ(Read("sub/a.txt"), Listing({"Print \"a\""}));
    ExpectClean(Run({"none*.amos"}), "");
}

// Code 0x0BAD is in no built-in table; Next (0x0246) is, but not in this file.
const std::string TableSource = Line(Word(0x0BAD)) + Line(Word(0x0246) + Name(0x0006, "i")) + Line(Print + Decimal(1));
const TLines TableLines = {"Beep", "<Unknown Token 0246>I", "Print 1"};

// The table base lies 0x100 bytes into the file: "resume next" at 0x1E1.
std::string TableFile()
{
    return TokenTable(0x1E1, {{0x0BAD, StoredName("beep")}, {0x0476, StoredName("print")}});
}

TEST_F(EndToEnd, TokenTableFileReplacesTheBuiltInKeywords)
{
    Write("game.amos", File(TableSource));
    Write("table.bin", TableFile());
    const std::string Absolute = (Dir / "table.bin").string();
    // An absolute path after "/t=" stays a switch value.
    for (const std::vector<std::string>& Switches :
         {std::vector<std::string>{"/t=table.bin"}, {"/t", "table.bin"}, {"-t=" + Absolute}, {"/t=" + Absolute, "/s"}}) {
        SCOPED_TRACE(Switches.front());
        std::vector<std::string> Arguments = Switches;
        Arguments.push_back("game.amos");
        ExpectClean(Run(Arguments), "");
        EXPECT_EQ(Read("game.txt"), Listing(TableLines));
    }
    ExpectClean(Run({"/v", "/t=" + Absolute, "game.amos"}),
                "Loaded token table from " + Absolute + ", offset: 0x00000101\n"
                    + VerboseHeader("game.amos", File(TableSource)) + Screen(TableLines));
    // /d turns Verbose on only per input file, after the table is loaded.
    ExpectClean(Run({"/t=table.bin", "/d", "game.amos"}), VerboseHeader("game.amos", File(TableSource)) + Screen(TableLines));
}

TEST_F(EndToEnd, FileWithoutTokenTableLeavesTheBuiltInKeywords)
{
    Write("game.amos", File(TableSource));
    Write("plain.bin", "Resume Next is not a table");
    ExpectClean(Run({"/t=plain.bin", "game.amos"}), "Error: Unable to find token table from plain.bin\n");
    EXPECT_EQ(Read("game.txt"), Listing({"<Unknown Token 0BAD>", "Next I", "Print 1"}));
    // A missing table file, or /T in upper case, is passed over in silence.
    ExpectClean(Run({"/t=missing.bin", "game.amos"}), "");
    ExpectClean(Run({"/T=table.bin", "game.amos"}), "");
    EXPECT_EQ(Read("game.txt"), Listing({"<Unknown Token 0BAD>", "Next I", "Print 1"}));
}

// Where the listing goes: the input's folder and name, its extension replaced.
struct TNameCase {
    const char* File;     // the input file as it lies in the folder
    const char* Argument; // the name the user types
    const char* Listing;  // where the listing must appear
};

void PrintTo(const TNameCase& Case, std::ostream* Out) { *Out << Case.Argument; }

class ListingName : public EndToEnd, public ::testing::WithParamInterface<TNameCase> {};

TEST_P(ListingName, LiesBesideTheInput)
{
    const fs::path File = Dir / GetParam().File;
    fs::create_directories(File.parent_path());
    WriteBytes(File, GameFile);
    ExpectClean(Run({"/v", GetParam().Argument}), VerboseHeader(GetParam().Argument, GameFile) + Screen(GameLines));
    EXPECT_EQ(Read(GetParam().Listing), GameListing);
}

// A blank stays inside the name; a backslash is a folder separator like "/";
// a dot in a folder's name is no extension.
INSTANTIATE_TEST_SUITE_P(
    EndToEnd, ListingName,
    ::testing::Values(TNameCase{"my game.amos", "my game.amos", "my game.txt"},
                      TNameCase{"sub dir/game.amos", "sub dir\\game.amos", "sub dir/game.txt"},
                      TNameCase{"dir.old/game", "dir.old/game", "dir.old/game.txt"},
                      TNameCase{"dir.old/game", "dir.old\\game", "dir.old/game.txt"},
                      TNameCase{"a/b/c.amos", "a\\b/c.amos", "a/b/c.txt"}));

// The listing would be the input itself: by name, or by a hard link.
struct TOwnInputCase {
    const char* Name;
    const char* Input;
    void (*Prepare)(const fs::path& Dir);
};

void PrintTo(const TOwnInputCase& Case, std::ostream* Out) { *Out << Case.Name; }

class OwnInput : public EndToEnd, public ::testing::WithParamInterface<TOwnInputCase> {};

TEST_P(OwnInput, IsNeverOverwritten)
{
    Write("game.amos", GameFile);
    GetParam().Prepare(Dir.Path);
    const std::string Input = GetParam().Input;
    ExpectClean(Run({Input}), "Error: listing would overwrite the input file, skipped.\n");
    EXPECT_EQ(Read(Input), GameFile);
    EXPECT_EQ(Names(), (std::set<std::string>{"game.amos", "game.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, OwnInput,
    ::testing::Values(
        TOwnInputCase{"SameName", "game.txt", [](const fs::path& Dir) { fs::rename(Dir / "game.amos", Dir / "game.txt"); WriteBytes(Dir / "game.amos", GameFile); }},
        TOwnInputCase{"HardLink", "game.amos", [](const fs::path& Dir) { fs::create_hard_link(Dir / "game.amos", Dir / "game.txt"); }}),
    [](const ::testing::TestParamInfo<TOwnInputCase>& Info) { return std::string(Info.param.Name); });

TEST_F(EndToEnd, OwnInputIsSkippedAndTheRunGoesOn)
{
    Write("game.txt", GameFile);
    Write("go.amos", GameFile);
    ExpectClean(Run({"g*.*"}), "Processing: game.txt\n"
                             "Error: listing would overwrite the input file, skipped.\n"
                             "Processing: go.amos\n");
    EXPECT_EQ(Read("game.txt"), GameFile);
    EXPECT_EQ(Read("go.txt"), GameListing);
}

// examples/hello.amos is made here, from the file format: run this suite once
// with LYSTREL_WRITE_EXAMPLE=1 set to write it anew.
std::string HelloProgram()
{
    const std::string Equals = Word(0xFFA2), Open = Word(0x0084), Close = Word(0x008C);
    const std::string I = Name(0x0006, "i"), N = Name(0x0006, "n"), Pi = Name(0x0006, "pi", 1);
    return File(Line(Text(0x0652, " Lystrel's own example: a procedure, a loop, a string, a float"))
                + Line(Procedure() + Name(0x0006, "greet") + Open + N + Close)
                + Line(WithData(0x023C, 2) + I + Equals + Decimal(1) + Word(0x0094) + N, 3)
                + Line(Print + Text(0x0026, "Hello, world!"), 5)
                + Line(Word(0x0246) + I, 3)
                + Line(Word(0x0390))
                + Line(Pi + Equals + Float({0xC9, 0x0F, 0xDB, 0x42}))
                + Line(Name(0x0012, "greet") + Open + Decimal(3) + Close)
                + Line(Print + Pi + Word(0xFFE2) + Decimal(2))
                + Line(Text(0x064A, "done")));
}

TEST(ExampleProgram, IsTheOneItsBuilderMakes)
{
    const fs::path Example = LYSTREL_EXAMPLE;
    if (std::getenv("LYSTREL_WRITE_EXAMPLE") != nullptr)
        WriteBytes(Example, HelloProgram());
    EXPECT_EQ(ReadBytes(Example), HelloProgram()) << "run with LYSTREL_WRITE_EXAMPLE=1 to write " << Example;
}

// The README's command, run from the project's folder.
TEST(ExampleProgram, ListsOnTheScreenOnly)
{
    const fs::path Example = LYSTREL_EXAMPLE;
    const fs::path Project = Example.parent_path().parent_path();
    ExpectClean(RunProgram({"/d", "examples/hello.amos"}, Project),
                VerboseHeader("examples/hello.amos", HelloProgram())
                    + Screen({"'Lystrel's own example: a procedure, a loop, a string, a float",
                              "Procedure GREET[N]",
                              "  For I=1 To N",
                              "    Print \"Hello, world!\"",
                              "  Next I",
                              "End Proc",
                              "PI#=3.14",
                              "GREET[3]",
                              "Print PI#*2",
                              "Rem done"}));
    EXPECT_FALSE(fs::exists(Project / "examples/hello.txt"));
}

// What holds on Linux alone: case-sensitive names in byte order, absolute
// paths that begin with "/", symbolic links, FIFOs and the system's reasons.
#ifndef _WIN32

TEST_F(EndToEnd, WildcardConvertsEveryMatchingFileInByteOrder)
{
    for (const char* Name : {"b.amos", "a.amos", "B.amos", ".hidden.amos", "c.txt"})
        Write(Name, Announcing(Name));
    Write("bad.amos", "AMOS");
    fs::create_directory(Dir / "x.amos");

    ExpectClean(Run({"*.amos"}), "Processing: .hidden.amos\n"
                                 "Processing: B.amos\n"
                                 "Processing: a.amos\n"
                                 "Processing: b.amos\n"
                                 "Processing: bad.amos\n"
                                 "Error: invalid header, aborting.\n");
    for (const char* Name : {".hidden", "B", "a", "b"})
        EXPECT_EQ(Read(std::string(Name) + ".txt"), Listing({"Print \"" + std::string(Name) + ".amos\""})) << Name;
    EXPECT_FALSE(Exists("bad.txt"));
    EXPECT_FALSE(Exists("x.txt"));
}

// The colon is an ordinary character on Linux, not the end of a drive prefix.
INSTANTIATE_TEST_SUITE_P(Linux, ListingName,
                         ::testing::Values(TNameCase{"x:game.amos", "x:game.amos", "x:game.txt"},
                                           TNameCase{"game.v1:2", "game.v1:2", "game.txt"}));

TEST_F(EndToEnd, AbsolutePathIsAnInputName)
{
    fs::create_directory(Dir / "elsewhere");
    Write("game.amos", GameFile);
    Write("other.amos", GameFile);
    const std::string Folder = Dir.Path.string() + "/";
    ExpectClean(RunProgram({"/l", Folder + "game.amos"}, Dir / "elsewhere"), "");
    EXPECT_EQ(Read("game.txt"), Listing(NumberedGameLines));
    // Only the last word can be the input name, absolute or not.
    ExpectClean(RunProgram({Folder + "o*.amos", "/l"}, Dir / "elsewhere"), "Error: invalid header, aborting.\n");
    ExpectClean(RunProgram({"/l", Folder + "o*.amos"}, Dir / "elsewhere"), "");
    EXPECT_EQ(Read("other.txt"), Read("game.txt"));
    EXPECT_TRUE(fs::is_empty(Dir / "elsewhere"));
}

INSTANTIATE_TEST_SUITE_P(
    Linux, OwnInput,
    ::testing::Values(
        TOwnInputCase{"SymbolicLink", "game.amos", [](const fs::path& Dir) { fs::create_symlink("game.amos", Dir / "game.txt"); }}),
    [](const ::testing::TestParamInfo<TOwnInputCase>& Info) { return std::string(Info.param.Name); });

TEST_F(EndToEnd, UnwritableListingEndsTheRunWithStatusOne)
{
    Write("a.amos", GameFile);
    Write("b.amos", GameFile);
    // A directory in the listing's place defeats even root.
    fs::create_directory(Dir / "a.txt");
    TRunResult Result = Run({"*.amos"});
    EXPECT_EQ(Result.ExitStatus, 1);
    EXPECT_EQ(Result.Stdout, "Processing: a.amos\n");
    EXPECT_EQ(Result.Stderr, "Lystrel: cannot write \"a.txt\": Is a directory\n");
    // b.amos is never reached, and no half-written file is left behind.
    EXPECT_EQ(Names(), (std::set<std::string>{"a.amos", "a.txt", "b.amos"}));
    EXPECT_TRUE(fs::is_empty(Dir / "a.txt"));
}

TEST_F(EndToEnd, UnwritableScreenEndsTheRunWithStatusOne)
{
    // A screen listing lost on a full device must not pass as success.
    Write("game.amos", GameFile);
    const std::string Command = "cd \"" + Dir.Path.string() + "\" && \"" LYSTREL_EXE "\" /d game.amos >/dev/full 2>err.txt";
    const int Status = std::system(Command.c_str());
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 1);
    EXPECT_EQ(Read("err.txt"), "Lystrel: cannot write standard output\n");
}

TEST_F(EndToEnd, FifoIsNeverOpened)
{
    // Opening a FIFO that no one writes to would block the run for ever.
    ASSERT_EQ(::mkfifo((Dir / "pipe.amos").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((Dir / "table.bin").c_str(), 0644), 0);
    ExpectClean(Run({"pipe.amos"}), "Error: invalid header, aborting.\n");
    Write("game.amos", GameFile);
    ExpectClean(Run({"/t=table.bin", "*.amos"}), "");
    EXPECT_EQ(Read("game.txt"), GameListing);
    EXPECT_EQ(Names(), (std::set<std::string>{"game.amos", "game.txt", "pipe.amos", "table.bin"}));
}

#endif

} // namespace
