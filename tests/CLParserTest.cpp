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

} // namespace
