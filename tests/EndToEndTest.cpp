// The built program run as a user runs it: real files in a temporary folder,
// real arguments, and the exact bytes of what it prints and writes. What the
// driver decides is tested in-process (DriverTest); here is what needs a real
// process: the arguments as the system hands them over, the exit status, the
// working folder and standard error.
#include "AmosBytes.h"
#include "Platform.h"
#include "ProcessRunner.h"
#include "ProgramText.h"
#include "TempFolder.h"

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

// What the listing switches do to a file is the driver's tests' business;
// here one line is enough to show which file was converted and how.
const std::string GameFile = File(Line(Print + Decimal(1)));
const TLines GameLines = {"Print 1"};
const std::string GameListing = Listing(GameLines);

class EndToEnd : public ::testing::Test {
protected:
    TRunResult Run(const std::vector<std::string>& Arguments) { return RunProgram(Arguments, Dir.Path); }
    void Write(const std::string& Name, const std::string& Bytes) { WriteBytes(Dir / Name, Bytes); }
    std::string Read(const std::string& Name) { return ReadBytes(Dir / Name); }

    TTempDir Dir;
};

void ExpectClean(const TRunResult& Result, const std::string& Stdout)
{
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Result.Stdout, Stdout);
    EXPECT_EQ(Result.Stderr, "");
}

// Where the listing goes when the name holds a blank: the input's folder and
// name, its extension replaced.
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

// A blank inside a name the user typed stays inside the name the program is given.
INSTANTIATE_TEST_SUITE_P(
    EndToEnd, ListingName,
    ::testing::Values(TNameCase{"my game.amos", "my game.amos", "my game.txt"},
                      TNameCase{"sub dir/game.amos", "sub dir\\game.amos", "sub dir/game.txt"}));

// /o as a filter sees it: the listing alone on standard output, the
// messages on standard error, a failed input in the exit status, no file.
TEST_F(EndToEnd, ListingOnlyIsAFilter)
{
    Write("game.amos", GameFile);
    Write("other.amos", File(Line(Print + Decimal(2))));
    bool IsFolder = false;
    const std::string Missing = SystemReason(InputProblem("missing.amos", IsFolder));
    const struct {
        std::vector<std::string> Arguments;
        int Status;
        std::string Stdout, Stderr;
    } Cases[] = {
        {{"/o", "game.amos"}, 0, Screen(GameLines), ""},
        {{"/o", "/l", "/v", "game.amos"}, 0, "00001  Print 1\n", VerboseHeader("game.amos", GameFile)},
        {{"/o", "missing.amos"}, 1, "", "lystrel: missing.amos: " + Missing + "\n"},
        {{"/o", "*.amos"}, 0, "==> game.amos <==\nPrint 1\n\n==> other.amos <==\nPrint 2\n", ""},
    };
    for (const auto& Case : Cases) {
        const TRunResult Result = Run(Case.Arguments);
        EXPECT_EQ(Result.ExitStatus, Case.Status) << Case.Arguments.back();
        EXPECT_EQ(Result.Stdout, Case.Stdout) << Case.Arguments.back();
        EXPECT_EQ(Result.Stderr, Case.Stderr) << Case.Arguments.back();
        EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "other.amos"}));
    }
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

// What holds on Linux alone: absolute paths that begin with "/", FIFOs, and
// the exit status and reasons of failed writes.
#ifndef _WIN32

TEST_F(EndToEnd, AbsolutePathIsAnInputName)
{
    fs::create_directory(Dir / "elsewhere");
    Write("game.amos", GameFile);
    Write("other.amos", GameFile);
    const std::string Folder = Dir.Path.string() + "/";
    ExpectClean(RunProgram({"/l", Folder + "game.amos"}, Dir / "elsewhere"), "");
    EXPECT_EQ(Read("game.txt"), Listing({"00001  Print 1"}));
    // Only the last word can be the input name, absolute or not.
    ExpectClean(RunProgram({Folder + "o*.amos", "/l"}, Dir / "elsewhere"), "Error: invalid header, aborting.\n");
    ExpectClean(RunProgram({"/l", Folder + "o*.amos"}, Dir / "elsewhere"), "");
    EXPECT_EQ(Read("other.txt"), Read("game.txt"));
    EXPECT_TRUE(fs::is_empty(Dir / "elsewhere"));
}

TEST_F(EndToEnd, UnwritableListingEndsTheRunWithStatusOne)
{
    Write("a.amos", GameFile);
    Write("b.amos", GameFile);
    // A directory in the listing's place defeats even root.
    fs::create_directory(Dir / "a.txt");
    TRunResult Result = Run({"*.amos"});
    EXPECT_EQ(Result.ExitStatus, 1);
    EXPECT_EQ(Result.Stdout, "Processing: a.amos\n");
    EXPECT_EQ(Result.Stderr, "lystrel: cannot write \"a.txt\": Is a directory\n");
    // b.amos is never reached, and no half-written file is left behind.
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"a.amos", "a.txt", "b.amos"}));
    EXPECT_TRUE(fs::is_empty(Dir / "a.txt"));
}

TEST_F(EndToEnd, UnwritableScreenEndsTheRunWithStatusOne)
{
    // A screen listing lost on a full device must not pass as success, and
    // the message says why, as the system says it.
    Write("game.amos", GameFile);
    for (const char* Switch : {"/d", "/o"}) {
        const std::string Command =
            "cd \"" + Dir.Path.string() + "\" && \"" LYSTREL_EXE "\" " + Switch + " game.amos >/dev/full 2>err.txt";
        const int Status = std::system(Command.c_str());
        ASSERT_TRUE(WIFEXITED(Status));
        EXPECT_EQ(WEXITSTATUS(Status), 1) << Switch;
        EXPECT_EQ(Read("err.txt"), "lystrel: cannot write standard output: No space left on device\n") << Switch;
    }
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
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt", "pipe.amos", "table.bin"}));
}

#endif

} // namespace
