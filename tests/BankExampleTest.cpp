// The README's banks section run as it says: what /x writes for the example
// with banks, the index it quotes, and the pictures it shows, which must be
// the very files written.
#include "ProcessRunner.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace Amos;

TEST(BankExample, WritesWhatTheReadmeShows)
{
    const fs::path Project = fs::path(LYSTREL_EXAMPLE).parent_path().parent_path();
    TTempDir Dir;
    fs::copy_file(Project / "examples/banks.amos", Dir / "banks.amos");
    const TRunResult Result = RunProgram({"/x", "banks.amos"}, Dir.Path);
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Result.Stdout, "");
    EXPECT_EQ(Result.Stderr, "");

    const fs::path Banks = Dir / "banks.banks";
    std::set<std::string> Written;
    for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Banks))
        if (Entry.is_regular_file())
            Written.insert(fs::relative(Entry.path(), Banks).generic_string());
    EXPECT_EQ(Written, (std::set<std::string>{"index.txt", "1-sprites.abk", "1-sprites/001.png", "1-sprites/002.png",
                                              "1-sprites/003.png", "1-sprites/sheet.png", "5-samples.abk",
                                              "5-samples/01-ping.wav", "10-picture.abk", "10-picture.png"}));
    EXPECT_EQ(ReadBytes(Banks / "1-sprites/sheet.png"), ReadBytes(Project / "docs/banks-sheet.png"));
    EXPECT_EQ(ReadBytes(Banks / "10-picture.png"), ReadBytes(Project / "docs/banks-picture.png"));

    // Each line of the index, as the README quotes it.
    const std::string Readme = ReadBytes(Project / "README.md");
    std::istringstream Index(ReadBytes(Banks / "index.txt"));
    int Lines = 0;
    for (std::string Line; std::getline(Index, Line); ++Lines) {
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        EXPECT_NE(Readme.find("\n    " + Line + "\n"), std::string::npos) << Line;
    }
    EXPECT_EQ(Lines, 9);
}
