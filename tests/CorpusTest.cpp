// Real AMOS programs, as the editor saved them. They are read from the shared
// corpus when it is there and converted in a temporary folder, never in place.
#include "AmosFixture.h"
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

// Every regular file under Root, as paths relative to it, in a fixed order.
std::vector<fs::path> ProgramsUnder(const fs::path& Root)
{
    std::vector<fs::path> Programs;
    for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Root))
        if (Entry.is_regular_file())
            Programs.push_back(fs::relative(Entry.path(), Root));
    std::sort(Programs.begin(), Programs.end());
    return Programs;
}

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

TEST(Corpus, EveryProgramConvertsTheSameWayEachTime)
{
    const fs::path Corpus = LYSTREL_CORPUS;
    if (!fs::is_directory(Corpus))
        GTEST_SKIP() << "no corpus of real AMOS programs at " << Corpus << ", so none was converted";
    const std::vector<fs::path> Programs = ProgramsUnder(Corpus);
    ASSERT_FALSE(Programs.empty()) << Corpus;

    TTempDir Dir;
    WriteBytes(Dir / "table.bin", CorpusTokenTable());
    // A blank in every input name: the program's quoting and splitting must keep it whole.
    const fs::path Copies = "corpus copy";
    int ListingsNamingTableKeywords = 0;
    for (const fs::path& Program : Programs) {
        SCOPED_TRACE(Program.string());
        const fs::path Input = Copies / Program;
        const std::string Original = ReadBytes(Corpus / Program);
        fs::create_directories(Dir.Path / Input.parent_path());
        WriteBytes(Dir.Path / Input, Original);
        const fs::path Listing = Dir.Path / fs::path(Input).replace_extension(".txt");

        const TRunResult Plain = RunProgram({Input.string()}, Dir.Path);
        EXPECT_EQ(Plain.ExitStatus, 0);
        EXPECT_EQ(Plain.Stderr, "");
        const std::string PlainListing = ReadBytes(Listing);
        EXPECT_FALSE(PlainListing.empty());

        const TRunResult Again = RunProgram({Input.string()}, Dir.Path);
        EXPECT_EQ(Again.ExitStatus, 0);
        EXPECT_EQ(Again.Stdout, Plain.Stdout);
        EXPECT_EQ(ReadBytes(Listing), PlainListing);

        const TRunResult WithTable = RunProgram({"/v", "/t=table.bin", Input.string()}, Dir.Path);
        EXPECT_EQ(WithTable.ExitStatus, 0);
        EXPECT_EQ(WithTable.Stderr, "");
        EXPECT_EQ(WithTable.Stdout.rfind("Loaded token table from table.bin, offset: 0x00000F21\n", 0), 0u);
        const std::string TableListing = ReadBytes(Listing);
        EXPECT_FALSE(TableListing.empty());
        if (TableListing != PlainListing && TableListing.find("Print ") != std::string::npos)
            ++ListingsNamingTableKeywords;

        EXPECT_EQ(ReadBytes(Dir.Path / Input), Original);
    }
    // With /t= the built-in keywords are gone and Print can only come from the file.
    EXPECT_GT(ListingsNamingTableKeywords, static_cast<int>(Programs.size()) / 2);
}

} // namespace
