/*
 * Tests the path from the bytes of a tokenised AMOS Basic file to its text listing: the header
 * check, the decoding of line records, the numbering and tidying of lines, and the writing of the
 * listing file. Sources are built in memory from small byte builders, given to a handler with
 * ReadSource, and then taken out one line at a time with DecodeLine, all at once with Detokenize,
 * or through SaveFile. A handler keeps its reading position, options and keyword names between
 * calls, so a source must be read before lines are asked for, and several tests use one handler
 * repeatedly to show that nothing is left over from the source before.
 */
#include "AMOSHandler.h"

#include "AmosBytes.h"
#include "Converter.h"
#include "Lystrel.h"
#include "Platform.h"
#include "ProgramText.h"
#include "RunError.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Amos::Bytes;
using Amos::Line;
using Amos::Word;
using Lines = std::vector<std::string>;

// With the built-in keywords this code lists as "Cls" with no blank behind it, so two in a row
// give "ClsCls". Code 0x0BB8, used further down, gives the same word with a trailing blank.
constexpr uint16_t Cls = 0x0BAE;
// No keyword has this code, neither in the built-in set nor in the tables made below, so it
// decodes to the marker "<Unknown Token 0BAD>".
constexpr uint16_t Unknown = 0x0BAD;

// A converter with the built-in keywords, its messages kept in Out.
class Converter : public ::testing::Test {
protected:
    // The check on Accepted does not stop the test, so a refused file still returns whatever lines
    // there are and the caller's comparison fails as well.
    Lines List(const std::string& FileBytes)
    {
        const Amos::TConversion Result = Conversion.Convert(FileBytes);
        EXPECT_TRUE(Result.Accepted);
        return Result.Lines;
    }
    // File puts a sixteen-byte header and a four-byte source length in front, so the first record
    // starts at offset 20.
    Lines ListSource(const std::string& Source) { return List(Amos::File(Source)); }
    // The one listing line of a source that holds one line of these tokens.
    std::string Decode(const std::string& Tokens, int Indentation = 1)
    {
        // A wrong number of lines comes back as a text such as "(2 lines)". The comparison then
        // fails with a readable message, and no element of an empty listing is touched.
        const Lines Listing = ListSource(Line(Tokens, Indentation));
        return Listing.size() == 1 ? Listing[0] : "(" + std::to_string(Listing.size()) + " lines)";
    }

    // Conversion must stay declared before Out and Handler: members are initialised in the order
    // of their declaration, and both references are bound to parts of it.
    Amos::TConverter Conversion;
    std::ostringstream& Out = Conversion.Messages;
    TAMOSHandler& Handler = Conversion.Handler;
};

// ---------------------------------------------------------------- source reader

struct THeaderCase {
    // Printed only when a comparison fails, to tell which row of the table it was.
    const char* What;
    std::string FileBytes;
    bool Valid;
    std::string Messages; // with Verbose
};

// Runs each header twice, with and without Verbose. The verdict must be the same both times; only
// the messages differ.
TEST_F(Converter, HeaderIsCheckedAndReported)
{
    // A record with no tokens takes four bytes: word count 2, indentation, and the end code
    // 0x0000. With 16 bytes of header and 4 of length that makes the 24 bytes reported below.
    const std::string EmptyLine = Line("");
    // The rows show what the check depends on. "AMOS" must be in capitals and a zero byte may not
    // come before offset 12, while other bytes, even ones above 127, pass. A capital V at offset
    // 11 marks the file as tested. The length is shown as a signed 32-bit number, so 0xFFFFFFFE
    // reads as -2, and a negative length does not make the header invalid.
    const THeaderCase Cases[] = {
        {"tested", Amos::File(EmptyLine), true,
         "Input:  \"game.amos\" (24 bytes)\nHeader: \"AMOS Basic V1.34\"\nThe file has been tested.\n"
         "Data Length: 4 bytes\n\n"},
        {"lower-case v: not tested", Amos::File(EmptyLine, "AMOS Basic v1.34"), true,
         "Input:  \"game.amos\" (24 bytes)\nHeader: \"AMOS Basic v1.34\"\nThe file has not been tested.\n"
         "Data Length: 4 bytes\n\n"},
        {"zero byte at offset 12: twelve-byte header", Amos::File(EmptyLine, std::string("AMOS Basic V\0xyz", 16)), true,
         "Input:  \"game.amos\" (24 bytes)\nHeader: \"AMOS Basic V\"\nThe file has been tested.\n"
         "Data Length: 4 bytes\n\n"},
        {"zero byte at offset 11", Amos::File(EmptyLine, std::string("AMOS Basic \0xyzw", 16)), false,
         "Input:  \"game.amos\" (24 bytes)\nHeader: \"AMOS Basic \"\nError: invalid header, aborting.\n"},
        {"lower-case amos", Amos::File(EmptyLine, "amos Basic V1.34"), false,
         "Input:  \"game.amos\" (24 bytes)\nHeader: \"amos Basic V1.34\"\nError: invalid header, aborting.\n"},
        {"empty file", "", false, "Input:  \"game.amos\" (0 bytes)\nHeader: \"\"\nError: invalid header, aborting.\n"},
        {"negative source length", Amos::File(EmptyLine, "AMOS Basic V1.34", 0xFFFFFFFE), true,
         "Input:  \"game.amos\" (24 bytes)\nHeader: \"AMOS Basic V1.34\"\nThe file has been tested.\n"
         "Data Length: -2 bytes\n\n"},
        {"header without source length", "AMOS Basic V1", true,
         "Input:  \"game.amos\" (13 bytes)\nHeader: \"AMOS Basic V1\"\nThe file has been tested.\n"
         "Data Length: 0 bytes\n\n"},
        {"high bytes shown as they are", Amos::File(EmptyLine, "AMOS\xE9\xFF" "asic V1.34"), true,
         "Input:  \"game.amos\" (24 bytes)\nHeader: \"AMOS\xE9\xFF" "asic V1.34\"\nThe file has been tested.\n"
         "Data Length: 4 bytes\n\n"},
    };
    for (const THeaderCase& Case : Cases) {
        for (bool Verbose : {true, false}) {
            // The stream gathers text across rounds, so it is emptied before each read.
            Out.str("");
            SetOption(Handler, &TListingOptions::Verbose, Verbose);
            EXPECT_EQ(Handler.ReadSource("game.amos", Case.FileBytes), Case.Valid) << Case.What;
            // Without Verbose a valid header says nothing, but the error line for an invalid one
            // still appears.
            const std::string Quiet = Case.Valid ? "" : "Error: invalid header, aborting.\n";
            EXPECT_EQ(Out.str(), Verbose ? Case.Messages : Quiet) << Case.What;
        }
    }
}

// A file that cannot be read is treated like an empty one: zero bytes, an empty header and the
// usual error line.
TEST_F(Converter, MissingFileIsAnInvalidHeader)
{
    SetOption(Handler, &TListingOptions::Verbose, true);
    EXPECT_FALSE(Handler.ReadFile("no/such/file.amos"));
    EXPECT_EQ(Out.str(), "Input:  \"no/such/file.amos\" (0 bytes)\nHeader: \"\"\nError: invalid header, aborting.\n");
}

// Three sources go through the same handler. The one in the middle is read directly and saved
// under an empty name, so none of its lines appear, and the third must still start at its own
// first record with "8".
TEST_F(Converter, EachFileStartsAfterItsOwnHeader)
{
    EXPECT_EQ(ListSource(Line(Word(Cls)) + Line(Word(Cls))), (Lines{"Cls", "Cls"}));
    ASSERT_TRUE(Handler.ReadSource("b.amos", Amos::File(Line(Amos::Decimal(7)))));
    SaveFile(Handler, "", false, Out);
    EXPECT_EQ(ListSource(Line(Amos::Decimal(8)) + Line(Amos::Decimal(9))), (Lines{"8", "9"}));
}

// ---------------------------------------------------------------- line decoder

TEST_F(Converter, ForLoopRecordDecodesWordForWord)
{
    // Written out by hand: 0x10 is the count of 16 words, 32 bytes with the count itself included,
    // and 0x01 the indentation. Then come the tokens and the end code 0x0000.
    const std::string ForLine = Bytes({0x10, 0x01, 0x02, 0x3C, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x01, 0x00, 0x69, 0x00, 0xFF, 0xA2,
                                       0x00, 0x3E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x94, 0x00, 0x3E, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00});
    // Compares the builders with the handwritten bytes. The other tests rely on these builders, so
    // a mistake in them shows up here first and not as a decoder failure. It is an ASSERT because
    // the rest means nothing if the two differ.
    ASSERT_EQ(ForLine, Line(Amos::WithData(0x023C, 2) + Amos::Name(0x0006, "i") + Word(0xFFA2) + Amos::Decimal(1) + Word(0x0094)
                            + Amos::Decimal(10)));
    ASSERT_TRUE(Handler.ReadSource("game.amos", Amos::File(ForLine + Line(Word(Cls)))));
    EXPECT_EQ(Handler.DecodeLine(), "For I=1 To 10");
    // The next record begins 32 bytes on.
    EXPECT_EQ(Handler.DecodeLine(), "Cls");
}

// One row of the decoder tables. Tokens holds only the codes and their data; the count, the
// indentation and, where wanted, the end code are added by the test that uses the row.
struct TLineCase {
    const char* What;
    std::string Tokens;
    std::string Text;
};

TEST_F(Converter, TokensDecodeToText)
{
    using namespace Amos;
    // Some rows need working out. Only the two low flag bits choose a suffix, so 0xFC gives none.
    // The float bytes C9 0F DB are a fraction of 0.7854 and 0x42 is the exponent 2 plus 64, so
    // 0.7854 times 4 is listed as 3.14. In the string with a zero byte, reading goes on directly
    // behind that zero, at an odd offset, where 0B AE is Cls and the padding and end code then
    // supply the zero word that ends the line.
    const TLineCase Cases[] = {
        {"variable", Name(0x0006, "abc"), "ABC"},
        {"float variable", Name(0x0006, "abc", 1), "ABC#"},
        {"string variable", Name(0x0006, "abc", 2), "ABC$"},
        {"both flags: float wins", Name(0x0006, "abc", 3), "ABC#"},
        {"other flag bits ignored", Name(0x0006, "abc", 0xFC), "ABC"},
        {"only a to z upper-cased", Name(0x0006, "a_1\xE9z"), "A_1\xE9Z"},
        {"bytes next to a to z kept", Name(0x0006, "`a{z@A[Z\x80\x9A\xE1\xFF"), "`A{Z@A[Z\x80\x9A\xE1\xFF"},
        {"a name longer than a block", Name(0x0006, "abcdefghijklmnopqrstuvwxyz`{"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ`{"},
        {"procedure call", Name(0x0012, "myproc") + Word(Cls), "MYPROCCls"},
        {"label reference", Word(0x02A8) + Name(0x0018, "there", 2), "Goto THERE$"},
        {"label definition, no suffix", Name(0x000C, "start", 1) + Word(Cls), "START: Cls"},
        {"label ending the line loses its space", Name(0x000C, "start"), "START:"},
        {"double-quoted string", Text(0x0026, "hi"), "\"hi\""},
        {"single-quoted string", Text(0x002E, "hi"), "'hi'"},
        {"odd-length string and quotes inside", Text(0x0026, "a\"b") + Word(Cls), "\"a\"b\"Cls"},
        {"empty string", Text(0x0026, ""), "\"\""},
        {"string bytes unchanged", Text(0x0026, "\x01\xA9\xFF" "ab  "), "\"\x01\xA9\xFF" "ab  \""},
        {"zero byte ends a text; the rest reads as codes", Text(0x0026, std::string("ab\0\x0B\xAE", 5)), "\"ab\"Cls"},
        {"Rem comment trimmed", Text(0x064A, "  note ") + Word(Cls), "Rem noteCls"},
        {"apostrophe comment", Text(0x0652, "  note "), "'note"},
        {"decimal", Decimal(-1), "-1"},
        {"decimal extremes", Decimal(INT32_MIN) + Word(0x005C) + Decimal(INT32_MAX), "-2147483648,2147483647"},
        {"hexadecimal all bits", Hexadecimal(-1), "$FFFFFFFF"},
        {"hexadecimal padded to four", Hexadecimal(0x1F), "$001F"},
        {"hexadecimal five digits", Hexadecimal(0x12345), "$12345"},
        {"binary", Binary(5), "<%>5"},
        {"negative binary", Binary(-3), "<%>-3"},
        {"floating point", Float({0xC9, 0x0F, 0xDB, 0x42}), "3.14"},
        {"procedure header", Procedure() + Name(0x0006, "hello", 2), "Procedure HELLO$"},
        {"inline data skipped", WithData(0x02BE, 2) + Name(0x0006, "a") + Word(0x02C6) + Word(Cls), "If A Then Cls"},
        {"four bytes of inline data", WithData(0x0290, 4) + Name(0x0006, "a") + Word(0xFFAC) + Decimal(2), "Exit If A<2"},
        {"word operators", Decimal(1) + Word(0xFF4C) + Decimal(2) + Word(0xFFD4) + Decimal(3), "1 or 2 mod 3"},
        {"extension keyword", Extension(1, 0x002C), "Music Off"},
        {"extension 19", Extension(0x13, 0x0028) + Decimal(1), "St Play 1"},
        {"extension 2", Extension(2, 0x0056), "Unpack"},
        {"extension 0 shares the core codes", Word(Cls) + Extension(0, 0x0054) + Word(Cls), "Cls : Cls"},
        {"unknown extension: six digits", Extension(3, 0x0012), "<Unknown Extended 030012>"},
        {"unknown keyword", Word(Unknown), "<Unknown Token 0BAD>"},
        {"code between two keys", Word(0x0096) + Word(Cls), "<Unknown Token 0096>Cls"},
        {"odd key", Word(0x1351) + Decimal(1), "Window 1"},
        {"trailing blanks trimmed", Word(0x0BB8), "Cls"},
    };
    for (const TLineCase& Case : Cases) {
        EXPECT_EQ(Decode(Case.Tokens), Case.Text) << Case.What;
        // With neither Verbose nor BreakOnError set, even the rows with unknown codes must leave
        // the message stream empty.
        EXPECT_EQ(Out.str(), "") << Case.What;
    }
}

// An indentation byte of N gives N - 1 blanks, and both 0 and 1 give none, so 255 gives 254. The
// blanks are added after trimming and tidying; otherwise the empty line would lose its four and
// Reformat would squeeze the two before Cls into one.
TEST_F(Converter, IndentationComesLast)
{
    const struct {
        int Indentation;
        bool Reformat;
        std::string Tokens;
        std::string Text;
    } Cases[] = {
        {0, false, Word(Cls), "Cls"},
        {1, false, Word(Cls), "Cls"},
        {2, false, Word(Cls), " Cls"},
        {3, false, Word(Cls), "  Cls"},
        {5, false, "", "    "},
        {3, true, Word(Cls), "  Cls"},
        {3, true, Amos::Text(0x0652, ""), "  "},
        {255, false, Word(Cls), std::string(254, ' ') + "Cls"},
    };
    for (const auto& Case : Cases) {
        SetOption(Handler, &TListingOptions::Reformat, Case.Reformat);
        EXPECT_EQ(Decode(Case.Tokens, Case.Indentation), Case.Text) << Case.Indentation;
    }
}

// Tidying works on the finished text of the line and does not spare the inside of strings, which
// is why most rows can use a plain string to feed it.
TEST_F(Converter, ReformatTidiesTheWholeLine)
{
    using namespace Amos;
    SetOption(Handler, &TListingOptions::Reformat, true);
    // Replacements do not look again at what they have produced: of the two blanks in "a  (b" one
    // goes with the bracket, and the one left over stays. Labels and procedure headers get a
    // carriage return in front, which sets them off from the line above in the listing.
    const TLineCase Cases[] = {
        {"empty apostrophe comment", Text(0x0652, ""), ""},
        {"blank apostrophe comment", Text(0x0652, "   "), ""},
        {"blanks before an empty apostrophe comment", Name(0x0006, " ") + Text(0x0652, ""), ""},
        {"apostrophe comment with text stays", Text(0x0652, "hi"), "'hi"},
        {"space before ( inside a string", Text(0x0026, "a (b)"), "\"a(b)\""},
        {"spaces before - and +", Text(0x0026, "a -b +c"), "\"a-b+c\""},
        {"comma spaces, in this order", Text(0x0026, "x , y"), "\"x,y\""},
        {"runs of spaces", Text(0x0026, "a     b"), "\"a b\""},
        {"no rescan of replaced text", Text(0x0026, "a  (b"), "\"a (b\""},
        {"keyword spacing", Name(0x0006, "a") + Word(0x0094) + Word(0xFFCA) + Decimal(1), "A To-1"},
        {"label after a carriage return", Name(0x000C, "start"), "\rSTART:"},
        {"procedure after a carriage return", Procedure() + Name(0x0006, "p"), "\rProcedure P"},
    };
    for (const TLineCase& Case : Cases)
        EXPECT_EQ(Decode(Case.Tokens), Case.Text) << Case.What;
}

TEST_F(Converter, EndOfSource)
{
    const std::string ClsLine = Line(Word(Cls));
    // The full record has a count of five words, ten bytes. Only six are kept, the head and two
    // Cls codes, so the line runs into the end of the data and stops there after "ClsCls".
    const std::string Cut = Line(Word(Cls) + Word(Cls) + Word(Cls)).substr(0, 6);
    // The first line is decoded whatever the stored length says, even when it is 0 or negative.
    // After that, a remainder of four bytes, the size of an empty record, ends the listing, while
    // six bytes are still decoded. The listing stops at the stored length or at the end of the
    // data, whichever comes first.
    const struct {
        const char* What;
        std::string FileBytes;
        Lines Listing;
    } Cases[] = {
        {"a last empty line is not listed", Amos::File(ClsLine + Line("")), {"Cls"}},
        {"a last line of six bytes is", Amos::File(ClsLine + ClsLine), {"Cls", "Cls"}},
        {"only an empty line", Amos::File(Line("")), {""}},
        {"source length 0 still decodes one line", Amos::File(ClsLine + ClsLine, "AMOS Basic V1.34", 0), {"Cls"}},
        {"nothing after the source length", Amos::File("", "AMOS Basic V1.34", 0), {""}},
        {"negative source length", Amos::File(ClsLine + ClsLine, "AMOS Basic V1.34", 0xFFFFFFFB), {"Cls"}},
        {"source length past the data", Amos::File(ClsLine, "AMOS Basic V1.34", 1000000), {"Cls"}},
        {"cut-off line is listed, then the end", Amos::File(ClsLine + Cut, "AMOS Basic V1.34", 0x7FFFFFFF), {"Cls", "ClsCls"}},
        {"the word count ends a line without its end code",
         Amos::File(Bytes({3, 1}) + Word(Cls) + Word(Cls) + ClsLine), {"ClsCls", "Cls"}},
        {"the rest of the file is not read", Amos::File(ClsLine, "AMOS Basic V1.34", 6) + ClsLine, {"Cls"}},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(List(Case.FileBytes), Case.Listing) << Case.What;
}

TEST_F(Converter, WordCountOfEveryPayloadEndsALineWithoutItsEndCode)
{
    using namespace Amos;
    // Records of exactly the words they hold, with no 0x0000: the count alone ends each one.
    const TLineCase Cases[] = {
        {"name", Name(0x0006, "abc", 2), "ABC$"},
        {"label", Name(0x000C, "ab"), "AB:"},
        {"string", Text(0x0026, "abc"), "\"abc\""},
        {"comment", Text(0x064A, "abc"), "Rem abc"},
        {"integers", Decimal(1) + Hexadecimal(2) + Binary(3), "1$0002<%>3"},
        {"floating point", Float({0x80, 0x00, 0x00, 0x41}), "1.00"},
        {"procedure header", Procedure(), "Procedure"},
        {"two words of inline data", WithData(0x023C, 2), "For"},
        {"four bytes of inline data", WithData(0x0316, 4), "On"},
    };
    for (const TLineCase& Case : Cases) {
        // The 1 stands for the word that holds the count and the indentation. The name "abc" takes
        // ten bytes with its padding, so its record states 6 words. If the decoder counted a
        // payload wrongly, it would swallow part of the Cls line behind it or split this one.
        const std::string Record = Bytes({int(1 + Case.Tokens.size() / 2), 1}) + Case.Tokens;
        EXPECT_EQ(ListSource(Record + Line(Word(Cls))), (Lines{Case.Text, "Cls"})) << Case.What;
    }
}

// Records far from the end of the source are read without a check at every
// token, short names a block at a time, longer ones and strings eight bytes
// at a time, and comments a window at a time; those near it with checks, and
// bytes past the end read as zero. Each record must decode the same either
// way: placed in front of enough zeros, a source must give the lines it gives
// on its own, its records whole, cut or garbled. Each source is short enough
// for all of it to be near its end.
TEST(LinePosition, RecordsDecodeTheSameFarFromTheEndOfTheSource)
{
    using namespace Amos;
    // Five records that between them hold numbers of each kind, names, a label, a comment, inline
    // data, known and unknown extensions and an unknown code. Several cases put it in front of
    // their damaged record, so that the damage is met after ordinary lines.
    const std::string Mixed = Line(Word(0x0BAE) + Decimal(-12345) + Hexadecimal(0x1F) + Binary(7) + Float({0xC9, 0x0F, 0xDB, 0x42}))
        + Line(WithData(0x023C, 2) + Name(0x0006, "i") + Word(0xFFA2) + Decimal(1) + Word(0x0244) + Decimal(10), 3)
        + Line(Procedure() + Name(0x0006, "hello", 2)) + Line(Name(0x000C, "start") + Text(0x064A, "  a note  "))
        + Line(Extension(1, 0x002C) + Extension(3, 0x0012) + Word(0x0BAD) + Word(0x0652) + Bytes({0, 3}) + "hey" + Bytes({0}));
    struct TCase {
        std::string What;
        std::string Source;
    };
    // In the cut cases a word such as 0x0A01 serves as a record head: count 10 and indentation 1.
    // The bytes behind it are fewer than that count promises, so the source ends inside a token.
    std::vector<TCase> Cases = {
        {"every kind of token", Mixed},
        {"255-byte name and string", Line(Name(0x0006, std::string(255, 'n')) + Text(0x0026, std::string(255, 's')))},
        {"a name cut by the end", Mixed + Word(0x0A01) + Name(0x0006, "cutoff").substr(0, 8)},
        {"a string cut by the end", Mixed + Word(0x0A01) + Text(0x0026, std::string(40, 'c')).substr(0, 20)},
        {"inline data past the end", Mixed + Word(0x0301) + Word(0x0290) + Bytes({0})},
        {"a float cut in two", Mixed + Word(0x0401) + Float({1, 2, 3, 0x41}).substr(0, 4)},
        {"length byte larger than the record", Bytes({255, 1}) + Word(0x0BAE) + Name(0x0006, "x")},
        {"stated lengths that end on a token and past a zero code",
         Bytes({2, 1}) + Word(0x0BAE) + Bytes({4, 1}) + Word(0x0BAE) + Word(0) + Word(0x0BAE) + Mixed},
    };
    // Lengths up to 24 cover three full steps of eight bytes and the places just before and after
    // each. Size % 4 takes the name through the four suffix flags as well.
    for (int Size = 1; Size <= 24; ++Size)
        Cases.push_back({"names and string of length " + std::to_string(Size),
                         Line(Name(0x0006, std::string("abcdefghijklmnopqrstuvwxyz").substr(0, Size), Size % 4)
                              + Text(0x0026, std::string(Size, 'q')) + Name(0x0006, std::string(Size, 'r')) + Word(0x0BAE))});
    // Moves a zero byte through names and strings, since a zero ends a text early wherever it
    // falls within a block.
    for (int At = 0; At < 17; ++At) {
        Cases.push_back({"zero byte at " + std::to_string(At) + " of a name and a string",
                         Line(Name(0x0006, std::string(At, 'z') + std::string(1, '\0') + "tail")
                              + Text(0x002E, std::string(At, 'x') + std::string(1, '\0') + "tail"))});
        Cases.push_back({"zero byte just before the last of a name of " + std::to_string(At + 2),
                         Line(Name(0x0006, std::string(At, 'z') + std::string(1, '\0') + "t") + Word(0x0BAE))});
    }
    // Far from the end a name is made capitals a block at a time, near it eight bytes at a time.
    const std::string NextToLetters = "`a{z@A[Z\x80\x9A\xE1\xFF";
    Cases.push_back({"names of the bytes next to a to z",
                     Line(Name(0x0006, NextToLetters) + Name(0x0006, "") + Name(0x0006, NextToLetters + NextToLetters) + Word(0x0BAE))});
    // Comments of every length around the window's, with blanks of several
    // codes at either end, bytes just above a blank and above 127 inside,
    // and a zero at a place that moves with the length; the code after each
    // shows where its run ended.
    const std::string BlankBytes = " \t\x01 \x1F", MarkBytes = "a!\x80\xFF~";
    for (int Size = 0; Size <= 90; ++Size) {
        // Lead and Trail are the blanks at the two ends, and the min keeps them from overlapping.
        // For Size 10, Lead is 3 and Trail is 30 % 4 = 2, which leaves five other bytes between
        // them.
        const int Lead = Size % 7, Trail = std::min(Size - Lead, Size * 3 % 4);
        std::string Comment;
        for (int At = 0; At < Size; ++At)
            Comment += At < Lead || At >= Size - Trail ? BlankBytes[At % BlankBytes.size()] : MarkBytes[At % MarkBytes.size()];
        // The second record is a comment of blanks alone, where trimming from both ends meets.
        std::string Source = Line(Text(0x064A, Comment) + Word(0x0BAE)) + Line(Text(0x0652, std::string(Size, ' ')) + Word(0x0BAE));
        // An empty comment has no byte to overwrite, and replace would insert the zero and make it
        // one byte long. For other sizes Size * 5 / 7 is below Size: with 10 it is 7. The
        // replacement changes Comment itself, so it has to come after the first record was built
        // from it.
        if (Size > 0)
            Source += Line(Text(0x0652, Comment.replace(Size * 5 / 7, 1, 1, '\0')) + Word(0x0BAE));
        Cases.push_back({"comments of length " + std::to_string(Size), Source});
    }
    for (const auto& Case : Cases) {
        for (bool Reformat : {false, true}) {
            std::ostringstream NearOut, FarOut;
            TListingOptions Options;
            Options.Reformat = Reformat;
            // Each handler has its own stream, so that the messages of the two ways of reading can
            // be compared too.
            TAMOSHandler Near(NearOut, Options), Far(FarOut, Options);
            for (TAMOSHandler* Handler : {&Near, &Far})
                Handler->GenerateTokenTable();
            // The stored length runs to the end of the data, so only the data ends the listing.
            const std::string FileBytes = File(Case.Source, "AMOS Basic V1.34", 0x7FFFFFFF);
            ASSERT_TRUE(Near.ReadSource("near.amos", FileBytes));
            // The 131072 zeros behind the source are what puts its records far from the end.
            ASSERT_TRUE(Far.ReadSource("far.amos", FileBytes + std::string(1 << 17, '\0')));
            // Near sets the number of lines. Far is asked for just as many with DecodeLine,
            // because with this stored length Detokenize would go on to list the padding zeros as
            // further lines.
            const Lines Listing = Near.Detokenize();
            for (std::size_t I = 0; I < Listing.size(); ++I)
                ASSERT_EQ(std::string(Far.DecodeLine()), Listing[I]) << Case.What << ", line " << I + 1 << (Reformat ? ", /r" : "");
            EXPECT_EQ(FarOut.str(), NearOut.str()) << Case.What;
        }
    }
}

// How far a line may reach is bounded by its stated length: no word moves
// the reading on by more than an unknown extension's six bytes, but for the
// last token. A line that could reach past the end of the data is read with
// checks, however far from the end its own bytes stop: past that end lie
// bytes that are not zero here, and they must read as zero.
TEST(LinePosition, LinesThatCouldReachPastTheEndAreReadWithChecks)
{
    using namespace Amos;
    // An unknown extension moves the reading on by six bytes but uses up only one word of the
    // stated count. These 150 therefore cover 900 bytes, more than the 510 that 255 words would
    // suggest, and the count is not used up when the data ends.
    std::string Tokens;
    for (int Count = 0; Count < 150; ++Count)
        Tokens += Extension(3, 0x0012);
    // 255 words stated, 150 of them in the data: the line runs to the end, then reads a zero code.
    const std::string FileBytes = File(Line(Word(0x0BAE)) + Bytes({255, 1}) + Tokens, TestedHeader, 0x7FFFFFFF);
    // Fills the buffer past the later end with 0xFF. Shrinking a string keeps its buffer, so those
    // bytes stay in memory behind the data, where a read without checks would take them for codes
    // and not for zeros.
    std::string Held(FileBytes.size() + 4096, '\xFF');
    Held.replace(0, FileBytes.size(), FileBytes);
    Held.resize(FileBytes.size());
    // No keyword table is set up here. The marker of an unknown extension needs none, and the
    // first line is only compared between the two handlers.
    std::ostringstream NearOut, FarOut;
    TAMOSHandler Near(NearOut), Far(FarOut);
    // The string is moved because a copy would hold just the data, without the 0xFF bytes behind
    // it.
    ASSERT_TRUE(Near.ReadSource("near.amos", std::move(Held)));
    ASSERT_TRUE(Far.ReadSource("far.amos", FileBytes + std::string(1 << 17, '\0')));
    const Lines Listing = Near.Detokenize();
    ASSERT_EQ(Listing.size(), 2u);
    // One marker has 25 characters, so the line must have 3750. Fewer would mean it ended early,
    // more that bytes past the end were decoded.
    EXPECT_EQ(Listing[1].size(), 150 * std::string("<Unknown Extended 030012>").size());
    EXPECT_EQ(std::string(Far.DecodeLine()), Listing[0]);
    EXPECT_EQ(std::string(Far.DecodeLine()), Listing[1]);
}

// Without BreakOnError an unknown code leaves its marker in the line and nothing else: no message,
// and the lines after it are still listed.
TEST_F(Converter, UnknownTokensWithoutBreakOnError)
{
    EXPECT_EQ(ListSource(Line(Word(Cls)) + Line(Word(Unknown)) + Line(Word(Cls))),
              (Lines{"Cls", "<Unknown Token 0BAD>", "Cls"}));
    // Text from the source that looks like a marker ends nothing either.
    EXPECT_EQ(ListSource(Line(Amos::Text(0x0026, "Unknown[")) + Line(Word(Cls))), (Lines{"\"Unknown[\"", "Cls"}));
    EXPECT_EQ(Out.str(), "");
}

TEST_F(Converter, BreakOnErrorStopsAfterTheLine)
{
    SetOption(Handler, &TListingOptions::BreakOnError, true);
    // Holds two unknown codes with a Cls between them. Both must be reported, each with the text
    // decoded so far, which shows that the line is finished before the listing stops.
    const std::string Second = Line(Word(0x0BB8) + Word(Unknown) + Word(Cls) + Amos::Extension(3, 0x0012), 3);
    EXPECT_EQ(ListSource(Line(Word(Cls)) + Second + Line(Word(Cls))),
              (Lines{"Cls", "  Cls <Unknown Token 0BAD>Cls<Unknown Extended 030012>"}));
    // The line so far, before indentation; the position of its length byte (offset 26, position 27).
    EXPECT_EQ(Out.str(), "Cls <Unknown Token 0BAD>\nError at file position $0000001B\n"
                         "Cls <Unknown Token 0BAD>Cls<Unknown Extended 030012>\nError at file position $0000001B\n");
}

TEST_F(Converter, AnUnknownCodeIsMarkedAndReportedEachTimeItIsMet)
{
    // The first conversion runs with the option off, so the code is already known to the handler
    // as unknown when the second one starts.
    EXPECT_EQ(ListSource(Line(Word(Unknown) + Word(Cls) + Word(Unknown)) + Line(Word(Unknown))),
              (Lines{"<Unknown Token 0BAD>Cls<Unknown Token 0BAD>", "<Unknown Token 0BAD>"}));
    EXPECT_EQ(Out.str(), "");
    // The same converter, the code met before: each marker is still reported.
    SetOption(Handler, &TListingOptions::BreakOnError, true);
    EXPECT_EQ(ListSource(Line(Word(Cls)) + Line(Word(Unknown) + Word(Unknown)) + Line(Word(Cls))),
              (Lines{"Cls", "<Unknown Token 0BAD><Unknown Token 0BAD>"}));
    EXPECT_EQ(Out.str(), "<Unknown Token 0BAD>\nError at file position $0000001B\n"
                         "<Unknown Token 0BAD><Unknown Token 0BAD>\nError at file position $0000001B\n");
}

// Extension 1 with code 6 stands for compiled code. It ends the line at that point and the whole
// listing with it, and does so without BreakOnError. What came before it is still trimmed,
// indented and listed.
TEST_F(Converter, CompiledCodeEndsTheListing)
{
    EXPECT_EQ(ListSource(Line(Word(Cls)) + Line(Word(0x0BB8) + Amos::Extension(1, 6) + Word(Cls), 2) + Line(Word(Cls))),
              (Lines{"Cls", " Cls"}));
    EXPECT_EQ(Out.str(), "<Compiled code>\n");
}

TEST(TableNames, KeywordsWithoutEntriesComeFromTheTable)
{
    using namespace Amos;
    std::ostringstream Out;
    TAMOSHandler Handler(Out);
    // The names are stored in lower case and listed with capitals. Code 0x023C gets a false name
    // on purpose, to show that the decoder's own entry for it is used in preference.
    Handler.UseTokenTable("amos.lib", TokenTable(0x300, {
                                                           {0x0476, StoredName("print ")},
                                                           {0x0686, StoredName("rnd")},
                                                           {0x023C, StoredName("zzz")},
                                                           {0x064A, StoredName("rem")},
                                                           {0x0100, StoredName("music off")},
                                                       }, 0x1000));
    // Stops the test here when the table was not taken, since each name looked up below would then
    // fail for the same reason.
    ASSERT_TRUE(Handler.TableLoaded());
    const TLineCase Cases[] = {
        {"name ending in a space: one in front", Word(0x0476) + Decimal(1), " Print 1"},
        {"name without: one behind", Word(0x0686) + Decimal(1), "Rnd 1"},
        {"trailing space trimmed", Word(0x0476) + Word(0x0686), " Print Rnd"},
        {"an entry wins over the table", WithData(0x023C, 2) + Name(0x0006, "i"), "For I"},
        {"comment name without the space rule", Text(0x064A, " note"), "Remnote"},
        {"comment without entry or name", Text(0x0652, " note"), "note"},
        {"no name at that code", Word(Unknown), "<Unknown Token 0BAD>"},
        {"extensions are never named by the table", Extension(3, 0x0100), "<Unknown Extended 030100>"},
    };
    for (const TLineCase& Case : Cases) {
        ASSERT_TRUE(Handler.ReadSource("game.amos", File(Line(Case.Tokens))));
        EXPECT_EQ(Handler.DecodeLine(), Case.Text) << Case.What;
    }
    // Another table names the codes met before anew.
    Handler.UseTokenTable("other.lib", TokenTable(0x300, {{0x0476, StoredName("locate")}}, 0x1000));
    // The same code gave "Print" a moment ago, so a name kept from the old table would show.
    // "locate" is stored without a trailing blank and so gets one behind it; the blank after the
    // second is trimmed.
    ASSERT_TRUE(Handler.ReadSource("game.amos", File(Line(Word(0x0476) + Word(0x0476)))));
    EXPECT_EQ(Handler.DecodeLine(), "Locate Locate");
}

// ---------------------------------------------------------------- listing

TEST_F(Converter, LineNumbersComeFirst)
{
    SetOption(Handler, &TListingOptions::LineNumbers, true);
    EXPECT_EQ(ListSource(Line(Word(Cls)) + Line("") + Line(Word(Cls), 3)), (Lines{"00001  Cls", "00002  ", "00003    Cls"}));
}

TEST_F(Converter, LineNumbersGrowPastFiveDigits)
{
    SetOption(Handler, &TListingOptions::LineNumbers, true);
    std::string Source;
    for (int I = 0; I < 100000; ++I)
        Source += Line(Word(Cls));
    const Lines Listing = ListSource(Source);
    ASSERT_EQ(Listing.size(), 100000u);
    EXPECT_EQ(Listing[0], "00001  Cls");
    EXPECT_EQ(Listing[99998], "99999  Cls");
    EXPECT_EQ(Listing[99999], "100000  Cls");
}

TEST_F(Converter, LongestLineKeepsItsNumberIndentationAndEveryToken)
{
    // The most words and blanks a line record can have, and a text longer
    // than the decoder's first line buffer.
    SetOption(Handler, &TListingOptions::LineNumbers, true);
    std::string Tokens, Text;
    // 253 codes, the head and the end code make 255 words, the largest count a byte can hold. Each
    // marker has 20 characters, so the text is 5060 long before number and indentation.
    for (int I = 0; I < 253; ++I) {
        Tokens += Word(Unknown);
        Text += "<Unknown Token 0BAD>";
    }
    // The short line behind the long one shows that nothing of the longer text remains in the next
    // line.
    EXPECT_EQ(ListSource(Line(Tokens, 255) + Line(Word(Cls), 255)),
              (Lines{"00001  " + std::string(254, ' ') + Text, "00002  " + std::string(254, ' ') + "Cls"}));
}

// The decoder's report comes out while a line is being decoded, so it stands between the line
// before and the line it is about. The report has the bare text; the listed line adds number and
// indentation.
TEST_F(Converter, VerboseShowsEachLineAfterWhatTheDecoderSays)
{
    SetOption(Handler, &TListingOptions::Verbose, true);
    SetOption(Handler, &TListingOptions::BreakOnError, true);
    SetOption(Handler, &TListingOptions::LineNumbers, true);
    EXPECT_EQ(ListSource(Line(Word(Cls)) + Line(Word(Unknown), 2) + Line(Word(Cls))),
              (Lines{"00001  Cls", "00002   <Unknown Token 0BAD>"}));
    EXPECT_EQ(Out.str(), "Input:  \"game.amos\" (38 bytes)\nHeader: \"AMOS Basic V1.34\"\nThe file has been tested.\n"
                         "Data Length: 18 bytes\n\n"
                         "00001  Cls\n"
                         "<Unknown Token 0BAD>\nError at file position $0000001B\n"
                         "00002   <Unknown Token 0BAD>\n");
}

TEST(SaveFile, WritesEveryLineWithCrLf)
{
    using namespace Amos;
    TTempDir Dir;
    const std::string Listing = (Dir / "game.txt").string();
    // The old content is longer than the new listing, so a write that did not cut the file first
    // would leave some of the x characters at its end.
    WriteBytes(Listing, std::string(1000, 'x'));
    std::ostringstream Out;
    TAMOSHandler Handler(Out);
    Handler.GenerateTokenTable();
    SetOption(Handler, &TListingOptions::Reformat, true);
    ASSERT_TRUE(Handler.ReadSource("game.amos", File(Line(Word(Cls)) + Line("") + Line(Text(0x0026, "\xE9t\xE9"), 3)
                                                     + Line(Name(0x000C, "start")))));
    // Each line ends in a carriage return and a line feed, the last one and the empty one too. The
    // single carriage return before START: comes from Reformat and is part of the line.
    SaveFile(Handler, Listing, false, Out);
    // The old, longer content is replaced, not appended to.
    EXPECT_EQ(ReadBytes(Listing), "Cls\r\n\r\n  \"\xE9t\xE9\"\r\n\rSTART:\r\n");
    EXPECT_EQ(Out.str(), "");
}

// Where two long texts first part, with a few bytes of each from there; empty
// when they are the same. Printing both whole would swamp the report.
std::string FirstDifference(const std::string& Got, const std::string& Expected)
{
    // With both ends given, the comparison stops at the shorter text. If one text is the start of
    // the other, the position is the end of the shorter one, which substr accepts and returns as
    // an empty piece.
    const auto Parting = std::mismatch(Got.begin(), Got.end(), Expected.begin(), Expected.end());
    if (Parting.first == Got.end() && Parting.second == Expected.end())
        return "";
    const std::size_t At = static_cast<std::size_t>(Parting.first - Got.begin());
    return "at byte " + std::to_string(At) + ": \"" + Got.substr(At, 40) + "\" instead of \"" + Expected.substr(At, 40) + "\"";
}

// A listing file is written a block at a time; it must hold the very lines
// that are decoded one by one, across the blocks, far from and near the end
// of the source, with line numbers, tidying and a break on error.
TEST(SaveFile, HoldsTheLinesDecodedOneByOne)
{
    using namespace Amos;
    // Builds at least 3 MiB of records, with names, suffixes, indentation and comment lengths that
    // change with I, so that the ends of the written blocks fall at many different places in a
    // line.
    std::string Source;
    for (int I = 0; Source.size() < (3 << 20); ++I) {
        Source += Line(Word(0x0476) + Name(0x0006, std::string(1 + I % 20, 'a' + I % 26), I % 4) + Word(0x0054)
                           + Decimal(I) + Word(0x005C) + Text(0x0026, " x , ( y  "),
                       1 + I % 7)
            + Line(Text(0x064A, std::string(I % 90, 'n') + "  ") + Word(0x0000) + Word(Cls))
            + Line(Bytes({3, 1}) + Word(Cls) + Word(Cls), 2);
        // Unknown once, far inside: where a break on error ends the listing.
        if (I == 5000)
            Source += Line(Word(Unknown));
    }
    TTempDir Dir;
    const std::string Path = (Dir / "big.txt").string();
    // The three low bits of Options switch the three settings, which gives each of the eight
    // combinations once. A failure reported for options 5 means Reformat and BreakOnError without
    // LineNumbers.
    for (int Options = 0; Options < 8; ++Options) {
        std::ostringstream FileOut, LinesOut;
        TListingOptions Chosen;
        Chosen.Reformat = Options & 1;
        Chosen.LineNumbers = Options & 2;
        Chosen.BreakOnError = Options & 4;
        TAMOSHandler ToFile(FileOut, Chosen), OneByOne(LinesOut, Chosen);
        for (TAMOSHandler* Handler : {&ToFile, &OneByOne}) {
            Handler->GenerateTokenTable();
            ASSERT_TRUE(Handler->ReadSource("big.amos", File(Source)));
        }
        SaveFile(ToFile, Path, false, FileOut);
        // The file is compared byte for byte with the lines from the second handler, and the
        // messages of both runs must agree as well, so block writing may not drop or repeat a
        // report.
        EXPECT_EQ(FirstDifference(ReadBytes(Path), Listing(OneByOne.Detokenize())), "") << "options " << Options;
        EXPECT_EQ(FileOut.str(), LinesOut.str()) << "options " << Options;
    }
}

TEST(SaveFile, EmptyNameWritesNothing)
{
    using namespace Amos;
    TTempDir Dir;
    // The working directory is moved into the temporary folder, so that a file written under a
    // name made from the source's would turn up in the check below, or overwrite the old listing
    // there.
    TCurrentDir Here(Dir.Path);
    WriteBytes(Dir / "game.txt", "old listing");
    std::ostringstream Out;
    TAMOSHandler Handler(Out);
    ASSERT_TRUE(Handler.ReadSource("game.amos", File(Line(Word(Cls)))));
    SaveFile(Handler, "", false, Out);
    EXPECT_EQ(Dir.Names(), std::set<std::string>{"game.txt"});
    EXPECT_EQ(ReadBytes(Dir / "game.txt"), "old listing");
    EXPECT_EQ(Out.str(), "");
}

TEST(SaveFile, FailedWriteEndsTheRunAndLeavesNothing)
{
    using namespace Amos;
    TTempDir Dir;
    // A directory with the listing's name makes the second attempt fail at the file itself, while
    // the first fails because its folder does not exist.
    std::filesystem::create_directory(Dir / "game.txt");
    std::ostringstream Out;
    TAMOSHandler Handler(Out);
    for (const std::string& Name : {(Dir / "missing" / "game.txt").string(), (Dir / "game.txt").string()}) {
        // The source is read again for each name, so both attempts start from the first line.
        ASSERT_TRUE(Handler.ReadSource("game.amos", File(Line(Word(Cls)))));
        try {
            SaveFile(Handler, Name, false, Out);
            // Reached only when SaveFile returns without throwing, which would mean that a failed
            // write went unnoticed.
            ADD_FAILURE() << "no error for " << Name;
        } catch (const TRunError& Error) {
            // The error must give the full path in quotes, so that the user can see which file
            // could not be written.
            EXPECT_NE(std::string(Error.what()).find("\"" + Name + "\""), std::string::npos) << Error.what();
        }
    }
    // Only the directory that stood in the way is left.
    EXPECT_EQ(Dir.Names(), std::set<std::string>{"game.txt"});
    // Looks inside the directory too, so that a partly written file left there would be found.
    EXPECT_TRUE(std::filesystem::is_empty(Dir / "game.txt"));
}

} // namespace
