#include "CLParser.h"

#include <gtest/gtest.h>

namespace {

struct TParseCase {
    const char* CommandLine;
    bool Result;
    std::vector<std::string> Arguments;
};

TEST(ParseCommandLine, WorkedTable)
{
    const TParseCase Cases[] = {
        {"Lystrel.exe", false, {"unchanged"}},
        {"Lystrel.exe game.amos", true, {"game.amos"}},
        {"Lystrel.exe /b /l game.amos", true, {"b", "l", "game.amos"}},
        {"Lystrel.exe -B --l game.amos", true, {"B", "l", "game.amos"}},
        {"Lystrel.exe /t amos.exe /s game.amos", true, {"t=amos.exe", "s", "game.amos"}},
        {"Lystrel.exe /t=amos.exe game.amos", true, {"t=amos.exe", "game.amos"}},
        {"Lystrel.exe /b", true, {"b", ""}},
        {"Lystrel.exe game", true, {"game", ""}},
        {"Lystrel.exe game.amos /b", true, {"game.amos", "b", ""}},
        {"Lystrel.exe dir/*.amos", true, {"dir/*.amos"}},
        {"Lystrel.exe a.amos b.amos /s c.amos", true, {"a.amos=b.amos", "s", "c.amos"}},
        {"\"C:\\Program Files\\Lystrel.exe\" \"my game.amos\"", true, {"my game.amos"}},
        {"  \t Lystrel.exe    /b    game.amos \r\n", true, {"b", "game.amos"}},
        {"Lystrel.exe    ", false, {"unchanged"}},
        {"", false, {"unchanged"}},
        {"Lystrel.exe -/ game.amos", true, {"game.amos"}},
    };
    for (const TParseCase& Case : Cases) {
        std::vector<std::string> Arguments{"unchanged"};
        EXPECT_EQ(ParseCommandLine(Case.CommandLine, Arguments), Case.Result) << Case.CommandLine;
        EXPECT_EQ(Arguments, Case.Arguments) << Case.CommandLine;
    }
}

TEST(ParseCommandLine, EdgeCases)
{
    const TParseCase Cases[] = {
        // Only the blank (code 32) separates words; other control characters are trimmed at the ends only.
        {"Lystrel.exe\tgame.amos", false, {"unchanged"}},
        {"Lystrel.exe \t ", false, {"unchanged"}},
        {"Lystrel.exe /b\tx game.amos", true, {"b\tx", "game.amos"}},
        // A "/" inside a word is no switch mark.
        {"Lystrel.exe /t=C:/amos/amos.exe game.amos", true, {"t=C:/amos/amos.exe", "game.amos"}},
        {"Lystrel.exe sub/dir/*.amos", true, {"sub/dir/*.amos"}},
        // A last word that starts with a mark, or holds no ".", is no input name.
        {"Lystrel.exe /home/me/game.amos", true, {"home/me/game.amos", ""}},
        {"Lystrel.exe -x.amos", true, {"x.amos", ""}},
        {"Lystrel.exe /b game", true, {"b=game", ""}},
        {"Lystrel.exe /b /l", true, {"b", "l", ""}},
        // Quotes mask blanks and marks, and are removed wherever they stand.
        {"Lystrel.exe \"/home/me/game.amos\"", true, {"/home/me/game.amos"}},
        {"Lystrel.exe \"-x.amos\"", true, {"-x.amos"}},
        {"Lystrel.exe /b \"my game.amos", true, {"b", "my game.amos"}},
        {"Lystrel.exe ga\"me.am\"os", true, {"game.amos"}},
        {"Lystrel.exe /t=\"my file.exe\" game.amos", true, {"t=my file.exe", "game.amos"}},
        {"Lystrel.exe /t \"my file.exe\" game.amos", true, {"t=my file.exe", "game.amos"}},
        {"Lystrel.exe \"/b -l\" game.amos", true, {"/b=-l", "game.amos"}},
        // Only the first blank of a switch turns into "=", and only before any "=".
        {"Lystrel.exe /x a=b game.amos", true, {"x=a=b", "game.amos"}},
        {"Lystrel.exe /t=my file.exe game.amos", true, {"t=my file.exe", "game.amos"}},
        {"Lystrel.exe /x a b game.amos", true, {"x=a b", "game.amos"}},
        // Marks: repeated after a blank count once; a word of marks alone is dropped.
        {"Lystrel.exe - -b game.amos", true, {"b", "game.amos"}},
        {"Lystrel.exe ---b game.amos", true, {"b", "game.amos"}},
        {"Lystrel.exe -/b game.amos", true, {"b", "game.amos"}},
        {"Lystrel.exe /b // /l game.amos", true, {"b", "l", "game.amos"}},
        {"Lystrel.exe /b - game.amos", true, {"b", "game.amos"}},
        {"Lystrel.exe -b-l game.amos", true, {"b-l", "game.amos"}},
        // Letter case is kept; the driver compares without it.
        {"Lystrel.exe /T=Amos.EXE GAME.AMOS", true, {"T=Amos.EXE", "GAME.AMOS"}},
    };
    for (const TParseCase& Case : Cases) {
        std::vector<std::string> Arguments{"unchanged"};
        EXPECT_EQ(ParseCommandLine(Case.CommandLine, Arguments), Case.Result) << Case.CommandLine;
        EXPECT_EQ(Arguments, Case.Arguments) << Case.CommandLine;
    }
}

// Lystrel's own rules: they hold only where the line asks for them, and then
// every switch is a word of its own and every other word a name.
TEST(ParseOwnCommandLine, TakesEveryNameOnceItsSwitchesAreThere)
{
    const struct {
        const char* CommandLine;
        std::vector<std::string> Switches, Inputs;
        // The first switch word, as typed, that names no switch.
        std::string Unknown;
    } Cases[] = {
        {"lystrel /o a.amos b.amos", {"o"}, {"a.amos", "b.amos"}},
        {"lystrel /l foo /O game.amos", {"l", "O"}, {"foo", "game.amos"}},
        {"lystrel --o -U /x /A /p game", {"o", "U", "x", "A", "p"}, {"game"}},
        {"lystrel /p=/mnt/AMOSPro /p dir game.amos", {"p=/mnt/AMOSPro", "p"}, {"dir", "game.amos"}},
        {"lystrel /o /t amos.lib /t=b.lib game.amos", {"o", "t=amos.lib", "t=b.lib"}, {"game.amos"}},
        {"lystrel /o \"my game.amos\" \"-x.amos\"", {"o"}, {"my game.amos", "-x.amos"}},
        {"lystrel -- -dash.AMOS /o", {}, {"-dash.AMOS", "/o"}},
        {"lystrel /u -/ /o", {"u", "o"}, {}, "-/"},
        {"lystrel /o /z - a.amos /q", {"o"}, {"-", "a.amos"}, "/z"},
        {"lystrel /g --verbose /bl /T=x.exe", {"g"}, {}, "--verbose"},
    };
    for (const auto& Case : Cases) {
        const std::optional<TOwnCommandLine> Own = ParseOwnCommandLine(Case.CommandLine);
        ASSERT_TRUE(Own.has_value()) << Case.CommandLine;
        EXPECT_EQ(Own->Switches, Case.Switches) << Case.CommandLine;
        EXPECT_EQ(Own->Inputs, Case.Inputs) << Case.CommandLine;
        EXPECT_EQ(Own->Unknown, Case.Unknown) << Case.CommandLine;
    }
    // Without them the line keeps the rules AMOS users had: /l foo is l=foo,
    // and a quoted or glued letter is no switch of Lystrel's own.
    for (const char* CommandLine : {"lystrel /l foo game.amos", "lystrel /b /T=x.exe game.amos", "lystrel \"/o\" game.amos",
                                    "lystrel /ou game.amos", "lystrel dir/o game.amos", "lystrel /P2 game.amos", "lystrel"})
        EXPECT_FALSE(ParseOwnCommandLine(CommandLine).has_value()) << CommandLine;
}

TEST(SplitWords, SplitsAtBlanksOutsideQuotes)
{
    const std::vector<TWord> Words = SplitWords("\"C:\\My Programs\\lystrel.exe\" /o  \"a b.amos\"\t-c.amos x\"-y\" \"\"");
    ASSERT_EQ(Words.size(), 5u);
    const TWord Expected[] = {{"/o", true}, {"a b.amos", false}, {"-c.amos", true}, {"x-y", false}, {"", false}};
    for (std::size_t I = 0; I < Words.size(); ++I) {
        EXPECT_EQ(Words[I].Text, Expected[I].Text) << I;
        EXPECT_EQ(Words[I].Switch, Expected[I].Switch) << I;
    }
    EXPECT_TRUE(SplitWords("lystrel").empty());
    EXPECT_TRUE(SplitWords("").empty());
}

} // namespace
