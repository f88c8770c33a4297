// Real AMOS programs, as the editor saved them. They are read from the shared
// corpus when it is there and converted in a temporary folder, never in place.
#include "AmosBytes.h"
#include "TempFolder.h"
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

// A few keywords that nearly every program uses, stored as AMOS stores them,
// with "resume next" at 0x1001 (so the table's base is 0xF21).
std::string CorpusTokenTable()
{
    return TokenTable(0x1001,
                      {{0x0246, StoredName("next")}, {0x0274, StoredName("wend")}, {0x0286, StoredName("loop")},
                       {0x02A8, StoredName("goto")}, {0x0386, StoredName("proc")}, {0x0390, StoredName("end proc")},
                       {0x0476, StoredName("print")}},
                      0x4000);
}

class Corpus : public ::testing::Test {
protected:
    // Copies every program into the temporary folder, under a folder whose
    // name holds a blank, so that quoting and splitting must keep names whole.
    void SetUp() override
    {
        const fs::path Root = fs::path(LYSTREL_CORPUS).lexically_normal();
        if (!fs::is_directory(Root))
            GTEST_SKIP() << "no corpus of real AMOS programs at " << Root << ", so none was converted";
        for (const fs::path& Program : FilesUnder(Root)) {
            const fs::path Input = fs::path("corpus copy") / Program;
            fs::create_directories(Dir.Path / Input.parent_path());
            WriteBytes(Dir.Path / Input, ReadBytes(Root / Program));
            Inputs.push_back(Input);
        }
        ASSERT_FALSE(Inputs.empty()) << Root;
    }

    TRunResult Run(const std::vector<std::string>& Arguments) { return RunProgram(Arguments, Dir.Path); }
    fs::path ListingPath(const fs::path& Input) { return Dir.Path / fs::path(Input).replace_extension(".txt"); }
    std::string ListingOf(const fs::path& Input) { return ReadBytes(ListingPath(Input)); }

    TTempDir Dir;
    std::vector<fs::path> Inputs; // relative to Dir, in byte order
};

void ExpectSuccess(const TRunResult& Result)
{
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Result.Stderr, "");
}

TEST_F(Corpus, EveryProgramConvertsTheSameWayTwice)
{
    for (const fs::path& Input : Inputs) {
        SCOPED_TRACE(Input.string());
        const std::string Original = ReadBytes(Dir.Path / Input);
        const TRunResult First = Run({Input.string()});
        ExpectSuccess(First);
        const std::string Listing = ListingOf(Input);
        EXPECT_FALSE(Listing.empty());

        const TRunResult Second = Run({Input.string()});
        ExpectSuccess(Second);
        EXPECT_EQ(Second.Stdout, First.Stdout);
        EXPECT_EQ(ListingOf(Input), Listing);
        EXPECT_EQ(ReadBytes(Dir.Path / Input), Original);
    }
}

TEST_F(Corpus, EveryProgramConvertsWithATokenTableFile)
{
    WriteBytes(Dir / "table.bin", CorpusTokenTable());
    int NamedFromTheTable = 0;
    for (const fs::path& Input : Inputs) {
        SCOPED_TRACE(Input.string());
        ExpectSuccess(Run({Input.string()}));
        const std::string BuiltIn = ListingOf(Input);

        const TRunResult Result = Run({"/v", "/t=table.bin", Input.string()});
        ExpectSuccess(Result);
        EXPECT_EQ(Result.Stdout.rfind("Loaded token table from table.bin, offset: 0x00000F21\n", 0), 0u);
        const std::string Listing = ListingOf(Input);
        EXPECT_FALSE(Listing.empty());
        if (Listing != BuiltIn && Listing.find("Print ") != std::string::npos)
            ++NamedFromTheTable;
    }
    // With /t= the built-in keywords are gone: Print can only come from the file.
    EXPECT_GT(NamedFromTheTable, static_cast<int>(Inputs.size()) / 2);
}

TEST_F(Corpus, MaskOverEachFolderConvertsItsProgramsInByteOrder)
{
    // What each program printed and wrote on its own, by folder.
    struct TConverted {
        fs::path Input;
        std::string Stdout, Listing;
    };
    std::map<fs::path, std::vector<TConverted>> Folders;
    for (const fs::path& Input : Inputs) {
        if (Input.extension() != ".AMOS")
            continue;
        const TRunResult Result = Run({Input.string()});
        Folders[Input.parent_path()].push_back({Input, Result.Stdout, ListingOf(Input)});
        // Gone again, so that only the masked run can bring it back.
        fs::remove(ListingPath(Input));
    }
    for (const auto& [Folder, Programs] : Folders) {
        SCOPED_TRACE(Folder.string());
        std::string Expected;
        for (const TConverted& Program : Programs)
            Expected += (Programs.size() > 1 ? "Processing: " + Program.Input.string() + "\n" : "") + Program.Stdout;
        const TRunResult Result = Run({(Folder / "*.AMOS").string()});
        ExpectSuccess(Result);
        EXPECT_EQ(Result.Stdout, Expected);
        for (const TConverted& Program : Programs)
            EXPECT_EQ(ListingOf(Program.Input), Program.Listing) << Program.Input;
    }
}

} // namespace
