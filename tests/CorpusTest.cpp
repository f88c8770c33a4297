// Real AMOS programs, as the editor saved them. They are read from the shared
// corpus when it is there and converted in a temporary folder, never in place.
#include "AmosBytes.h"
#include "CorpusSwitchSets.h"
#include "Lystrel.h"
#include "NamingSources.h"
#include "TempFolder.h"
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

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

// Under the naming switch every line of every program is read to its stated
// end, and every token is named: what stays unreadable is a procedure body
// stored as machine code, listed as one marker.
TEST_F(Corpus, UnderTheNamingSwitchEveryLineIsReadInStepAndEveryTokenNamed)
{
    // The system files copied beside the programs, as an installation a user names.
    const fs::path Installation = fs::path(LYSTREL_AMOSPRO).lexically_normal();
    const bool HaveInstallation = fs::is_directory(Installation);
    if (HaveInstallation) {
        fs::create_directory(Dir / "AMOSPro");
        for (const fs::path& File : FilesUnder(Installation))
            WriteBytes(Dir / "AMOSPro" / File, ReadBytes(Installation / File));
    }
    std::size_t Lines = 0, Marked = 0;
    for (const fs::path& Input : Inputs) {
        SCOPED_TRACE(Input.string());
        ExpectSuccess(Run({"/p", Input.string()}));
        const std::string Listing = ListingOf(Input);
        EXPECT_EQ(Listing.find("<Unknown Token "), std::string::npos);
        EXPECT_EQ(Listing.find("<Unknown Extended "), std::string::npos);
        EXPECT_EQ(Listing.find("<Unreadable Line>"), std::string::npos);
        std::istringstream Stream(Listing);
        for (std::string Line; std::getline(Stream, Line); ++Lines)
            Marked += Line.find("<Unreadable Procedure Body>") != std::string::npos;
        if (HaveInstallation) {
            // The installation's own files name every token as the built-in copy does.
            const TRunResult Named = Run({"/p=AMOSPro", Input.string()});
            ExpectSuccess(Named);
            EXPECT_EQ(Named.Stdout, "");
            EXPECT_EQ(ListingOf(Input), Listing);
        }
    }
    EXPECT_LT(Marked * 1000, Lines) << Marked << " of " << Lines << " lines marked";
    if (!HaveInstallation)
        GTEST_SKIP() << "no AMOS Professional system files at " << Installation << ", so /p= was not compared";
}

// The built-in copy holds what the system files give, entry by entry, on
// every platform (CTest also has the tool remake the copy byte for byte).
TEST(AMOSProTables, TheBuiltInCopyIsWhatTheSystemFilesGive)
{
    const fs::path Installation = fs::path(LYSTREL_AMOSPRO).lexically_normal();
    if (!fs::is_directory(Installation))
        GTEST_SKIP() << "no AMOS Professional system files at " << Installation << ", so the built-in tables were not checked";
    std::ostringstream Messages;
    const std::vector<TLibraryNames> Read = InstallationNames(Installation.string(), Messages);
    EXPECT_EQ(Messages.str(), "");
    const std::vector<TLibraryNames> BuiltIn = BuiltInProNames();
    ASSERT_EQ(BuiltIn.size(), Read.size()) << "remake src/AMOSProTables.cpp with build/make-amospro-tables ../shared/amospro src/AMOSProTables.cpp";
    for (std::size_t Index = 0; Index < Read.size(); ++Index) {
        SCOPED_TRACE(Read[Index].File);
        EXPECT_EQ(BuiltIn[Index].Number, Read[Index].Number);
        EXPECT_EQ(BuiltIn[Index].File, Read[Index].File);
        ASSERT_EQ(BuiltIn[Index].Tokens.size(), Read[Index].Tokens.size());
        for (std::size_t Token = 0; Token < Read[Index].Tokens.size(); ++Token) {
            EXPECT_EQ(BuiltIn[Index].Tokens[Token].Offset, Read[Index].Tokens[Token].Offset);
            EXPECT_EQ(BuiltIn[Index].Tokens[Token].Text, Read[Index].Tokens[Token].Text);
        }
    }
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

// The corpus listings pinned: one row per program and switch set, with the
// exit status and 64-bit FNV-1a digests of the listing file and of the screen
// text. After an intended change the table is written afresh with
//   LYSTREL_REWRITE_DIGESTS=1 build/lystrel_tests --gtest_filter='CorpusDigests.*'
// and LYSTREL_CORPUS_DIR points the test at another copy of the corpus.

uint64_t Fnv1a(const std::string& Bytes)
{
    uint64_t Hash = 14695981039346656037ull;
    for (unsigned char C : Bytes) {
        Hash ^= C;
        Hash *= 1099511628211ull;
    }
    return Hash;
}

std::string Hex(uint64_t Value)
{
    std::ostringstream Text;
    Text << std::hex;
    Text.width(16);
    Text.fill('0');
    Text << Value;
    return Text.str();
}

// A command-line word as the parser takes it back whole.
std::string Quoted(const std::string& Word)
{
    return Word.find(' ') == std::string::npos ? Word : '"' + Word + '"';
}

// The ISO-8859-1 bytes of the characters that the UTF-8 Bytes encode; none
// when Bytes are no UTF-8 or encode a character beyond 0xFF.
std::optional<std::string> Latin1OfUtf8(const std::string& Bytes)
{
    std::string Text;
    for (std::size_t At = 0; At < Bytes.size(); ++At) {
        const unsigned char Byte = static_cast<unsigned char>(Bytes[At]);
        if (Byte < 0x80) {
            Text += Bytes[At];
            continue;
        }
        // Only the lead bytes 0xC2 and 0xC3 begin a character from 0x80 to 0xFF.
        if ((Byte != 0xC2 && Byte != 0xC3) || At + 1 == Bytes.size() || (Bytes[At + 1] & 0xC0) != 0x80)
            return std::nullopt;
        Text += static_cast<char>((Byte & 0x03) << 6 | (Bytes[++At] & 0x3F));
    }
    return Text;
}

// The listing file's lines as /o shows them: each line ended by "\n", and the
// carriage return /r puts in front of a procedure header or label, after the
// line number and the indentation, a line break of its own before the line.
std::string ShownAsLines(const std::string& Listing)
{
    std::istringstream Lines(WithoutCarriageReturns(Listing));
    std::string Shown;
    for (std::string Line; std::getline(Lines, Line);) {
        const std::size_t Separator = Line.find('\r');
        if (Separator != std::string::npos && Separator == Line.find_first_not_of(" 0123456789"))
            Shown += '\n' + Line.erase(Separator, 1);
        else
            Shown += Line;
        Shown += '\n';
    }
    return Shown;
}

// For every program under every switch set, in the program's own process:
// /o shows exactly the listing file's lines, with the run's messages on the
// error stream alone, and /u, read as UTF-8, gives back the listing's bytes.
TEST_F(Corpus, ListingOnlyAndUtf8HoldTheListingsLines)
{
    WriteBytes(Dir / "table.bin", KeywordTokenTable());
    TCurrentDir InDir(Dir.Path);
    // The messages and the exit status of one run; the listing, if any, is left in its file.
    const auto RunIn = [](const std::vector<std::string>& Switches, const fs::path& Input, std::string& Listed) {
        std::string CommandLine = "Lystrel.exe ";
        for (const std::string& Switch : WithTable(Switches, "table.bin"))
            CommandLine += Switch + ' ';
        std::ostringstream Out, Err;
        const int Status = RunAndReport(CommandLine + Quoted(Input.string()), Out, Err);
        Listed = Out.str();
        return std::to_string(Status) + ": " + Err.str();
    };
    int WithHighBytes = 0;
    for (const fs::path& Input : Inputs) {
        for (const std::vector<std::string>& Switches : SwitchSets) {
            SCOPED_TRACE(Input.string() + " " + SwitchText(Switches));
            std::vector<std::string> WithUtf8 = Switches, ListingOnly = Switches;
            WithUtf8.push_back("/u");
            ListingOnly.push_back("/o");
            std::string Messages, Ignored;
            EXPECT_EQ(RunIn(Switches, Input, Messages), "0: ");
            const std::string Listing = ListingOf(Input);
            EXPECT_EQ(RunIn(WithUtf8, Input, Ignored), "0: ");
            const std::string Utf8Listing = ListingOf(Input);
            EXPECT_EQ(Latin1OfUtf8(Utf8Listing), Listing);
            WithHighBytes += Switches.empty() && Utf8Listing != Listing;

            fs::remove(ListingPath(Input));
            std::string Shown;
            EXPECT_EQ(RunIn(ListingOnly, Input, Shown), "0: " + Messages);
            EXPECT_EQ(Shown, ShownAsLines(Listing));
            ListingOnly.push_back("/u");
            std::string ShownUtf8;
            EXPECT_EQ(RunIn(ListingOnly, Input, ShownUtf8), "0: " + Messages);
            EXPECT_EQ(Latin1OfUtf8(ShownUtf8), Shown);
            EXPECT_FALSE(fs::exists(ListingPath(Input)));
        }
    }
    // The corpus holds accented comments and strings: /u has something to change.
    EXPECT_GT(WithHighBytes, 0);
}

// The row's key (program and switch set) and the rest of the row.
using TDigests = std::map<std::string, std::string>;

std::string Key(const fs::path& Program, const std::vector<std::string>& Switches)
{
    return Program.generic_string() + '\t' + SwitchText(Switches);
}

// Each program converted alone, in a folder of its own beside the token-table
// file, with only its own name on the command line: the row depends on
// nothing but the program's bytes and the switches.
TDigests ConvertCorpus(const fs::path& Root)
{
    TTempDir Dir;
    WriteBytes(Dir / "table.bin", KeywordTokenTable());
    const fs::path Work = Dir / "work";
    TDigests Digests;
    for (const fs::path& Program : FilesUnder(Root)) {
        const std::string Bytes = ReadBytes(Root / Program);
        const std::string Name = Program.filename().string();
        for (const std::vector<std::string>& Set : SwitchSets) {
            fs::create_directory(Work);
            WriteBytes(Work / Name, Bytes);
            std::string CommandLine = "Lystrel.exe ";
            for (const std::string& Switch : WithTable(Set, "../table.bin"))
                CommandLine += Switch + ' ';
            std::ostringstream Screen;
            int Status;
            {
                TCurrentDir InWork(Work);
                // A run's error message joins the screen text here.
                Status = RunAndReport(CommandLine + Quoted(Name), Screen, Screen);
            }
            const fs::path Listing = fs::path(Work / Name).replace_extension(".txt");
            const bool Written = Listing.filename() != Name && fs::exists(Listing);
            Digests[Key(Program, Set)] = std::to_string(Status) + '\t' + (Written ? Hex(Fnv1a(ReadBytes(Listing))) : "none") +
                                          '\t' + Hex(Fnv1a(Screen.str()));
            fs::remove_all(Work);
        }
    }
    return Digests;
}

TDigests ReadDigests(const fs::path& Table)
{
    TDigests Digests;
    std::ifstream Stream(Table);
    std::string Row;
    while (std::getline(Stream, Row)) {
        if (Row.empty() || Row[0] == '#')
            continue;
        // The key is the first two fields.
        const std::size_t Split = Row.find('\t', Row.find('\t') + 1);
        Digests[Row.substr(0, Split)] = Split == std::string::npos ? "" : Row.substr(Split + 1);
    }
    return Digests;
}

void WriteDigests(const fs::path& Table, const TDigests& Digests)
{
    std::ofstream Stream(Table, std::ios::binary);
    Stream << "# program\tswitches\texit status\tFNV-1a of the listing file\tFNV-1a of the screen text\n";
    for (const auto& [Key, Row] : Digests)
        Stream << Key << '\t' << Row << '\n';
}

TEST(CorpusDigests, EveryListingAndScreenTextIsAsPinned)
{
    const char* Other = std::getenv("LYSTREL_CORPUS_DIR");
    const fs::path Root = fs::path(Other != nullptr ? Other : LYSTREL_CORPUS).lexically_normal();
    if (!fs::is_directory(Root))
        GTEST_SKIP() << "no corpus of real AMOS programs at " << Root << ", so no listing was checked";
    const TDigests Actual = ConvertCorpus(Root);
    ASSERT_FALSE(Actual.empty()) << Root;
    if (std::getenv("LYSTREL_REWRITE_DIGESTS") != nullptr) {
        WriteDigests(LYSTREL_DIGESTS, Actual);
        GTEST_SKIP() << "wrote " << Actual.size() << " rows to " << LYSTREL_DIGESTS;
    }
    const TDigests Pinned = ReadDigests(LYSTREL_DIGESTS);
    for (const auto& [Key, Row] : Actual) {
        const auto Found = Pinned.find(Key);
        if (Found == Pinned.end())
            ADD_FAILURE() << Key << ": not in the table";
        else
            EXPECT_EQ(Row, Found->second) << Key << ": exit status or digests differ";
    }
    for (const auto& [Key, Row] : Pinned)
        EXPECT_EQ(Actual.count(Key), 1u) << Key << ": in the table, but no such program";
}

} // namespace
