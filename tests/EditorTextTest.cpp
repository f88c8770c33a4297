// The text AMOS Professional's editor saves (/e): every rule of its form on
// programs built here, the switch as a user runs it, and the two programs
// whose own editor text is kept beside the project, byte for byte.
#include "AmosBytes.h"
#include "Converter.h"
#include "NamingSources.h"
#include "ProcessRunner.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

using TLines = std::vector<std::string>;

// Constants in one source file are initialised in the order they are defined, so these tokens must
// stay above Program, which is built from Print, Colon and EndIf further down. The name is stored
// as "a", yet the expected texts show "A": the converter writes names in capitals.
const std::string A = Name(0x0006, "a");
const std::string Equals = Word(0xFFA2), Colon = Word(0x0054), Open = Word(0x0074), Close = Word(0x007C);
const std::string Print = Word(0x0476), EndIf = Word(0x02DA), If = WithData(0x02BE, 2);

TOptions EditorOptions()
{
    TOptions Options;
    Options.InStep = true;
    Options.EditorText = true;
    return Options;
}

// The editor's text of Source, converted as /e converts it.
TLines EditorLines(const std::string& Source)
{
    // A new converter for each call, so no state from one case can reach the next.
    TConverter Conversion{EditorOptions()};
    // The names must be in place before Convert runs, since the expected texts hold the libraries'
    // spelling where it differs from the built-in table's.
    Conversion.Handler.NameTokens(BuiltInProNames());
    const TConversion Result = Conversion.Convert(File(Source));
    // EXPECT rather than ASSERT, because googletest's ASSERT macros work only in functions that
    // return void. After a refusal the lines are still returned and compared.
    EXPECT_TRUE(Result.Accepted);
    return Result.Lines;
}

// Tokens is the content of one record without its framing, which Line adds in the loop. Text is
// the line expected for it, and Rule only names the case when a check fails.
struct TFormCase {
    const char* Rule;
    std::string Tokens;
    std::string Text;
};

TEST(EditorText, EachLineIsWrittenByTheEditorsRules)
{
    // The blanks follow from what is already written. Print leaves "Print ", so the colon adds
    // none and the result is "Print : End If "; in "A=1" the last character is a digit, so the
    // colon brings its own blank and gives "A=1 : Print A".
    const TFormCase Cases[] = {
        {"a keyword's stored blank stays at the line's end", EndIf, "End If "},
        {"a blank behind every instruction, with no parameters too", Word(0x0426), "Break Off "},
        {"a function takes none", A + Equals + Word(0x0614) + Open + A + Close, "A=Varptr(A)"},
        {"the libraries' spelling over the built-in table's", Word(0x0614) + Open + A + Close, "Varptr(A)"},
        {"an extension's instruction, spelled by its library", Extension(1, 0x002C), "Music Off "},
        {"an apostrophe comment as stored, blanks and all", Text(0x0652, " CHECK  "), "' CHECK  "},
        {"an empty comment", Text(0x0652, ""), "'"},
        {"Rem as its library spells it, the text as stored", Text(0x064A, " note "), "Rem note "},
        {"no blank before an opening bracket", If + Open + A + Close + Equals + Decimal(0), "If(A)=0"},
        {"a colon behind a blank takes no other", Print + Colon + EndIf, "Print : End If "},
        {"a colon behind a word takes a blank", A + Equals + Decimal(1) + Colon + Print + A, "A=1 : Print A"},
        {"and behind a comma", Word(0x1378) + Decimal(0) + Word(0x005C) + Colon + EndIf, "Locate 0, : End If "},
        {"a keyword that starts with a letter is kept apart from a word", WithData(0x023C, 2) + A + Equals + Decimal(1) + Word(0x0094) + A,
         "For A=1 To A"},
        {"and from a closing bracket", Word(0x0614) + Open + A + Close + Word(0x0094), "Varptr(A) To "},
        {"a keyword with inline data as well", Decimal(1) + WithData(0x02D0, 2) + A, "1 Else A"},
        {"and an extension's keyword", A + Extension(1, 0x002C), "A Music Off "},
        {"but not from an operator or a comma", A + Equals + Word(0x0614) + Word(0x005C) + Word(0x0614), "A=Varptr,Varptr"},
        {"hexadecimal without leading zeros", Hexadecimal(0x0D) + Word(0x005C) + Hexadecimal(0) + Word(0x005C) + Hexadecimal(-1),
         "$D,$0,$FFFFFFFF"},
        {"binary as its digits", Binary(5) + Word(0x005C) + Binary(0), "%101,%0"},
        {"floats in the listing's form", Float({0x80, 0x00, 0x00, 0x41}), "1.00"},
        {"a label that ends its line ends at its colon", Name(0x000C, "fin"), "FIN:"},
        {"a label before a statement keeps its blank", Name(0x000C, "fin") + Print, "FIN: Print "},
    };
    for (const TFormCase& Case : Cases) {
        SCOPED_TRACE(Case.Rule);
        // The Cls record behind the case shows that reading went on at the right place: tokens
        // taken with a wrong length would spoil or lose the second line.
        EXPECT_EQ(EditorLines(Line(Case.Tokens) + Line(Word(0x0BAE))), (TLines{Case.Text, "Cls "}));
    }
}

// The stored indentation counts from one: 3 gives two blanks before Print, and 4 gives three
// blanks on a line that holds nothing else.
TEST(EditorText, EveryRecordIsListedWithItsIndentation)
{
    // The listing leaves the last empty record out and trims an indented empty one.
    EXPECT_EQ(EditorLines(Line(Print, 3) + Line("", 4) + Line("")), (TLines{"  Print ", "   ", ""}));
    // Zeros behind the last record are no record.
    EXPECT_EQ(EditorLines(Line(Print) + std::string(6, '\0')), (TLines{"Print "}));
}

TEST(EditorText, TheListingsFormStaysAsItWas)
{
    TConverter Listing{TOptions{}};
    Listing.Handler.NameTokens(BuiltInProNames());
    // Chosen so that the two forms differ in each line: the blanks around the colon and at the
    // line's end, the zeros of $000D, the blanks in the comment, and the last empty record.
    const std::string Source = Line(Print + Colon + EndIf) + Line(Hexadecimal(0x0D) + Text(0x0652, " x ")) + Line("");
    EXPECT_EQ(Listing.Convert(File(Source)).Lines, (TLines{"Print  : End If", "$000D'x"}));
    // The same converter, switched to the editor's form and back.
    SetOption(Listing.Handler, &TListingOptions::EditorText, true);
    EXPECT_EQ(Listing.Convert(File(Source)).Lines, (TLines{"Print : End If ", "$D' x ", ""}));
    // Switching back must give the first result again, which shows that the editor's form leaves
    // nothing behind in the converter.
    SetOption(Listing.Handler, &TListingOptions::EditorText, false);
    EXPECT_EQ(Listing.Convert(File(Source)).Lines, (TLines{"Print  : End If", "$000D'x"}));
}

// googletest builds a new fixture for each test, so files written by one test are not seen by
// another.
class EditorSwitch : public ::testing::Test {
protected:
    // The program's working folder is the temporary one, so bare names such as game.amos are found
    // there.
    TRunResult Run(const std::vector<std::string>& Arguments) { return RunProgram(Arguments, Dir.Path); }

    TTempDir Dir;
};

// A comment with a byte of the Amiga's own characters, and a last empty record.
const std::string Program = File(Line(Text(0x0652, " caf\xE9 ")) + Line(Print + Colon + EndIf) + Line(""));
// The blank after \xE9 also ends the escape, which would otherwise take in any hex digits that
// follow. The last empty record is the second of the two line feeds at the end.
const std::string ProgramText = "' caf\xE9 \nPrint : End If \n\n";

TEST_F(EditorSwitch, WritesTheAscBesideTheProgramWithLineFeeds)
{
    WriteBytes(Dir / "game.amos", Program);
    // A listing already in place must survive, as /e writes to game.Asc instead.
    WriteBytes(Dir / "game.txt", "kept");
    const TRunResult Result = Run({"/e", "game.amos"});
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Result.Stderr, "");
    EXPECT_EQ(ReadBytes(Dir / "game.Asc"), ProgramText);
    EXPECT_EQ(ReadBytes(Dir / "game.txt"), "kept");
}

TEST_F(EditorSwitch, ListingOnlyAndUtf8GiveTheSameText)
{
    WriteBytes(Dir / "game.amos", Program);
    const TRunResult Shown = Run({"/e", "/o", "game.amos"});
    EXPECT_EQ(Shown.ExitStatus, 0);
    EXPECT_EQ(Shown.Stdout, ProgramText);
    // Without /u the byte E9 comes out as stored; with it the same character becomes the two bytes
    // C3 A9.
    const TRunResult Utf8 = Run({"/e", "/o", "/u", "game.amos"});
    EXPECT_EQ(Utf8.Stdout, "' caf\xC3\xA9 \nPrint : End If \n\n");
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos"}));
}

TEST_F(EditorSwitch, WorksWithFolderTreesAndBreakOnError)
{
    fs::create_directories(Dir / "tree" / "sub");
    // The listing ends with the line that holds the unknown token.
    WriteBytes(Dir / "tree" / "sub" / "game.amos", File(Line(Print) + Line(Word(0x0BAD)) + Line(EndIf)));
    const TRunResult Result = Run({"/e", "/a", "/b", "tree"});
    EXPECT_EQ(Result.ExitStatus, 0);
    // Only the start of the message is compared, so the position itself is not checked here.
    EXPECT_NE(Result.Stdout.find("Error at file position $"), std::string::npos);
    EXPECT_EQ(ReadBytes(Dir / "tree" / "sub" / "game.Asc"), "Print \n<Unknown Token 0BAD>\n");
    EXPECT_FALSE(fs::exists(Dir / "tree" / "sub" / "game.txt"));
}

TEST_F(EditorSwitch, IsRefusedWithTheSwitchesThatChangeTheText)
{
    WriteBytes(Dir / "game.amos", Program);
    for (const char* Other : {"/r", "/l"}) {
        const TRunResult Result = Run({"/e", Other, "game.amos"});
        // The refusal must come before any work: nothing on standard output and no new file in the
        // folder.
        EXPECT_EQ(Result.ExitStatus, 2) << Other;
        EXPECT_NE(Result.Stderr.find("unknown combination"), std::string::npos) << Other;
        EXPECT_EQ(Result.Stdout, "") << Other;
        EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos"})) << Other;
    }
}

// The programs whose text the AMOS editor saved itself: the text /e writes
// is that text, byte for byte.
TEST_F(EditorSwitch, IsTheEditorsOwnTextOfRealPrograms)
{
    const fs::path Exports = LYSTREL_EDITOR_EXPORTS;
    if (!fs::is_directory(Exports))
        GTEST_SKIP() << "no programs with the editor's own text at " << Exports << ", so none was compared";
    int Compared = 0;
    for (const fs::directory_entry& Entry : fs::directory_iterator(Exports)) {
        const fs::path Saved = fs::path(Entry.path()).replace_extension(".Asc");
        if (Entry.path().extension() != ".AMOS" || !fs::exists(Saved))
            continue;
        SCOPED_TRACE(Entry.path().filename().string());
        const std::string Expected = ReadBytes(Saved);
        // The program is converted from a copy, because in its own folder the output could land on
        // the saved text it is compared with.
        fs::copy_file(Entry.path(), Dir / "program.AMOS", fs::copy_options::overwrite_existing);
        const TRunResult Written = Run({"/e", "program.AMOS"});
        EXPECT_EQ(Written.ExitStatus, 0);
        EXPECT_EQ(ReadBytes(Dir / "program.Asc"), Expected);
        const TRunResult Shown = Run({"/e", "/o", "program.AMOS"});
        EXPECT_EQ(Shown.Stdout, Expected);
        ++Compared;
    }
    // Without this count, a folder that holds no matching pair would pass with nothing compared.
    EXPECT_GT(Compared, 0) << "no program with its .Asc in " << Exports;
}

} // namespace
