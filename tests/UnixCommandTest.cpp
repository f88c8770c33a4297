// Lystrel used as Unix users use a command: the names a shell's glob hands
// over, --help and --version, errors that are errors, masks in any case,
// folder trees, line tools after /r, programs cut short and names that begin
// with a dash. Each runs the built program in a temporary folder.
#include "AmosBytes.h"
#include "Platform.h"
#include "ProcessRunner.h"
#include "ProgramText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

const std::string Print = Word(0x0476);

// A one-line program that prints its number, so that a mix-up of inputs shows.
std::string Numbered(int Number)
{
    return File(Line(Print + Decimal(Number)));
}

std::string PrintLine(int Number)
{
    return "Print " + std::to_string(Number) + "\n";
}

// A label, a procedure and its body: what /r marks with its separator.
const std::string StartFile = File(Line(Name(0x000C, "start") + Print + Decimal(1)) + Line(Procedure() + Name(0x0006, "p"))
                                   + Line(Print + Text(0x0026, "a"), 3) + Line(Word(0x0390)));

class UnixCommand : public ::testing::Test {
protected:
    TRunResult Run(const std::vector<std::string>& Arguments)
    {
        TRunResult Result = RunProgram(Arguments, Dir.Path);
        Result.Stdout = WithoutCarriageReturns(Result.Stdout);
        Result.Stderr = WithoutCarriageReturns(Result.Stderr);
        return Result;
    }
    void Write(const std::string& Name, const std::string& Bytes)
    {
        fs::create_directories((Dir / Name).parent_path());
        WriteBytes(Dir / Name, Bytes);
    }
    std::string Read(const std::string& Name) { return ReadBytes(Dir / Name); }
    // The system's own words for a missing file, as the program reports it.
    static std::string Missing()
    {
        bool IsFolder = false;
        return SystemReason(InputProblem("surely-missing.amos", IsFolder));
    }

    TTempDir Dir;
};

struct TRunCase {
    std::vector<std::string> Arguments;
    int Status;
    std::string Stdout, Stderr;
};

std::string Words(const std::vector<std::string>& Arguments)
{
    std::string Text;
    for (const std::string& Argument : Arguments)
        Text += Argument + ' ';
    return Text;
}

// A shell expands "games/*.AMOS" before Lystrel sees it: /o and the other
// switches of Lystrel's own must leave every name a name.
TEST_F(UnixCommand, OwnSwitchesTakeEveryNameTheShellGives)
{
    Write("games/a.AMOS", Numbered(1));
    Write("games/b.AMOS", Numbered(2));
    const std::string Both = "==> games/a.AMOS <==\n" + PrintLine(1) + "\n==> games/b.AMOS <==\n" + PrintLine(2);
    const std::string Processing = "Processing: games/a.AMOS\nProcessing: games/b.AMOS\n";
    // The heads name the inputs: no "Processing:" line repeats them.
    const TRunCase Cases[] = {
        {{"/o", "games/a.AMOS", "games/b.AMOS"}, 0, Both, ""},
        {{"/o", "/u", "games/a.AMOS", "games/b.AMOS"}, 0, Both, ""},
        {{"/o", "/l", "games/a.AMOS", "games/b.AMOS"}, 0,
         "==> games/a.AMOS <==\n00001  Print 1\n\n==> games/b.AMOS <==\n00001  Print 2\n", ""},
        {{"-o", "--", "games/a.AMOS"}, 0, PrintLine(1), ""},
    };
    for (const TRunCase& Case : Cases) {
        const TRunResult Result = Run(Case.Arguments);
        EXPECT_EQ(Result.ExitStatus, Case.Status) << Words(Case.Arguments);
        EXPECT_EQ(Result.Stdout, Case.Stdout) << Words(Case.Arguments);
        EXPECT_EQ(Result.Stderr, Case.Stderr) << Words(Case.Arguments);
        EXPECT_EQ(Dir.Names("games"), (std::set<std::string>{"a.AMOS", "b.AMOS"})) << Words(Case.Arguments);
    }
    // Without /o, /u writes a listing for each name, and /l stays a switch.
    const TRunResult Written = Run({"/u", "/l", "games/a.AMOS", "games/b.AMOS"});
    EXPECT_EQ(Written.ExitStatus, 0);
    EXPECT_EQ(Written.Stdout, Processing);
    EXPECT_EQ(Read("games/a.txt"), Listing({"00001  Print 1"}));
    EXPECT_EQ(Read("games/b.txt"), Listing({"00001  Print 2"}));
}

TEST_F(UnixCommand, HelpAndVersionAnswerAlone)
{
    const TRunResult Help = Run({"--help"});
    EXPECT_EQ(Help.ExitStatus, 0);
    EXPECT_EQ(Help.Stderr, "");
    for (const char* Switch : {" /b ", " /d ", " /l ", " /r ", " /s ", " /t=", " /v ", " /o ", " /p", " /u ", " /x ", " /a ", " /g ", " -- ", " - "})
        EXPECT_NE(Help.Stdout.find(std::string("\n") + Switch), std::string::npos) << Switch << " in\n" << Help.Stdout;
    EXPECT_NE(Help.Stdout.find("Exit status"), std::string::npos);
    EXPECT_NE(Help.Stdout.find("lystrel /d /l examples/hello.amos"), std::string::npos);
    for (const char* Same : {"-h", "/?"})
        EXPECT_EQ(Run({Same}).Stdout, Help.Stdout) << Same;

    const TRunResult Version = Run({"--version"});
    EXPECT_EQ(Version.ExitStatus, 0);
    EXPECT_TRUE(std::regex_search(Version.Stdout, std::regex("^lystrel [0-9]+\\.[0-9]+\n.*MIT licence"))) << Version.Stdout;
    // Bare, the program keeps its banner; and nothing was written anywhere.
    EXPECT_EQ(Run({}).Stdout, UsageText);
    EXPECT_TRUE(fs::is_empty(Dir.Path));
}

// Under /o and /a, what cannot be converted is told as the system tells it,
// each name after the others, with status 1 at the end.
TEST_F(UnixCommand, ErrorsAreToldAndEndInStatusOne)
{
    Write("game.amos", Numbered(1));
    Write("folder/inside.amos", Numbered(2));
    Write("junk.amos", "no program");
    const TRunCase Cases[] = {
        {{"/o", "missing.amos", "game.amos"}, 1, "==> game.amos <==\n" + PrintLine(1),
         "lystrel: missing.amos: " + Missing() + "\n"},
        {{"/o", "folder"}, 1, "", "lystrel: folder: is a folder; /a converts the programs in a folder tree\n"},
        {{"/o", "junk.amos"}, 1, "", "lystrel: junk.amos: not an AMOS program\n"},
        {{"/o", "none*.amos", "game.amos"}, 1, PrintLine(1), "lystrel: no file matches none*.amos\n"},
        {{"/o"}, 1, "", "lystrel: no input name given; lystrel --help lists the switches\n"},
        {{"/a", "missing"}, 1, "0 converted, 1 failed\n", "lystrel: missing: " + Missing() + "\n"},
    };
    for (const TRunCase& Case : Cases) {
        const TRunResult Result = Run(Case.Arguments);
        EXPECT_EQ(Result.ExitStatus, Case.Status) << Words(Case.Arguments);
        EXPECT_EQ(Result.Stdout, Case.Stdout) << Words(Case.Arguments);
        EXPECT_EQ(Result.Stderr, Case.Stderr) << Words(Case.Arguments);
    }
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"folder", "game.amos", "junk.amos"}));
#ifndef _WIN32
    if (::geteuid() == 0)
        return; // root reads what its mode forbids
    fs::permissions(Dir / "game.amos", fs::perms::none);
    const TRunResult Unreadable = Run({"/o", "game.amos"});
    EXPECT_EQ(Unreadable.ExitStatus, 1);
    EXPECT_EQ(Unreadable.Stderr, "lystrel: game.amos: Permission denied\n");
#endif
}

// Under each of Lystrel's own switches, every input that cannot be converted
// is named with the reason, the others are still converted, and the status is 1.
TEST_F(UnixCommand, EveryOwnSwitchNamesEachInputItCannotConvert)
{
    Write("game.amos", Numbered(1));
    Write("folder/inside.amos", Numbered(2));
    Write("junk.amos", "no program");
    Write("empty.amos", "");
    const std::vector<std::string> Names = {"missing.amos", "folder", "junk.amos", "empty.amos", "game.amos"};
    const std::string Told = "lystrel: missing.amos: " + Missing()
        + "\nlystrel: folder: is a folder; /a converts the programs in a folder tree\n"
          "lystrel: junk.amos: not an AMOS program\nlystrel: empty.amos: not an AMOS program\n";
    for (const char* Switch : {"--", "/u", "/x", "/p", "/o"}) {
        std::vector<std::string> Arguments = {Switch};
        Arguments.insert(Arguments.end(), Names.begin(), Names.end());
        const TRunResult Result = Run(Arguments);
        EXPECT_EQ(Result.ExitStatus, 1) << Switch;
        EXPECT_EQ(Result.Stderr, Told) << Switch;
        EXPECT_EQ(Result.Stdout.find("Error"), std::string::npos) << Switch << ": " << Result.Stdout;
        if (std::string(Switch) == "/o") {
            EXPECT_NE(Result.Stdout.find("==> game.amos <==\n" + PrintLine(1)), std::string::npos) << Result.Stdout;
        } else {
            EXPECT_EQ(Read("game.txt"), Listing({"Print 1"})) << Switch;
            fs::remove(Dir / "game.txt");
        }
    }
    // Without them every message stays as it was, and so does the status.
    const TRunResult Former = Run({"junk.amos"});
    EXPECT_EQ(Former.ExitStatus, 0);
    EXPECT_EQ(Former.Stdout, "Error: invalid header, aborting.\n");
    EXPECT_EQ(Former.Stderr, "");
}

// With Lystrel's own switches a line it cannot use is refused whole, before
// anything is converted, with status 2.
TEST_F(UnixCommand, LineItCannotUseIsRefusedBeforeAnyConversion)
{
    Write("game.amos", Numbered(1));
    Write("junk.amos", "no program");
    const std::string Hint = " (lystrel --help lists them)\n";
    const TRunCase Cases[] = {
        {{"/o", "/z", "game.amos"}, 2, "", "lystrel: unknown switch /z" + Hint},
        {{"/o", "--verbose", "game.amos"}, 2, "", "lystrel: unknown switch --verbose" + Hint},
        {{"/u", "-bl", "game.amos"}, 2, "", "lystrel: unknown switch -bl" + Hint},
        {{"/u", "/t=none.exe", "game.amos"}, 2, "", "lystrel: none.exe: " + Missing() + "\n"},
        {{"/o", "/t", "junk.amos", "game.amos"}, 2, "", "lystrel: junk.amos: holds no AMOS token table\n"},
        // A mistyped --help is no damaged file.
        {{"--hlep"}, 2, "", "lystrel: unknown option --hlep" + Hint},
    };
    for (const TRunCase& Case : Cases) {
        const TRunResult Result = Run(Case.Arguments);
        EXPECT_EQ(Result.ExitStatus, Case.Status) << Words(Case.Arguments);
        EXPECT_EQ(Result.Stdout, Case.Stdout) << Words(Case.Arguments);
        EXPECT_EQ(Result.Stderr, Case.Stderr) << Words(Case.Arguments);
        EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "junk.amos"})) << Words(Case.Arguments);
    }
    // Without them a switch nobody knows is passed over, as it always was.
    EXPECT_EQ(Run({"/z", "game.amos"}).ExitStatus, 0);
    EXPECT_EQ(Read("game.txt"), Listing({"Print 1"}));
}

// "-" is standard input, which only /o can read: a listing file or a banks
// folder would have no name to be written beside.
TEST_F(UnixCommand, DashReadsStandardInputUnderListingOnly)
{
    Write("game.amos", Numbered(1));
    Write("junk.amos", "no program");
    const TRunCase Cases[] = {
        {{"/o", "-"}, 0, PrintLine(1), ""},
        {{"/o", "/u", "--", "-"}, 0, PrintLine(1), ""},
        {{"/o", "-", "game.amos"}, 0, "==> - <==\n" + PrintLine(1) + "\n==> game.amos <==\n" + PrintLine(1), ""},
        {{"/u", "-"}, 1, "", "lystrel: -: standard input is read only with /o and without /x, as no file can be named after it\n"},
        {{"/o", "/x", "-"}, 1, "", "lystrel: -: standard input is read only with /o and without /x, as no file can be named after it\n"},
    };
    for (const TRunCase& Case : Cases) {
        const TRunResult Result = RunProgram(Case.Arguments, Dir.Path, Dir / "game.amos");
        EXPECT_EQ(Result.ExitStatus, Case.Status) << Words(Case.Arguments);
        EXPECT_EQ(WithoutCarriageReturns(Result.Stdout), Case.Stdout) << Words(Case.Arguments);
        EXPECT_EQ(WithoutCarriageReturns(Result.Stderr), Case.Stderr) << Words(Case.Arguments);
        EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "junk.amos"})) << Words(Case.Arguments);
    }
    const TRunResult Junk = RunProgram({"/o", "-"}, Dir.Path, Dir / "junk.amos");
    EXPECT_EQ(Junk.ExitStatus, 1);
    EXPECT_EQ(WithoutCarriageReturns(Junk.Stderr), "lystrel: -: not an AMOS program\n");
#ifndef _WIN32
    // From a pipe, as a shell hands it over.
    const std::string Command = "cd '" + Dir.Path.string() + "' && cat game.amos | '" LYSTREL_EXE "' /o - >out.txt";
    EXPECT_EQ(std::system(Command.c_str()), 0);
    EXPECT_EQ(Read("out.txt"), PrintLine(1));
#endif
}

// The files carry the Amiga's names, whose case says nothing.
TEST_F(UnixCommand, MasksMatchWithoutRegardToCase)
{
    Write("games/GAME.AMOS", Numbered(1));
    Write("games/Other.Amos", Numbered(2));
    Write("games/notes.txt", "x");
    const TRunResult Shown = Run({"/o", "/u", "games/*.amos"});
    EXPECT_EQ(Shown.ExitStatus, 0);
    EXPECT_EQ(Shown.Stdout, "==> games/GAME.AMOS <==\n" + Screen({"Print 1"}) + "\n==> games/Other.Amos <==\n"
                                + Screen({"Print 2"}));
    const TRunResult Written = Run({"games/*.amos"});
    EXPECT_EQ(Written.Stdout, "Processing: games/GAME.AMOS\nProcessing: games/Other.Amos\n");
    EXPECT_EQ(Read("games/GAME.txt"), Listing({"Print 1"}));
    EXPECT_EQ(Read("games/Other.txt"), Listing({"Print 2"}));
}

// /a: every program under the folder, in name order, each listing beside it.
TEST_F(UnixCommand, FolderTreeIsConvertedWholeInNameOrder)
{
    Write("games/b.AMOS", Numbered(1));
    Write("games/a/deep/c.amos", Numbered(2));
    Write("games/a/B.Amos", Numbered(3));
    Write("games/sprites.abk", "AmBk");
    Write("games/readme.txt", "x");
    Write("games/bad.amos", "no program");
    const TRunResult Result = Run({"/a", "games"});
    EXPECT_EQ(Result.ExitStatus, 1);
    const std::string Sep(1, NativeSeparator);
    const std::string A = "games" + Sep + "a" + Sep;
    EXPECT_EQ(Result.Stdout, "Processing: " + A + "B.Amos\nProcessing: " + A + "deep" + Sep + "c.amos\nProcessing: games" + Sep
                                 + "b.AMOS\nProcessing: games" + Sep + "bad.amos\n3 converted, 1 failed\n");
    EXPECT_EQ(Result.Stderr, "lystrel: games" + Sep + "bad.amos: not an AMOS program\n");
    EXPECT_EQ(Read("games/b.txt"), Listing({"Print 1"}));
    EXPECT_EQ(Read("games/a/deep/c.txt"), Listing({"Print 2"}));
    EXPECT_EQ(Read("games/a/B.txt"), Listing({"Print 3"}));
    EXPECT_FALSE(fs::exists(Dir / "games/sprites.txt"));
    // With /o the same programs are shown, and nothing more is written.
    // The folder is shown with the system's separators, as the names found below it are.
    const TRunResult Shown = Run({"/o", "/a", "games/a"});
    EXPECT_EQ(Shown.Stdout, "==> " + A + "B.Amos <==\n" + PrintLine(3) + "\n==> " + A + "deep" + Sep + "c.amos <==\n"
                                + PrintLine(2));
    EXPECT_EQ(Shown.Stderr, "2 converted, 0 failed\n");
#ifndef _WIN32
    // A link to a folder is not followed: a loop of links would never end.
    fs::create_directory_symlink(Dir / "games", Dir / "games/a/loop");
    EXPECT_EQ(Run({"/o", "/a", "games/a"}).Stdout, Shown.Stdout);
#endif
}

// /o feeds line tools: the separator /r puts before a procedure header or a
// label is a line break there, so that "grep ^Procedure" finds the header.
TEST_F(UnixCommand, ReformattedFilterStartsHeadersOnTheirLines)
{
    Write("start.amos", StartFile);
    const TRunResult Result = Run({"/o", "/r", "start.amos"});
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Result.Stdout, "\nSTART: Print 1\n\nProcedure P\n  Print \"a\"\nEnd Proc\n");
    std::istringstream Lines(Result.Stdout);
    int Headers = 0;
    for (std::string Line; std::getline(Lines, Line);)
        Headers += Line.rfind("Procedure", 0) == 0;
    EXPECT_EQ(Headers, 1);
    // The listing file keeps its separators as they always were.
    EXPECT_EQ(Run({"/r", "start.amos"}).ExitStatus, 0);
    EXPECT_EQ(Read("start.txt"), Listing({"\rSTART: Print 1", "\rProcedure P", "  Print \"a\"", "End Proc"}));
}

TEST_F(UnixCommand, ProgramCutShortIsTold)
{
    const std::size_t Kept = StartFile.size() - 14;
    Write("cut.amos", StartFile.substr(0, Kept));
    const std::string Told = "lystrel: cut.amos: cut short, 14 bytes of the program are missing; its listing ends early\n";
    const TRunResult Shown = Run({"/o", "cut.amos"});
    EXPECT_EQ(Shown.ExitStatus, 0);
    EXPECT_EQ(Shown.Stdout.substr(0, 15), "START: Print 1\n");
    EXPECT_EQ(Shown.Stderr, Told);
    const TRunResult Tree = Run({"/a", "."});
    EXPECT_EQ(Tree.Stderr, "lystrel: ." + std::string(1, NativeSeparator) + Told.substr(9));
    // Without Lystrel's own switches the run is as it always was.
    EXPECT_EQ(Run({"cut.amos"}).Stderr, "");
}

// git hands a changed file's name to its textconv command as it stands.
TEST_F(UnixCommand, DashedNameIsANameAfterDoubleDash)
{
    Write("-dash.AMOS", Numbered(1));
    const TRunResult Shown = Run({"/o", "/u", "/p", "--", "-dash.AMOS"});
    EXPECT_EQ(Shown.ExitStatus, 0);
    EXPECT_EQ(Shown.Stdout, PrintLine(1));
    EXPECT_EQ(Shown.Stderr, "");
    EXPECT_EQ(Run({"--", "-dash.AMOS"}).ExitStatus, 0);
    EXPECT_EQ(Read("-dash.txt"), Listing({"Print 1"}));
}

// What a user reads agrees with what the program says and with itself: one
// version and date everywhere, packages built before they are installed, and
// a README that stays a user's page.
TEST(UserDocuments, AgreeWithTheProgramAndEachOther)
{
    const fs::path Project = fs::path(LYSTREL_EXAMPLE).parent_path().parent_path();
    const TRunResult Version = RunProgram({"--version"}, Project);
    std::smatch Found;
    ASSERT_TRUE(std::regex_search(Version.Stdout, Found, std::regex("^lystrel ([0-9.]+)\r?\n"))) << Version.Stdout;
    const std::string Number = Found.str(1);

    const std::string Changelog = ReadBytes(Project / "packaging/changelog");
    EXPECT_EQ(Changelog.rfind("lystrel (" + Number + ") ", 0), 0u) << "the changelog's latest entry is not " << Number;
    ASSERT_TRUE(std::regex_search(Changelog, Found, std::regex("\n -- .*  [A-Z][a-z]{2}, [0-9]{2} ([A-Z][a-z]{2}) ([0-9]{4}) ")));
    const std::string Month = Found.str(1), Year = Found.str(2);
    const std::string Manual = ReadBytes(Project / "docs/lystrel.1");
    ASSERT_TRUE(std::regex_search(Manual, Found, std::regex("^\\.TH LYSTREL 1 \"([^\"]*)\" \"Lystrel ([0-9.]+)\"")));
    EXPECT_EQ(Found.str(1).substr(0, 3) + " " + Found.str(1).substr(Found.str(1).size() - 4), Month + " " + Year)
        << "the manual page's date, " << Found.str(1) << ", is not the changelog's";
    EXPECT_EQ(Found.str(2), Number);

    const std::string Readme = ReadBytes(Project / "README.md");
    EXPECT_LT(std::count(Readme.begin(), Readme.end(), '\n'), 340);
    EXPECT_LT(Readme.find("cpack -G DEB"), Readme.find("sudo apt install ./")) << "a package is installed before it is built";
    EXPECT_NE(Readme.find("lystrel_" + Number + "_amd64.deb"), std::string::npos);
    EXPECT_EQ(Readme.find("| target |"), std::string::npos) << "the speed table shows internal targets";
    EXPECT_NE(Readme.find("\n## Troubleshooting\n"), std::string::npos);

    // Its commands paste in order: none leaves the shell in another folder,
    // and only those that install ask for root.
    std::istringstream Lines(Readme);
    for (std::string Line; std::getline(Lines, Line);) {
        if (Line.rfind("    ", 0) != 0)
            continue;
        EXPECT_NE(Line.rfind("    cd ", 0), 0u) << "the commands after it would run in another folder: " << Line;
        if (Line.find("sudo ") != std::string::npos)
            EXPECT_TRUE(std::regex_search(Line, std::regex("^    sudo [a-z]+ (--)?install "))) << "sudo where nothing is installed: " << Line;
    }
    // The Windows zip's paragraph names every file the zip holds.
    const std::size_t Zip = Readme.find("\n**Windows**");
    ASSERT_NE(Zip, std::string::npos);
    const std::string ZipParagraph = Readme.substr(Zip, Readme.find("\n\n", Zip) - Zip);
    const std::string Build = ReadBytes(Project / "CMakeLists.txt");
    const std::regex Installed("PROJECT_BINARY_DIR\\}/([A-Za-z-]+\\.txt)\\b");
    int Files = 0;
    for (std::sregex_iterator File(Build.begin(), Build.end(), Installed), End; File != End; ++File, ++Files)
        EXPECT_NE(ZipParagraph.find("`" + File->str(1) + "`"), std::string::npos) << File->str(1) << " in\n" << ZipParagraph;
    EXPECT_EQ(Files, 4);
}

} // namespace
