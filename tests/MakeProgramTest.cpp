// The way back (/m): listings read into programs again. The reading rules on
// small listings, in memory; the command, its errors and its files as a user
// runs them; and every real program's listings made into programs whose
// listings are the same.
#include "AMOSHandler.h"
#include "AmosBytes.h"
#include "FileUtils.h"
#include "KeptRecords.h"
#include "KeywordIndex.h"
#include "LineReader.h"
#include "LineRecords.h"
#include "Lystrel.h"
#include "NamingSources.h"
#include "ProcessRunner.h"
#include "ProgramLayout.h"
#include "ProgramMaker.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

// A name as the editor stores it: in small letters, its length padded to even.
std::string Stored(uint16_t Code, const std::string& Text, int Flags = 0)
{
    return Word(Code) + Bytes({0, 0, int(Text.size() + 1) / 2 * 2, Flags}) + PaddedText(Text);
}
std::string Variable(const std::string& Text, int Flags = 0) { return Stored(0x0006, Text, Flags); }

const std::string Print = Word(0x0476);
const std::string Equals = Word(0xFFA2);
const std::string Separator = Word(0x0054);

// The records a listing is read into, by the built-in table or, with Pro,
// by AMOS Professional's as well.
// With OldBasic, as a program of AMOS Basic v1.34 holds them.
std::string Records(const std::string& Listing, bool Pro = false, bool OldBasic = false)
{
    std::ostringstream Out;
    TAMOSHandler Handler(Out);
    Handler.GenerateTokenTable();
    if (Pro)
        Handler.NameTokens(BuiltInProNames());
    const TKeywordIndex Keywords(Handler, BuiltInProNames());
    return MakeSource(Keywords, Listing, false, OldBasic ? TLineStyle::OldBasic : TLineStyle::Counted).Records;
}

// An extension keyword with the count of parameters the editor keeps behind its number.
std::string Counted(int Number, uint16_t Offset, int Count)
{
    return Word(0x004E) + Bytes({Number, Count}) + Word(Offset);
}

struct TReadingCase {
    const char* Rule;
    std::string Listing;
    std::string Records;
};

void PrintTo(const TReadingCase& Case, std::ostream* Out) { *Out << Case.Rule; }

class Reading : public ::testing::TestWithParam<TReadingCase> {};

TEST_P(Reading, GivesTheRecordsTheEditorSaves)
{
    EXPECT_EQ(Records(GetParam().Listing), GetParam().Records) << GetParam().Listing;
}

INSTANTIATE_TEST_SUITE_P(
    MakeProgram, Reading,
    ::testing::Values(
        TReadingCase{"a keyword and a name", "Print A", Line(Print + Variable("a"))},
        TReadingCase{"the longest keyword", "Print #1,A", Line(Word(0x046A) + Decimal(1) + Word(0x005C) + Variable("a"))},
        TReadingCase{"longest of the operators", "If A>=1", Line(WithData(0x02BE, 2) + Variable("a") + Word(0xFF8E) + Decimal(1))},
        TReadingCase{"a keyword made of keywords", "Exit If A", Line(WithData(0x0290, 4) + Variable("a"))},
        TReadingCase{"a blank of the next keyword", "Cls : Print", Line(Word(0x0BAE) + Separator + Print)},
        TReadingCase{"a blank typed once for two keywords", "Print : Cls", Line(Print + Separator + Word(0x0BAE))},
        TReadingCase{"a blank behind the line's last keyword", "Wait Vbl ", Line(Word(0x0CCA))},
        TReadingCase{"one text, several codes: the first when none takes what follows", "Screen Copy 1", Line(Word(0x0986) + Decimal(1))},
        TReadingCase{"one text, several codes: the one that takes what follows", "Ink 1,2",
                     Line(Word(0x1050) + Decimal(1) + Word(0x005C) + Decimal(2))},
        TReadingCase{"the parameters of To", "Screen Copy 1,2,3,4,5 To 6,7,8",
                     Line(Word(0x09A8) + Decimal(1) + Word(0x005C) + Decimal(2) + Word(0x005C) + Decimal(3) + Word(0x005C) + Decimal(4)
                          + Word(0x005C) + Decimal(5) + Word(0x0094) + Decimal(6) + Word(0x005C) + Decimal(7) + Word(0x005C) + Decimal(8))},
        TReadingCase{"a function's parameters in its brackets", "A$=Fsel$(\"a\",\"b\",\"c\")",
                     Line(Variable("a", 2) + Equals + Word(0x196C) + Word(0x0074) + Text(0x0026, "a") + Word(0x005C) + Text(0x0026, "b")
                          + Word(0x005C) + Text(0x0026, "c") + Word(0x007C))},
        TReadingCase{"a name glued to the keyword after it", "Print NProc B",
                     Line(Print + Variable("n") + Word(0x0386) + Stored(0x0012, "b", 0x80))},
        TReadingCase{"a number glued to a keyword", "A=2Else",
                     Line(Variable("a") + Equals + Decimal(2) + WithData(0x02D0, 2))},
        TReadingCase{"a label definition", "START: Print", Line(Stored(0x000C, "start") + Print)},
        TReadingCase{"a numeric label", "10: Print", Line(Stored(0x000C, "10") + Print)},
        TReadingCase{"a label reference", "Goto START", Line(Word(0x02A8) + Stored(0x0018, "start"))},
        TReadingCase{"a string variable after Goto", "Goto A$", Line(Word(0x02A8) + Variable("a", 2))},
        TReadingCase{"a procedure call with parameters", "GREET[3]",
                     Line(Stored(0x0012, "greet", 0x80) + Word(0x0084) + Decimal(3) + Word(0x008C))},
        TReadingCase{"a procedure call alone", "A=1 : _INIT",
                     Line(Variable("a") + Equals + Decimal(1) + Separator + Stored(0x0012, "_init", 0x80))},
        TReadingCase{"type suffixes", "A#=B$", Line(Variable("a", 1) + Equals + Variable("b", 2))},
        TReadingCase{"a leading minus is the operator", "A=-1", Line(Variable("a") + Equals + Word(0xFFCA) + Decimal(1))},
        TReadingCase{"hexadecimal", "A=$1F", Line(Variable("a") + Equals + Hexadecimal(0x1F))},
        TReadingCase{"the listing's binary form", "A=<%>5", Line(Variable("a") + Equals + Binary(5))},
        TReadingCase{"the editor's binary form", "A=%101", Line(Variable("a") + Equals + Binary(5))},
        TReadingCase{"a float", "A=3.14", Line(Variable("a") + Equals + Float({0xC8, 0xF5, 0xC3, 0x42}))},
        TReadingCase{"a float in scientific form", "A=1E10.0", Line(Variable("a") + Equals + Float({0x95, 0x02, 0xF9, 0x62}))},
        TReadingCase{"an unknown token", "<Unknown Token 0BAD>", Line(Word(0x0BAD))},
        TReadingCase{"an unknown extension token", "<Unknown Extended 0A0010>", Line(Extension(10, 0x10))},
        TReadingCase{"keywords in any case", "print a", Line(Print + Variable("a"))},
        TReadingCase{"a keyword in capitals is a name", "PRINT=1", Line(Variable("print") + Equals + Decimal(1))},
        TReadingCase{"strings in both quotes", "A$='x'+\"yz\"", Line(Variable("a", 2) + Equals + Text(0x002E, "x") + Word(0xFFC0) + Text(0x0026, "yz"))},
        TReadingCase{"a Rem comment", "Rem note", Line(Text(0x064A, "note"))},
        TReadingCase{"an apostrophe comment after a statement", "A=1 : 'note",
                     Line(Variable("a") + Equals + Decimal(1) + Separator + Text(0x0652, "note"))},
        TReadingCase{"indentation", "   Cls", Line(Word(0x0BAE), 4)},
        TReadingCase{"CR LF line ends", "Cls\r\nCls\r\n", Line(Word(0x0BAE)) + Line(Word(0x0BAE))},
        TReadingCase{"a last empty line kept visible", "Cls\n\n", Line(Word(0x0BAE)) + Line("") + Line("")},
        TReadingCase{"a procedure's distance to its End Proc", "Procedure P\nEnd Proc",
                     Line(WithData(0x0376, Long(14) + Long(0)) + Stored(0x0006, "p", 0x80)) + Line(Word(0x0390))},
        TReadingCase{"a procedure's distance to its End Proc's value", "Procedure P\nEnd Proc[A]",
                     Line(WithData(0x0376, Long(26) + Long(0)) + Stored(0x0006, "p", 0x80))
                         + Line(Word(0x0390) + Word(0x0084) + Variable("a") + Word(0x008C))}));

TEST(MakeProgram, ProTablesReadTheirOwnKeywords)
{
    // Else If is a token of its own, with its inline data, only in AMOS Professional's tables.
    EXPECT_EQ(Records("Else If A", true), Line(WithData(0x25A4, 2) + Variable("a")));
    EXPECT_EQ(Records("Else If A"), Line(WithData(0x02D0, 2) + WithData(0x02BE, 2) + Variable("a")));
}

TEST(MakeProgram, ExtensionKeywordsKeepTheirCountOfParameters)
{
    const TReadingCase Cases[] = {
        {"none", "Bell", Line(Counted(1, 0x0118, 0))},
        {"two", "Sam Play 1,4", Line(Counted(1, 0x00EE, 2) + Decimal(1) + Word(0x005C) + Decimal(4))},
        {"To parts a parameter", "Unpack 10 To 1", Line(Counted(2, 0x0056, 2) + Decimal(10) + Word(0x0094) + Decimal(1))},
        {"a function's inside its brackets", "A$=Serial Input$(2)+B$",
         Line(Variable("a", 2) + Equals + Counted(6, 0x0100, 1) + Word(0x0074) + Decimal(2) + Word(0x007C) + Word(0xFFC0) + Variable("b", 2))},
        {"up to the statement's end", "Mvolume A : Bell",
         Line(Counted(1, 0x0196, 1) + Variable("a") + Separator + Counted(1, 0x0118, 0))},
    };
    for (const TReadingCase& Case : Cases)
        EXPECT_EQ(Records(Case.Listing, true), Case.Records) << Case.Rule;
}

TEST(MakeProgram, AddOfFourParametersIsItsOwnCode)
{
    // The libraries do not spell what either Add takes.
    EXPECT_EQ(Records("Add A,1"), Line(Word(0x0458) + Variable("a") + Word(0x005C) + Decimal(1)));
    EXPECT_EQ(Records("Add A,1,0 To 9"), Line(Word(0x0462) + Variable("a") + Word(0x005C) + Decimal(1) + Word(0x005C) + Decimal(0)
                                                 + Word(0x0094) + Decimal(9)));
}

TEST(MakeProgram, OldBasicProgramsHoldTheirLinesAsAMOSBasicSavedThem)
{
    const TReadingCase Cases[] = {
        {"a text's first code, whatever its parameters", "Cls 0,1,2 To 3,4", Line(Word(0x0BB8) + Decimal(0) + Word(0x005C) + Decimal(1)
            + Word(0x005C) + Decimal(2) + Word(0x0094) + Decimal(3) + Word(0x005C) + Decimal(4))},
        {"an extension keyword's first code, and no count behind it", "Sam Play 1,4",
         Line(Extension(1, 0x00DE) + Decimal(1) + Word(0x005C) + Decimal(4))},
        {"names called and jumped to as the editor marks them", "Goto L : P", Line(Word(0x02A8) + Stored(0x0018, "l") + Separator + Stored(0x0012, "p", 0x80))},
    };
    for (const TReadingCase& Case : Cases)
        EXPECT_EQ(Records(Case.Listing, true, true), Case.Records) << Case.Rule;
    EXPECT_EQ(Records("Cls 0,1,2 To 3,4", true).substr(2, 2), Word(0x0BC0));
    EXPECT_EQ(Records("Reserve Zone 4", true).substr(2, 2), Word(0x1646));
}

TEST(MakeProgram, RecordsAreKeptOnlyWhereTheListingPairsLineForRecord)
{
    const std::string Cls = Line(Word(0x0BAE)), Empty = Line("");
    // A last empty record, which a listing leaves out, pairs with nothing.
    const std::string Source = Cls + Line(Print) + Empty, Merged = Cls + Line(Print) + Cls, Marked = Cls + Line(Print);
    TKeptRecords Paired(Source, "Cls\r\nPrint\r\n");
    EXPECT_EQ(Paired.Find("Cls"), Cls);
    EXPECT_EQ(Paired.Find("Print"), Line(Print));
    EXPECT_EQ(Paired.Find("Cls"), "") << "records are taken in order, none behind the last";
    EXPECT_EQ(Paired.Find(""), "");
    // One line for two records (an unreadable body's marker): none is kept,
    // for a line might be paired with another's record.
    TKeptRecords Unpaired(Merged, "Cls\r\nPrint Cls\r\n");
    EXPECT_EQ(Unpaired.Find("Cls"), "");
    TKeptRecords Unreadable(Marked, "Cls\r\n<Unreadable Line>\r\n");
    EXPECT_EQ(Unreadable.Find("<Unreadable Line>"), "");
}

// ---------------------------------------------------------------- the command

class MakeCommand : public ::testing::Test {
protected:
    TRunResult Run(const std::vector<std::string>& Arguments) { return RunProgram(Arguments, Dir.Path); }
    void Write(const std::string& Name, const std::string& Bytes) { WriteBytes(Dir / Name, Bytes); }
    std::string Read(const std::string& Name) { return ReadBytes(Dir / Name); }

    TTempDir Dir;
};

TEST_F(MakeCommand, TheExampleComesBackWithTheSameListing)
{
    Write("hello.amos", ReadBytes(LYSTREL_EXAMPLE));
    ASSERT_EQ(Run({"hello.amos"}).ExitStatus, 0);
    const std::string Listing = Read("hello.txt");
    const TRunResult Made = Run({"/m", "hello.txt"});
    EXPECT_EQ(Made.ExitStatus, 0);
    EXPECT_EQ(Made.Stdout + Made.Stderr, "");
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"hello.amos", "hello.txt"}));
    const std::string Program = Read("hello.amos");
    // The replaced program's header, marked untested.
    EXPECT_EQ(Program.substr(0, 16), "AMOS Basic v1.34");
    ASSERT_EQ(Run({"hello.amos"}).ExitStatus, 0);
    EXPECT_EQ(Read("hello.txt"), Listing);
    // /o writes the same program to standard output alone.
    const TRunResult Shown = Run({"/m", "/o", "hello.txt"});
    EXPECT_EQ(Shown.ExitStatus, 0);
    EXPECT_EQ(Shown.Stdout, Program);
}

TEST_F(MakeCommand, TheEditorsTextComesBackWithTheSameText)
{
    Write("hello.amos", ReadBytes(LYSTREL_EXAMPLE));
    ASSERT_EQ(Run({"/e", "hello.amos"}).ExitStatus, 0);
    const std::string Text = Read("hello.Asc");
    const TRunResult Made = Run({"/m", "/e", "hello.Asc"});
    EXPECT_EQ(Made.ExitStatus, 0);
    EXPECT_EQ(Made.Stdout + Made.Stderr, "");
    ASSERT_EQ(Run({"/e", "hello.amos"}).ExitStatus, 0);
    EXPECT_EQ(Read("hello.Asc"), Text);
    // The comment comes back as stored, its blank in front kept.
    EXPECT_NE(Read("hello.amos").find(" Lystrel's own example"), std::string::npos);
}

TEST_F(MakeCommand, ANewProgramHasTheHeaderOfItsTables)
{
    Write("basic.txt", "Print 1\r\n");
    Write("pro.txt", "Else If 1\r\n");
    EXPECT_EQ(Run({"/m", "basic.txt"}).ExitStatus, 0);
    EXPECT_EQ(Run({"/m", "/p", "pro.txt"}).ExitStatus, 0);
    EXPECT_EQ(Read("basic.AMOS"), File(Line(Print + Decimal(1)), "AMOS Basic v1.34") + "AmBs" + Word(0));
    EXPECT_EQ(Read("pro.AMOS"), File(Line(WithData(0x25A4, 2) + Decimal(1)), std::string("AMOS Pro101v\0\0\0\0", 16)) + "AmBs" + Word(0));
}

TEST_F(MakeCommand, AReplacedProgramsHeaderTellsHowItsLinesAreHeld)
{
    struct TStyleCase {
        std::string Header;
        uint16_t Cls, SamPlay;
        int Behind; // the byte behind the extension keyword's number
    };
    const TStyleCase Cases[] = {
        {"AMOS Basic v1.34", 0x0BB8, 0x00DE, 0},
        {"AMOS Basic V1.34", 0x0BB8, 0x00DE, 0},
        {"AMOS Basic v134 ", 0x0BC0, 0x00EE, 2},
        {std::string("AMOS Pro101V\0\0\0\0", 16), 0x0BC0, 0x00EE, 0xFF},
        {std::string("AMOS Pro101v\0\0\0\0", 16), 0x0BC0, 0x00EE, 0xFF},
    };
    for (const TStyleCase& Case : Cases) {
        Write("p.txt", "Cls 0,1,2 To 3,4\nSam Play 1,4\n");
        Write("p.AMOS", File(Line(Print), Case.Header));
        ASSERT_EQ(Run({"/m", "/p", "p.txt"}).ExitStatus, 0) << Case.Header;
        const std::string Program = Read("p.AMOS");
        const std::size_t Second = 20 + 2 * static_cast<unsigned char>(Program.at(20));
        EXPECT_EQ(Program.substr(22, 2), Word(Case.Cls)) << Case.Header;
        EXPECT_EQ(Program.substr(Second + 2, 6), Counted(1, Case.SamPlay, Case.Behind)) << Case.Header;
    }
}

TEST_F(MakeCommand, ALineListedAsItWasKeepsItsRecordWhole)
{
    // Two lines listed alike, with where their names lie filled in, as a
    // tested program holds them; a procedure whose header holds its flags.
    const std::string Tested = Word(0x0006) + Bytes({0, 0x10, 2, 0}) + PaddedText("a"), Retested = Word(0x0006) + Bytes({0, 0x30, 2, 0}) + PaddedText("a");
    const std::string Header = Word(0x0376) + Long(20) + Bytes({0, 7, 0x80, 0}) + Word(0x0012) + Bytes({0, 0, 2, 0x80}) + PaddedText("p");
    const std::string Program = File(Line(Print + Tested) + Line(Print + Retested) + Line(Header) + Line(Word(0x0BAE), 4) + Line(Word(0x0390)),
                                     TestedHeader);
    Write("t.AMOS", Program);
    ASSERT_EQ(Run({"t.AMOS"}).ExitStatus, 0);
    ASSERT_EQ(Read("t.txt"), "Print A\r\nPrint A\r\nProcedure P\r\n   Cls\r\nEnd Proc\r\n");
    // A line put in front, one into the procedure, and one changed.
    Write("t.txt", "Print 2\r\nPrint A\r\nPrint A\r\nProcedure P\r\n   Print 3\r\n   Cls\r\nEnd Proc\r\n");
    ASSERT_EQ(Run({"/m", "t.txt"}).ExitStatus, 0);
    const std::string Made = Read("t.AMOS");
    const std::string Longer = Word(0x0376) + Long(32) + Bytes({0, 7, 0x80, 0}) + Word(0x0012) + Bytes({0, 0, 2, 0x80}) + PaddedText("p");
    EXPECT_EQ(Made, File(Line(Print + Decimal(2)) + Line(Print + Tested) + Line(Print + Retested) + Line(Longer) + Line(Print + Decimal(3), 4)
                             + Line(Word(0x0BAE), 4) + Line(Word(0x0390)),
                         "AMOS Basic v1.34") + "AmBs" + Word(0));
}

TEST_F(MakeCommand, BanksComeFromTheFolderOrTheReplacedProgram)
{
    const std::string Original = ReadBytes(fs::path(LYSTREL_EXAMPLE).parent_path() / "banks.amos");
    Write("banks.amos", Original);
    ASSERT_EQ(Run({"/x", "banks.amos"}).ExitStatus, 0);
    // Without a folder, the replaced program keeps its banks.
    fs::rename(Dir / "banks.banks", Dir / "kept.banks");
    ASSERT_EQ(Run({"/m", "banks.txt"}).ExitStatus, 0);
    const std::string Kept = Read("banks.amos");
    int32_t Pos = 17;
    const std::size_t BanksAt = 20 + static_cast<uint32_t>(ReadLongBE(Original, Pos));
    EXPECT_EQ(Kept.substr(Kept.size() - (Original.size() - BanksAt)), Original.substr(BanksAt));
    // A new program takes the folder's banks, byte for byte.
    fs::remove(Dir / "banks.amos");
    fs::rename(Dir / "kept.banks", Dir / "banks.banks");
    ASSERT_EQ(Run({"/m", "banks.txt"}).ExitStatus, 0);
    const std::string Made = Read("banks.AMOS");
    EXPECT_EQ(Made.substr(Made.size() - (Original.size() - BanksAt)), Original.substr(BanksAt));
}

TEST_F(MakeCommand, AMaskMakesEachProgramBesideItsListingInTheCaseItHas)
{
    Write("one.txt", "Print 1\r\n");
    Write("two.txt", "Print 2\r\n");
    Write("two.Amos", File(Line(Print)));
    const TRunResult Result = Run({"/m", "*.txt"});
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Result.Stderr, "");
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"one.AMOS", "one.txt", "two.Amos", "two.txt"}));
    EXPECT_EQ(Read("two.Amos"), File(Line(Print + Decimal(2)), "AMOS Basic v1.34") + "AmBs" + Word(0));
}

TEST_F(MakeCommand, AFileBesideThatIsNoProgramIsNotReplaced)
{
    Write("notes.txt", "Print 1\r\n");
    Write("notes.amos", "my own notes");
    const TRunResult Result = Run({"/m", "notes.txt"});
    EXPECT_EQ(Result.ExitStatus, 1);
    EXPECT_EQ(Result.Stderr, "lystrel: notes.txt: notes.amos is not an AMOS program: not replaced\n");
    EXPECT_EQ(Read("notes.amos"), "my own notes");
}

#ifndef _WIN32
TEST_F(MakeCommand, StandardInputGoesToStandardOutput)
{
    Write("in.txt", "Print 1\n");
    const TRunResult Result = RunProgram({"/m", "/o", "-"}, Dir.Path, Dir / "in.txt");
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Result.Stdout, File(Line(Print + Decimal(1)), "AMOS Basic v1.34") + "AmBs" + Word(0));
}
#endif

struct TErrorCase {
    const char* Error;
    std::string Listing;
    const char* Message; // after "lystrel: bad.txt:"
};

void PrintTo(const TErrorCase& Case, std::ostream* Out) { *Out << Case.Error; }

class MakeError : public MakeCommand, public ::testing::WithParamInterface<TErrorCase> {};

TEST_P(MakeError, IsToldAndKeepsTheProgram)
{
    const std::string Existing = File(Line(Print));
    Write("bad.txt", GetParam().Listing);
    Write("bad.amos", Existing);
    const TRunResult Result = Run({"/m", "bad.txt"});
    EXPECT_EQ(Result.ExitStatus, 1);
    EXPECT_EQ(Result.Stdout, "");
    EXPECT_EQ(Result.Stderr, std::string("lystrel: bad.txt:") + GetParam().Message + "\n");
    EXPECT_EQ(Read("bad.amos"), Existing);
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"bad.amos", "bad.txt"}));
}

std::string Repeated(const std::string& Text, int Times)
{
    std::string Result;
    while (Times-- > 0)
        Result += Text;
    return Result;
}

INSTANTIATE_TEST_SUITE_P(
    MakeProgram, MakeError,
    ::testing::Values(
        TErrorCase{"line too long", "Cls\n" + Repeated("A,", 100), "2:101: a line longer than a line record holds (255 words)"},
        TErrorCase{"string too long", "A$=\"" + std::string(256, 'x') + "\"", "1:4: a string longer than its length byte holds (255 bytes)"},
        TErrorCase{"comment too long", "Rem " + std::string(256, 'x'), "1:5: a comment longer than its length byte holds (255 bytes)"},
        TErrorCase{"name too long", std::string(255, 'A') + "=1", "1:1: a name longer than its length byte holds (254 bytes)"},
        TErrorCase{"unreadable marker", "Cls\n<Unreadable Line>",
                   "2:1: an <Unreadable ...> marker: the listing does not hold what the program held there"},
        TErrorCase{"malformed marker", "<Unknown Token 12>", "1:1: a malformed marker (<Unknown Token XXXX> or <Unknown Extended XXXXXX>)"},
        TErrorCase{"procedure without End Proc", "Cls\nProcedure P\nCls", "2:1: a Procedure without its End Proc"},
        TErrorCase{"control byte", "A=1\x01", "1:4: a control byte (0x01) outside strings and comments"},
        TErrorCase{"string not closed", "Print \"abc", "1:7: a string without its closing quote"},
        // Found after megabytes of records had been written out.
        TErrorCase{"fault far down", Repeated("Print 1\n", 200000) + "A=1\x01",
                   "200001:4: a control byte (0x01) outside strings and comments"},
        TErrorCase{"procedure open far down", "Procedure P\n" + Repeated("Print 1\n", 200000),
                   "1:1: a Procedure without its End Proc"}));

TEST_F(MakeCommand, ALargeProgramIsWrittenWholeAsStandardOutputShowsIt)
{
    // Megabytes of lines, with procedures short and long between them.
    std::string Listing;
    for (const int Lines : {1, 70000, 3, 120000, 0, 5000}) {
        Listing += Repeated("Print 1\r\n", 20000) + "Procedure P" + std::to_string(Lines) + "\r\n";
        Listing += Repeated("   Print \"in\"\r\n", Lines) + "End Proc\r\n";
    }
    Write("big.txt", Listing);
    ASSERT_EQ(Run({"/m", "big.txt"}).ExitStatus, 0);
    const TRunResult Shown = Run({"/m", "/o", "big.txt"});
    ASSERT_EQ(Shown.ExitStatus, 0);
    const std::string Program = Read("big.AMOS");
    EXPECT_TRUE(Program == Shown.Stdout) << "the file and standard output differ";
    // Each procedure's distance leads to its End Proc line.
    int32_t Pos = 17;
    const std::size_t End = 20 + static_cast<uint32_t>(ReadLongBE(Program, Pos));
    int Procedures = 0;
    for (std::size_t At = 20; At < End; At += 2 * static_cast<unsigned char>(Program[At])) {
        if (Program.compare(At + 2, 2, Word(0x0376)) != 0)
            continue;
        Pos = static_cast<int32_t>(At + 4 + 1);
        const std::size_t EndProc = At + 8 + static_cast<uint32_t>(ReadLongBE(Program, Pos));
        ++Procedures;
        EXPECT_EQ(Program.substr(EndProc, 4), Bytes({3, 1}) + Word(0x0390)) << "procedure " << Procedures;
    }
    EXPECT_EQ(Procedures, 6);
    fs::remove(Dir / "big.txt");
    ASSERT_EQ(Run({"big.AMOS"}).ExitStatus, 0);
    EXPECT_TRUE(Read("big.txt") == Listing) << "the program lists otherwise";
}

TEST_F(MakeCommand, AUtf8ListingIsReadWithU)
{
    const std::string Program = File(Line(Print + Text(0x0026, "caf\xE9")), "AMOS Basic v1.34") + "AmBs" + Word(0);
    Write("cafe.amos", Program);
    ASSERT_EQ(Run({"/u", "cafe.amos"}).ExitStatus, 0);
    EXPECT_EQ(Read("cafe.txt"), "Print \"caf\xC3\xA9\"\r\n");
    EXPECT_EQ(Run({"/m", "/u", "cafe.txt"}).ExitStatus, 0);
    EXPECT_EQ(Read("cafe.amos"), Program);
    // A character past what the Amiga's bytes hold.
    Write("cafe.txt", "Cls\r\nPrint \"\xE2\x82\xAC\"\r\n");
    const TRunResult Refused = Run({"/m", "/u", "cafe.txt"});
    EXPECT_EQ(Refused.ExitStatus, 1);
    EXPECT_EQ(Refused.Stderr, "lystrel: cafe.txt:2:8: no character of the Amiga's in UTF-8 (U+0000 to U+00FF)\n");
    EXPECT_EQ(Read("cafe.amos"), Program);
}

TEST_F(MakeCommand, ControlBytesInsideStringsAndCommentsAreTheProgramsOwn)
{
    Write("c.txt", std::string("Print \"a\x01\x7F\xFF\"\r\nRem \x02\x03", 20));
    ASSERT_EQ(Run({"/m", "c.txt"}).ExitStatus, 0);
    EXPECT_EQ(Read("c.AMOS"), File(Line(Print + Text(0x0026, "a\x01\x7F\xFF")) + Line(Text(0x064A, "\x02\x03")), "AMOS Basic v1.34")
                                  + "AmBs" + Word(0));
}

// ---------------------------------------------------------------- the corpus

std::vector<fs::path> CorpusPrograms()
{
    std::vector<fs::path> Programs;
    const char* Other = std::getenv("LYSTREL_CORPUS_DIR");
    const fs::path Root = fs::path(Other != nullptr ? Other : LYSTREL_CORPUS).lexically_normal();
    if (fs::is_directory(Root))
        for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Root))
            if (Entry.is_regular_file() && Entry.path().extension() == ".AMOS")
                Programs.push_back(Entry.path());
    std::sort(Programs.begin(), Programs.end());
    return Programs;
}

// The listing of Program under Switches, in memory.
std::string ListingOf(const std::string& Switches, const fs::path& Program)
{
    std::ostringstream Out, Err;
    RunLystrel("lystrel /o " + Switches + " \"" + Program.string() + "\"", Out, Err);
    return Out.str();
}

// Every real program's listing under Switches made into a program whose
// listing is the same, byte for byte; a program is left out only when Skipped
// says so of its listing, or of what /m told of it.
void ExpectRoundTrips(const std::string& Switches, bool (*Skipped)(const fs::path& Program, const std::string& Listing, const std::string& Problem))
{
    const std::vector<fs::path> Programs = CorpusPrograms();
    if (Programs.empty())
        GTEST_SKIP() << "no corpus of real AMOS programs at " << LYSTREL_CORPUS << " (nor LYSTREL_CORPUS_DIR), so no listing was made again";
    TTempDir Dir;
    int Same = 0, Left = 0;
    for (const fs::path& Program : Programs) {
        const std::string Listing = ListingOf(Switches, Program);
        const fs::path ListingFile = Dir / "listing.txt";
        WriteBytes(ListingFile, Listing);
        std::ostringstream Made, Problems;
        RunLystrel("lystrel /m /o " + Switches + " \"" + ListingFile.string() + "\"", Made, Problems);
        if (Skipped(Program, Listing, Problems.str())) {
            ++Left;
            continue;
        }
        ASSERT_EQ(Problems.str(), "") << Program;
        WriteBytes(Dir / "made.AMOS", Made.str());
        EXPECT_EQ(ListingOf(Switches, Dir / "made.AMOS"), Listing) << Program;
        ++Same;
    }
    std::cout << Same << " of " << Programs.size() << " programs made again with the same listing (" << (Switches.empty() ? "default" : Switches)
              << "), " << Left << " left out\n";
}

// The /p listing shows a body that holds no tokens as unreadable.
bool HasUnreadableBody(const fs::path& Program)
{
    return ListingOf("/p", Program).find("<Unreadable") != std::string::npos;
}

TEST(MakeProgramCorpus, EveryProListingMakesAProgramWithTheSameListing)
{
    ExpectRoundTrips("/p", [](const fs::path&, const std::string& Listing, const std::string&) {
        return Listing.find("<Unreadable") != std::string::npos;
    });
}

TEST(MakeProgramCorpus, EveryUtf8ProListingMakesAProgramWithTheSameListing)
{
    ExpectRoundTrips("/p /u", [](const fs::path&, const std::string& Listing, const std::string&) {
        return Listing.find("<Unreadable") != std::string::npos;
    });
}

TEST(MakeProgramCorpus, EveryDefaultListingMakesAProgramWithTheSameListing)
{
    // Left out: a listing with control bytes outside strings and comments (a
    // name read out of step), and the listing of a body that holds no tokens.
    ExpectRoundTrips("", [](const fs::path& Program, const std::string&, const std::string& Problem) {
        return Problem.find("a control byte") != std::string::npos || HasUnreadableBody(Program);
    });
}

// The line records of a program's source, each as it is stored.
std::vector<std::string_view> RecordsOf(std::string_view Program)
{
    std::vector<std::string_view> Records;
    int32_t Pos = ProgramHeaderSize + 1;
    const std::size_t End = std::min<std::size_t>(Program.size(), SourceOffset + static_cast<uint32_t>(ReadLongBE(Program, Pos)));
    for (std::size_t At = SourceOffset; At + 1 < End && Program[At] != 0;) {
        const std::size_t Size = 2 * static_cast<unsigned char>(Program[At]);
        Records.push_back(Program.substr(At, std::min(Size, End - At)));
        At += Size;
    }
    return Records;
}

// A line record with what the editor fills in when it tests a program set to
// zero: where a name lies and its array flag, every keyword's inline data
// (the jumps of For, If, On, Data..., the values of Equ, Lvo, Struc), a
// procedure header's word and flags; an empty line's indentation 0 as 1.
// Unless Exact, also what a listing does not show as stored: a comment's
// text, and with it the record's length and a procedure's distance. A record
// that cannot be walked is kept whole.
std::string Masked(std::string_view Record, const TAMOSHandler& Tables, bool Exact)
{
    const auto Byte = [&Record](std::size_t Pos) { return Pos < Record.size() ? static_cast<unsigned char>(Record[Pos]) : 0; };
    std::string Out = {static_cast<char>(Exact ? Byte(0) : 0), static_cast<char>(Record.size() == 4 && Byte(1) == 0 ? 1 : Byte(1))};
    // The payload of Size bytes at At, with Count bytes from Zeros on as zeros.
    const auto Take = [&](std::size_t At, std::size_t Size, std::size_t Zeros = 0, std::size_t Count = 0) {
        for (std::size_t Pos = At; Pos < At + Size; ++Pos)
            Out += Pos >= At + Zeros && Pos < At + Zeros + Count ? '\0' : static_cast<char>(Byte(Pos));
    };
    for (std::size_t At = 2; At + 2 <= Record.size();) {
        const int32_t Code = Byte(At) << 8 | Byte(At + 1);
        Take(At, 2);
        At += 2;
        if (Code == 0)
            return At == Record.size() ? Out : std::string(Record);
        if (Code == VariableCode || Code == LabelCode || Code == ProcedureCallCode || Code == LabelReferenceCode) {
            const std::size_t Size = 4 + (Byte(At + 2) + 1u) / 2 * 2;
            Take(At, 3, 0, 2);
            Out += static_cast<char>(Byte(At + 3) & ~0x40);
            Take(At + 4, Size - 4);
            At += Size;
        } else if (Code == DoubleQuotedCode || Code == SingleQuotedCode || Code == RemCode || Code == ApostropheCode) {
            const std::size_t Size = 2 + (Byte(At + 1) + 1u) / 2 * 2;
            if (Exact || (Code != RemCode && Code != ApostropheCode))
                Take(At, Size);
            At += Size;
        } else if (Code == BinaryCode || Code == HexadecimalCode || Code == DecimalCode || Code == FloatCode) {
            Take(At, 4);
            At += 4;
        } else if (Code == ExtensionCode) {
            const TAMOSToken* Entry = Tables.FindToken(Byte(At) * 65536 + (Byte(At + 2) << 8 | Byte(At + 3)));
            const std::size_t Skip = Entry != nullptr ? Entry->SkipBytes : 0;
            Take(At, 4 + Skip, 4, Skip);
            At += 4 + Skip;
        } else if (Code == ProcedureCode) {
            Take(At, ProcedureDataBytes, Exact ? 4 : 0, Exact ? 3 : 7);
            At += ProcedureDataBytes;
        } else {
            const TAMOSToken* Entry = Tables.FindToken(Code);
            const std::size_t Skip = Entry != nullptr ? Entry->SkipBytes : 0;
            Take(At, Skip, 0, Skip);
            At += Skip;
        }
    }
    return std::string(Record);
}

// What a listing is made into a program over: nothing, a program of the
// original's header and no lines, which tells how its lines are held, or a
// copy of the original, as a listing edited beside its program is made again.
enum class TMadeOver { Nothing, Header, Original };

// Every real program made again from its listing under Switches: its line
// records against the original's, masked as Masked says, pooled over all
// programs that are made again. The lines that differ are named.
double RecordAgreement(const std::string& Switches, bool Exact, TMadeOver Over = TMadeOver::Nothing)
{
    std::ostringstream Messages;
    TAMOSHandler Tables(Messages);
    Tables.GenerateTokenTable();
    Tables.NameTokens(BuiltInProNames());
    TTempDir Dir;
    std::size_t Lines = 0, Same = 0;
    std::vector<std::string> Differing;
    for (const fs::path& Program : CorpusPrograms()) {
        const std::string Listing = ListingOf(Switches, Program);
        if (Listing.find("<Unreadable") != std::string::npos)
            continue;
        WriteBytes(Dir / "listing.txt", Listing);
        const std::string Original = ReadBytes(Program);
        fs::remove(Dir / "listing.AMOS");
        if (Over == TMadeOver::Header)
            WriteBytes(Dir / "listing.AMOS", File("", Original.substr(0, ProgramHeaderSize)) + "AmBs" + Word(0));
        else if (Over == TMadeOver::Original)
            WriteBytes(Dir / "listing.AMOS", Original);
        std::ostringstream Made, Problems;
        RunLystrel("lystrel /m /o " + Switches + " \"" + (Dir / "listing.txt").string() + "\"", Made, Problems);
        if (!Problems.str().empty())
            continue;
        const std::string Again = Made.str();
        const std::vector<std::string_view> Old = RecordsOf(Original), New = RecordsOf(Again);
        for (std::size_t Index = 0; Index < std::max(Old.size(), New.size()); ++Index) {
            ++Lines;
            if (Index < Old.size() && Index < New.size() && Masked(Old[Index], Tables, Exact) == Masked(New[Index], Tables, Exact))
                ++Same;
            else if (Differing.size() < 40)
                Differing.push_back(Program.filename().string() + ":" + std::to_string(Index + 1));
        }
    }
    std::cout << Same << " of " << Lines << " line records the same (" << Switches << (Exact ? "" : ", comments' texts masked")
              << (Over == TMadeOver::Header ? ", each made over its header" : Over == TMadeOver::Original ? ", each made over its program" : "")
              << ")";
    for (std::size_t Index = 0; Index < Differing.size(); ++Index)
        std::cout << (Index == 0 ? "; differing, first: " : ", ") << Differing[Index];
    std::cout << "\n";
    return Lines == 0 ? 1.0 : static_cast<double>(Same) / static_cast<double>(Lines);
}

// The AMOS editor's own text of two programs, beside the corpus.
fs::path EditorExports()
{
    const char* Other = std::getenv("LYSTREL_CORPUS_DIR");
    return (fs::path(Other != nullptr ? Other : LYSTREL_CORPUS) / ".." / ".." / "editor-exports").lexically_normal();
}

TEST(MakeProgramCorpus, TheEditorsOwnTextGivesTheProgramsRecords)
{
    const fs::path Folder = EditorExports();
    if (!fs::is_directory(Folder))
        GTEST_SKIP() << "no editor exports at " << Folder << ", so no editor's text was read back";
    std::ostringstream Messages;
    TAMOSHandler Tables(Messages);
    Tables.GenerateTokenTable();
    Tables.NameTokens(BuiltInProNames());
    for (const char* Name : {"Check_CLib", "Make_Toktable"}) {
        std::ostringstream Made, Problems;
        RunLystrel("lystrel /m /o /p \"" + (Folder / (std::string(Name) + ".Asc")).string() + "\"", Made, Problems);
        ASSERT_EQ(Problems.str(), "") << Name;
        const std::string Original = ReadBytes(Folder / (std::string(Name) + ".AMOS")), Again = Made.str();
        const std::vector<std::string_view> Old = RecordsOf(Original), New = RecordsOf(Again);
        std::size_t Same = 0;
        std::string Differing;
        for (std::size_t Index = 0; Index < Old.size(); ++Index) {
            if (Index < New.size() && Masked(Old[Index], Tables, true) == Masked(New[Index], Tables, true))
                ++Same;
            else
                Differing += " " + std::to_string(Index + 1);
        }
        // What stays apart: "Close " where the editor writes the blank of a
        // code without one.
        EXPECT_GE(Same * 100, Old.size() * 95) << Name << ": lines" << Differing << " differ";
        std::cout << Name << ": " << Same << " of " << Old.size() << " line records the same; differing:" << Differing << "\n";
    }
}

TEST(MakeProgramCorpus, EveryEditorTextMakesAProgramWithTheSameText)
{
    ExpectRoundTrips("/e", [](const fs::path&, const std::string& Listing, const std::string&) {
        return Listing.find("<Unreadable") != std::string::npos;
    });
}

TEST(MakeProgramCorpus, EditorTextsGiveTheOriginalsRecords)
{
    if (CorpusPrograms().empty())
        GTEST_SKIP() << "no corpus of real AMOS programs at " << LYSTREL_CORPUS << " (nor LYSTREL_CORPUS_DIR), so no record was compared";
    // Apart stays what no listing shows and differs by whether a program was
    // ever tested: the first code an untested AMOS Basic program keeps of a
    // keyword whose parameters choose another, the 0 it holds behind an
    // extension keyword's number (a new program holds the counts, as most
    // lines of real programs do), names after Goto stored as variables, and
    // procedure distances left 0.
    EXPECT_GE(RecordAgreement("/e", true), 0.98);
}

TEST(MakeProgramCorpus, EditorTextsMadeOverTheirHeadersGiveTheOriginalsRecords)
{
    if (CorpusPrograms().empty())
        GTEST_SKIP() << "no corpus of real AMOS programs at " << LYSTREL_CORPUS << " (nor LYSTREL_CORPUS_DIR), so no record was compared";
    // The header tells how a program holds its lines, and no line is kept.
    // Apart stay the names AMOS Basic's programs leave as variables, with
    // their procedure distances 0, and the codes some of them hold chosen by parameters.
    EXPECT_GE(RecordAgreement("/e", true, TMadeOver::Header), 0.99);
}

TEST(MakeProgramCorpus, EditorTextsMadeOverTheirProgramsKeepTheirRecords)
{
    if (CorpusPrograms().empty())
        GTEST_SKIP() << "no corpus of real AMOS programs at " << LYSTREL_CORPUS << " (nor LYSTREL_CORPUS_DIR), so no record was compared";
    // A line listed as it was keeps its record. Apart stay the procedure
    // distances, computed where a program holds 0 or one its editing left behind.
    EXPECT_GE(RecordAgreement("/e", true, TMadeOver::Original), 0.995);
}

TEST(MakeProgramCorpus, ProListingsGiveTheOriginalsRecordsButTheirComments)
{
    if (CorpusPrograms().empty())
        GTEST_SKIP() << "no corpus of real AMOS programs at " << LYSTREL_CORPUS << " (nor LYSTREL_CORPUS_DIR), so no record was compared";
    // A /p listing trims its comments and cannot show which of two codes
    // listed alike a program held: not all its records come back.
    EXPECT_GE(RecordAgreement("/p", false), 0.98);
}

} // namespace
