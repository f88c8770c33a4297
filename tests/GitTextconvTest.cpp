// Lystrel as git's textconv filter, set up as its users set it up: in a real
// repository, git diff and git log -p show a changed program's listing lines.
#include "AmosBytes.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace {

using namespace Amos;

// A word a POSIX shell takes whole and as it is, whatever it holds.
std::string ShellWord(const std::string& Word)
{
    std::string Quoted = "'";
    for (char C : Word)
        Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Quoted + "'";
}

// A program with one constant, and a string whose "é" shows what /u does.
std::string Program(int32_t Constant)
{
    return File(Line(Name(0x0006, "a") + Word(0xFFA2) + Decimal(Constant)) + Line(Word(0x0476) + Text(0x0026, "caf\xE9")));
}

// A program saved by AMOS Professional: its Ink with three values is a further
// form of the keyword, which only /p names.
std::string ProProgram(int32_t Constant)
{
    const std::string Ink = Word(0x105A) + Decimal(0) + Word(0x005C) + Decimal(1) + Word(0x005C) + Decimal(2);
    return File(Line(Name(0x0006, "a") + Word(0xFFA2) + Decimal(Constant)) + Line(Ink));
}

// The README's git lines: the .gitattributes pattern and the Linux textconv
// command, that command's program name left out.
struct TReadmeGitLines {
    std::string Pattern;
    std::string TextconvSwitches;
};

TReadmeGitLines ReadmeGitLines()
{
    const std::filesystem::path Readme = std::filesystem::path(LYSTREL_EXAMPLE).parent_path().parent_path() / "README.md";
    const std::string Text = ReadBytes(Readme);
    std::smatch Pattern, Textconv;
    EXPECT_TRUE(std::regex_search(Text, Pattern, std::regex("\n    (\\S+) diff=amos\n"))) << Readme;
    EXPECT_TRUE(std::regex_search(Text, Textconv, std::regex("\n    git config diff\\.amos\\.textconv \"lystrel ([^\"]*)\"\n"))) << Readme;
    return TReadmeGitLines{Pattern.str(1), Textconv.str(1)};
}

class GitTextconv : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        GTEST_SKIP() << "the git test runs git through a POSIX shell";
#else
        if (std::system("git --version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "git is not on PATH, so Lystrel was not tried as git's textconv filter";
        std::filesystem::create_directory(Repository);
#endif
    }

    // git with Arguments in the repository, without the user's or the system's
    // settings, a pager or colours; gives what it printed on standard output.
    std::string Git(const std::string& Arguments)
    {
        const std::string Command = "cd " + ShellWord(Repository.string())
            + " && GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 git --no-pager -c color.ui=never " + Arguments + " >"
            + ShellWord((Dir / "out.txt").string()) + " 2>" + ShellWord((Dir / "err.txt").string());
        EXPECT_EQ(std::system(Command.c_str()), 0) << Command << '\n' << ReadBytes(Dir / "err.txt");
        return ReadBytes(Dir / "out.txt");
    }

    // An empty repository set up as the README says.
    void ConfigureAsTheReadmeSays()
    {
        const TReadmeGitLines Lines = ReadmeGitLines();
        Git("init -q");
        Git("config user.name Lystrel");
        Git("config user.email lystrel@example.org");
        Git("config commit.gpgsign false");
        Git("config diff.amos.textconv " + ShellWord(ShellWord(LYSTREL_EXE) + " " + Lines.TextconvSwitches));
        WriteBytes(Repository / ".gitattributes", Lines.Pattern + " diff=amos\n");
    }

    // A repository set up as the README says, holding Name at Program(1) in
    // its first commit and at Program(2) in the working tree.
    void SetUpAsTheReadmeSays(const std::string& Name, std::string (*Program)(int32_t))
    {
        ConfigureAsTheReadmeSays();
        WriteBytes(Repository / Name, Program(1));
        Git("add .");
        Git("commit -q -m first");
        WriteBytes(Repository / Name, Program(2));
    }

    TTempDir Dir;
    const std::filesystem::path Repository = Dir / "repository";
};

TEST_F(GitTextconv, DiffAndLogShowTheChangedListingLine)
{
    Git("init -q");
    Git("config user.name Lystrel");
    Git("config user.email lystrel@example.org");
    Git("config commit.gpgsign false");
    // As the manual page gives it, with the path to this build's program.
    Git("config diff.amos.textconv " + ShellWord(ShellWord(LYSTREL_EXE) + " /o /u"));
    WriteBytes(Repository / ".gitattributes", "*.amos diff=amos\n*.AMOS diff=amos\n");
    WriteBytes(Repository / "Game.AMOS", Program(1));
    Git("add .");
    Git("commit -q -m first");
    WriteBytes(Repository / "Game.AMOS", Program(2));
    Git("commit -q -a -m second");

    const std::string Diff = Git("diff HEAD~1");
    EXPECT_NE(Diff.find("\n-A=1\n+A=2\n Print \"caf\xC3\xA9\"\n"), std::string::npos) << Diff;
    EXPECT_EQ(Diff.find("Binary files"), std::string::npos) << Diff;
    const std::string Log = Git("log -p");
    EXPECT_NE(Log.find("\n-A=1\n+A=2\n"), std::string::npos) << Log;
    // The first commit's listing, added whole.
    EXPECT_NE(Log.find("\n+A=1\n+Print \"caf\xC3\xA9\"\n"), std::string::npos) << Log;
}

// The README's lines name programs in any case, and name every token of a
// program saved by AMOS Professional.
TEST_F(GitTextconv, ReadmeLinesListProgramsOfEveryCaseWholly)
{
    SetUpAsTheReadmeSays("Game.Amos", ProProgram);
    const std::string Diff = Git("diff");
    EXPECT_NE(Diff.find("\n-A=1\n+A=2\n Ink 0,1,2\n"), std::string::npos) << Diff;
    EXPECT_EQ(Diff.find("<Unknown"), std::string::npos) << Diff;
}

// git hands the textconv command the working tree's own name, dash and all.
TEST_F(GitTextconv, NameBeginningWithADashIsConverted)
{
    SetUpAsTheReadmeSays("-dash.AMOS", Program);
    const std::string Diff = Git("diff");
    EXPECT_NE(Diff.find("\n-A=1\n+A=2\n Print \"caf\xC3\xA9\"\n"), std::string::npos) << Diff;
}

// git gives up on every diff of a history once a textconv command fails: a
// file named like a program that is none gets a note in its listing's place.
TEST_F(GitTextconv, FileThatIsNoProgramStopsNoDiffOrLog)
{
    ConfigureAsTheReadmeSays();
    WriteBytes(Repository / "bad.amos", "");
    Git("add .");
    Git("commit -q -m empty");
    WriteBytes(Repository / "bad.amos", "not a program\n");
    Git("commit -q -a -m text");
    WriteBytes(Repository / "bad.amos", Program(1));
    Git("commit -q -a -m program");

    const std::string Diff = Git("diff HEAD~1");
    EXPECT_NE(Diff.find("\n-(not an AMOS program, 14 bytes)\n+A=1\n"), std::string::npos) << Diff;
    const std::string Log = Git("log -p");
    EXPECT_NE(Log.find("\n+(not an AMOS program, 14 bytes)\n"), std::string::npos) << Log;
    EXPECT_NE(Log.find("\n+A=1\n"), std::string::npos) << Log;
    const std::string Shown = Git("show HEAD~1");
    EXPECT_NE(Shown.find("+(not an AMOS program, 14 bytes)\n"), std::string::npos) << Shown;
}

} // namespace
