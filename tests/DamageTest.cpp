// Damaged input of every kind: cut-off files, lying lengths, texts that run
// off the end, broken token tables. Each must end promptly, read nothing
// outside its data and list what can be listed.
#include "AMOSHandler.h"
#include "AmosBytes.h"
#include "TempFolder.h"
#include "CLParser.h"
#include "Converter.h"
#include "FileUtils.h"
#include "ProcessRunner.h"
#include "ProgramText.h"
#include "SampleSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

std::vector<TOptions> AllOptionCombinations()
{
    std::vector<TOptions> All;
    for (int Bits = 0; Bits < 16; ++Bits)
        All.push_back({(Bits & 1) != 0, (Bits & 2) != 0, (Bits & 4) != 0, (Bits & 8) != 0});
    return All;
}

// The byte offsets in FileBytes at which each line record of the source ends.
std::vector<std::size_t> RecordEnds(const std::string& FileBytes)
{
    int32_t Pos = 17;
    const std::size_t SourceEnd = std::min<std::size_t>(FileBytes.size(), 20 + static_cast<uint32_t>(ReadLongBE(FileBytes, Pos)));
    std::vector<std::size_t> Ends;
    for (std::size_t At = 20; At < SourceEnd;) {
        const std::size_t Length = 2 * static_cast<unsigned char>(FileBytes[At]);
        if (Length == 0 || At + Length > SourceEnd)
            break;
        At += Length;
        Ends.push_back(At);
    }
    return Ends;
}

// Cuts FileBytes at every length: a file too short for its header is refused;
// any other lists every line record it holds whole, exactly as the whole
// file lists it, and at most one line more for the record cut in two.
void ExpectEveryCutListsItsWholeLines(const std::string& FileBytes)
{
    const std::vector<std::size_t> Ends = RecordEnds(FileBytes);
    for (const TOptions& Options : AllOptionCombinations()) {
        TConverter Converter(Options);
        const std::vector<std::string> Full = Converter.Convert(FileBytes).Lines;
        ASSERT_FALSE(Full.empty());
        for (std::size_t Length = 0; Length <= FileBytes.size(); ++Length) {
            SCOPED_TRACE("cut at " + std::to_string(Length));
            const TConversion Cut = Converter.Convert(FileBytes.substr(0, Length));
            if (Length < 12) {
                EXPECT_FALSE(Cut.Accepted);
                continue;
            }
            ASSERT_TRUE(Cut.Accepted);
            const std::size_t Whole = static_cast<std::size_t>(std::upper_bound(Ends.begin(), Ends.end(), Length) - Ends.begin());
            if (Whole >= Full.size()) {
                EXPECT_EQ(Cut.Lines, Full);
                continue;
            }
            ASSERT_LE(Cut.Lines.size(), Whole + 1);
            ASSERT_GE(Cut.Lines.size(), Whole);
            EXPECT_TRUE(std::equal(Full.begin(), Full.begin() + static_cast<std::ptrdiff_t>(Whole), Cut.Lines.begin()));
        }
    }
}

TEST(Damage, CutOffSamplesListTheirWholeLines)
{
    for (const TSampleSource& Sample : SampleSources()) {
        SCOPED_TRACE(Sample.Name);
        ExpectEveryCutListsItsWholeLines(File(Sample.Source));
    }
}

TEST(Damage, CutOffRealProgramsListTheirWholeLines)
{
    const fs::path Corpus = LYSTREL_CORPUS;
    if (!fs::is_directory(Corpus))
        GTEST_SKIP() << "no corpus of real programs at " << Corpus;
    // The smaller programs: each is cut at every one of its lengths.
    std::vector<std::pair<std::uintmax_t, fs::path>> Programs;
    for (const fs::path& Program : FilesUnder(Corpus))
        Programs.emplace_back(fs::file_size(Corpus / Program), Corpus / Program);
    std::sort(Programs.begin(), Programs.end());
    Programs.resize(std::min<std::size_t>(Programs.size(), 4));
    for (const auto& Program : Programs) {
        SCOPED_TRACE(Program.second.string());
        ExpectEveryCutListsItsWholeLines(ReadBytes(Program.second));
    }
}

// The program itself, on a sample cut at and around each record boundary:
// status 0 every time, the listing in-process decoding gives, the input untouched.
TEST(Damage, ProgramListsCutOffFilesWithStatusZero)
{
    const std::string Whole = File(SampleSources()[1].Source);
    std::vector<std::size_t> Cuts{0, 11, 12, 19, 20};
    for (std::size_t End : RecordEnds(Whole))
        Cuts.insert(Cuts.end(), {End - 1, End, End + 1});
    TTempDir Dir;
    for (std::size_t Length : Cuts) {
        SCOPED_TRACE("cut at " + std::to_string(Length));
        const std::string Cut = Whole.substr(0, Length);
        WriteBytes(Dir / "game.amos", Cut);
        fs::remove(Dir / "game.txt");
        const TRunResult Run = RunProgram({"game.amos"}, Dir.Path);
        EXPECT_EQ(Run.ExitStatus, 0);
        EXPECT_EQ(Run.Stderr, "");
        EXPECT_EQ(ReadBytes(Dir / "game.amos"), Cut);
        const TConversion Expected = TConverter().Convert(Cut);
        if (!Expected.Accepted) {
            EXPECT_EQ(Run.Stdout, "Error: invalid header, aborting.\n");
            EXPECT_FALSE(fs::exists(Dir / "game.txt"));
            continue;
        }
        EXPECT_EQ(Run.Stdout, "");
        EXPECT_EQ(ReadBytes(Dir / "game.txt"), Listing(Expected.Lines));
    }
}

// ---------------------------------------------------------------- lengths that lie

struct TSourceSizeCase {
    const char* Name;
    int64_t SourceSize; // PastTheData: one byte more than the source holds
    bool FirstLineOnly; // else every line, and no more
};

constexpr int64_t PastTheData = -1;

// Tests are listed by the case name, not by the case's bytes.
void PrintTo(const TSourceSizeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SourceSize : public ::testing::TestWithParam<TSourceSizeCase> {};

// However wrong the stored length, decoding ends at once: after the first
// line when the length is zero or less, at the end of the data at the latest.
TEST_P(SourceSize, EndsWithAtMostTheLinesThatExist)
{
    const std::string Source = SampleSources()[0].Source;
    const std::vector<std::string> Right = TConverter().Convert(File(Source)).Lines;
    const int64_t Stored = GetParam().SourceSize == PastTheData ? static_cast<int64_t>(Source.size()) + 1 : GetParam().SourceSize;
    const TConversion Wrong = TConverter().Convert(File(Source, "AMOS Basic V1.34", Stored));
    ASSERT_TRUE(Wrong.Accepted);
    if (GetParam().FirstLineOnly)
        EXPECT_EQ(Wrong.Lines, std::vector<std::string>{Right[0]});
    else
        EXPECT_EQ(Wrong.Lines, Right);
}

INSTANTIATE_TEST_SUITE_P(Damage, SourceSize,
                         ::testing::Values(TSourceSizeCase{"Zero", 0, true}, TSourceSizeCase{"MinusOne", 0xFFFFFFFF, true},
                                           TSourceSizeCase{"Lowest", 0x80000000, true},
                                           TSourceSizeCase{"Highest", 0x7FFFFFFF, false},
                                           TSourceSizeCase{"JustPastTheData", PastTheData, false}),
                         [](const ::testing::TestParamInfo<TSourceSizeCase>& Info) { return std::string(Info.param.Name); });

// ---------------------------------------------------------------- damaged records

struct TRecordCase {
    const char* Name;
    std::string Source;
    std::vector<std::string> Lines;
};

void PrintTo(const TRecordCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DamagedRecord : public ::testing::TestWithParam<TRecordCase> {};

TEST_P(DamagedRecord, ListsWhatTheBytesHold)
{
    const std::string& Source = GetParam().Source;
    for (const TOptions& Options : AllOptionCombinations()) {
        const TConversion Result = TConverter(Options).Convert(File(Source));
        ASSERT_TRUE(Result.Accepted);
        if (!Options.Reformat && !Options.BreakOnError && !Options.LineNumbers)
            EXPECT_EQ(Result.Lines, GetParam().Lines);
        else
            EXPECT_LE(Result.Lines.size(), GetParam().Lines.size());
    }
}

const std::string PrintOne = Line(Word(0x0476) + Decimal(1));

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedRecord,
    ::testing::Values(
        // A length of 0 or 1 word holds no token: the line is empty and the next one follows.
        TRecordCase{"LengthZero", Bytes({0, 1}) + PrintOne, {"", "Print 1"}},
        TRecordCase{"LengthOne", Bytes({1, 1}) + PrintOne, {"", "Print 1"}},
        // The stated length ends the line on its last token; a zero code
        // before it ends the line there, and the next record follows the zero.
        TRecordCase{"LengthEndsOnAToken", Bytes({2, 1}) + Word(0x0476) + PrintOne, {"Print", "Print 1"}},
        TRecordCase{"ZeroCodeBeforeTheEnd", Bytes({9, 1}) + Word(0x0476) + Word(0) + PrintOne, {"Print", "Print 1"}},
        // A length past the data: the zero code read past the end closes the line.
        TRecordCase{"LengthPastTheData", Bytes({0xFF, 1}) + Word(0x0476) + Decimal(1), {"Print 1"}},
        // Names, strings and comments cut off inside their text keep what is there.
        TRecordCase{"NamePastTheEnd", Bytes({0x40, 1}) + Word(0x0006) + Bytes({0, 0, 0xFF, 0}) + "abc", {"ABC"}},
        TRecordCase{"StringPastTheEnd", Bytes({0x40, 1}) + Word(0x0026) + Bytes({0, 0xFF}) + "hi", {"\"hi\""}},
        TRecordCase{"CommentPastTheEnd", Bytes({0x40, 1}) + Word(0x064A) + Bytes({0, 0xFF}) + " note ", {"Rem note"}},
        TRecordCase{"CommentWithoutLengthByte", Bytes({0x40, 1}) + Word(0x0652) + Bytes({0}), {"'"}},
        // A zero byte inside a name ends it; what follows it is read as codes ("+").
        TRecordCase{"ZeroByteInsideAName", Line(Word(0x0006) + Bytes({0, 0, 5, 0}) + "ab" + Bytes({0, 0xFF, 0xC0, 0})), {"AB+"}},
        // An extension token cut short: missing bytes read as zero, never half a word.
        TRecordCase{"ExtensionCodeAtTheEnd", Bytes({0x40, 1}) + Word(0x004E), {"<Unknown Extended 000000>"}},
        TRecordCase{"ExtensionNumberAtTheEnd", Bytes({0x40, 1}) + Word(0x004E) + Bytes({1, 0}), {"<Unknown Extended 010000>"}},
        TRecordCase{"ExtensionHalfOffset", Bytes({0x40, 1}) + Word(0x004E) + Bytes({1, 0, 0x2C}), {"<Unknown Extended 010000>"}},
        TRecordCase{"ExtensionWholeAtTheEnd", Bytes({0x40, 1}) + Extension(1, 0x002C), {"Music Off"}},
        // Constants cut off read their missing bytes as zero.
        TRecordCase{"DecimalCutOff", Bytes({0x40, 1}) + Word(0x003E) + Bytes({0, 0, 1}), {"0"}},
        TRecordCase{"FloatCutOff", Bytes({0x40, 1}) + Word(0x0046) + Bytes({0x80, 0, 0}), {"0.00"}},
        TRecordCase{"ProcedureCutOff", Bytes({0x40, 1}) + Word(0x0376) + Bytes({0, 0, 0}), {"Procedure"}}),
    [](const ::testing::TestParamInfo<TRecordCase>& Info) { return std::string(Info.param.Name); });

// ---------------------------------------------------------------- damaged token tables

struct TTableCase {
    const char* Name;
    std::string Table;
    std::vector<std::pair<int32_t, std::string>> Names; // code, the name it must give
};

void PrintTo(const TTableCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DamagedTokenTable : public ::testing::TestWithParam<TTableCase> {};

// A code whose name would start before the table's first byte or after its
// last gives no name, and a name never reads past the last byte.
TEST_P(DamagedTokenTable, GivesNamesOnlyFromInsideTheTable)
{
    std::ostringstream Messages;
    TAMOSHandler Handler(Messages);
    Handler.UseTokenTable("amos.exe", GetParam().Table);
    ASSERT_TRUE(Handler.TableLoaded());
    for (const auto& [Code, Name] : GetParam().Names)
        EXPECT_EQ(Handler.GetTableTokenName(Code), Name) << "code " << Code;
    // Every other code, including ones far outside, is looked up without harm.
    for (int32_t Code : {-1, INT32_MIN, INT32_MAX, 0x10000, 0xFFFF})
        EXPECT_LE(Handler.GetTableTokenName(Code).size(), 31u);
    for (int32_t Code = 0; Code < 0x400; ++Code)
        EXPECT_LE(Handler.GetTableTokenName(Code).size(), 31u);

    // And a source that uses the table decodes, unknown codes marked.
    ASSERT_TRUE(Handler.ReadSource("game.amos", File(Line(Word(0x00E0)) + Line(Word(0x03FE)))));
    EXPECT_EQ(Handler.Detokenize().size(), 2u);
}

std::string Letters(std::size_t Count)
{
    std::string Text;
    for (std::size_t I = 0; I < Count; ++I)
        Text += static_cast<char>('a' + I % 26);
    return Text;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedTokenTable,
    ::testing::Values(
        // Found at position 100: the base wraps below zero, so low codes point before the data.
        TTableCase{"ResumeWithinFirst224Bytes", "a" + std::string(98, '\0') + StoredName("resume next") + std::string(200, '\0'),
                   {{0x00E0, "Resume Next"}, {0x0000, ""}, {0x007B, ""}, {0x007C, ""}, {0x007D, "A"}}},
        // At the very end, cut after its first nine bytes: the name ends with the data.
        TTableCase{"ResumeAtTheVeryEnd", std::string(300, '\0') + "resume ne",
                   {{0x00E0, "Resume Ne"}, {0x00E9, ""}, {0x00EA, ""}, {0x0400, ""}}},
        // Found, but every code lies past so short a table or points before it.
        TTableCase{"ResumeIsTheWholeFile", "resume ne", {{0x00E0, ""}, {0x0000, ""}, {0x0009, ""}}},
        // Names without an end mark stop at 31 characters or at the last byte.
        TTableCase{"NamesWithoutEndMark", TokenTable(0x101, {}) + Letters(40),
                   {{0x00EB, Letters(31).replace(0, 1, "A")}}},
        TTableCase{"ShortNameWithoutEndMarkAtTheEnd", TokenTable(0x101, {}) + "get bob", {{0x00EB, "Get Bob"}}}),
    [](const ::testing::TestParamInfo<TTableCase>& Info) { return std::string(Info.param.Name); });

// ---------------------------------------------------------------- hostile command lines

// Blank words between marks are dropped; a run of them once took time
// quadratic in its length (about 7 s for the 200,000 arguments "-" that a
// Linux command line can hold), now a few milliseconds.
TEST(Damage, LongRunOfSwitchMarksParsesInLinearTime)
{
    std::string CommandLine = "Lystrel.exe";
    for (int I = 0; I < 200000; ++I)
        CommandLine += " -";
    CommandLine += " game.amos";
    std::vector<std::string> Arguments;
    const auto Start = std::chrono::steady_clock::now();
    ASSERT_TRUE(ParseCommandLine(CommandLine, Arguments));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(), 1.0);
    EXPECT_EQ(Arguments, std::vector<std::string>{"game.amos"});
}

} // namespace
