// The naming switch: every token AMOS Professional's tables name, the inline
// data no table tells stepped over, and one marker for what stays unreadable.
#include "AmosBytes.h"
#include "AMOSHandler.h"
#include "Converter.h"
#include "Lystrel.h"
#include "NamingSources.h"
#include "RunError.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace Amos;
namespace fs = std::filesystem;
using TLines = std::vector<std::string>;

constexpr uint16_t Cls = 0x0BAE;
constexpr uint16_t ProcedureCode = 0x0376;
constexpr uint16_t EndProc = 0x0390;
const std::string Variable = Name(0x0006, "a");

// The built-in keywords, then AMOS Professional's names, as "/p" registers them.
class Naming : public ::testing::Test {
protected:
    void SetUp() override { Conversion.Handler.NameTokens(BuiltInProNames()); }
    static TOptions InStep(bool BreakOnError = false)
    {
        TOptions Options;
        Options.InStep = true;
        Options.BreakOnError = BreakOnError;
        return Options;
    }
    TLines List(const std::string& Source)
    {
        const TConversion Result = Conversion.Convert(File(Source));
        EXPECT_TRUE(Result.Accepted);
        return Result.Lines;
    }

    TConverter Conversion{InStep()};
};

TLines ListWithoutNaming(const std::string& Source)
{
    TConverter Plain;
    return Plain.Convert(File(Source)).Lines;
}

struct TTokenCase {
    const char* What;
    std::string Tokens;
    std::string Listed;
};

TEST_F(Naming, EveryTokenTheTablesNameIsListedAndItsDataSteppedOver)
{
    const TTokenCase Cases[] = {
        {"a further form of a keyword", Word(0x105A) + Decimal(1) + Word(0x005C) + Decimal(2), "Ink 1,2"},
        {"a keyword the built-in table lacks", Word(0x1248), "False"},
        {"the built-in table's own text first", Word(0x21D8) + Decimal(1), "Doke 1"},
        {"an extension's token, at its slot", Extension(5, 0x0014) + Text(0x0026, "x"), "Comp Options \"x\""},
        {"an extension token the fixed entries name", Extension(1, 0x002C), "Music Off"},
        {"Else If and its data", WithData(0x25A4, Bytes({0x00, 0xED})) + Variable + Word(0xFFA2) + Decimal(5), "Else If A=5"},
        {"Equ and its data",
         WithData(0x2A40, Bytes({0, 0, 0, 0x98, 7, 0x80})) + Word(0x0074) + Text(0x0026, "pr_MsgPort") + Word(0x007C),
         "Equ(\"pr_MsgPort\")"},
        {"Lvo and its data", WithData(0x2A4A, Bytes({0xFF, 0xFF, 0xFF, 0x52, 7, 0x80})) + Word(0x0074) + Text(0x0026, "Open") + Word(0x007C),
         "Lvo(\"Open\")"},
        {"Struc and its data", WithData(0x2A54, 6) + Word(0x0074) + Variable + Word(0x007C), "Struc(A)"},
        {"the operators no library lists", Variable + Word(0xFF84) + Decimal(1) + Word(0xFF3E) + Decimal(15), "A=<1 xor 15"},
    };
    for (const TTokenCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(List(Line(Case.Tokens) + Line(Word(Cls))), (TLines{Case.Listed, "Cls"}));
    }
}

TEST_F(Naming, ALineNotEndingAtItsStatedLengthIsOneMarkerAndTheNextLineIsReadInStep)
{
    // The end code comes a word early: the line's last word is left over.
    const std::string Early = Bytes({4, 1}) + Word(Cls) + Word(0) + Word(0);
    // Its words are used up before any end code.
    const std::string Unended = Bytes({3, 1}) + Word(0x258C) + Word(0xFFD2);
    const struct {
        const char* What;
        std::string Bad;
    } Cases[] = {{"an end code too early", Early}, {"no end code", Unended}, {"a name running past the line's end", Line(Word(0x0006))}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(List(Line(Word(Cls)) + Case.Bad + Line(Word(Cls), 3)), (TLines{"Cls", "<Unreadable Line>", "  Cls"}));
    }
    // Without the switch, the line is decoded where it leads: it ends at
    // its early end code, and its last word is read as a line of its own.
    EXPECT_EQ(ListWithoutNaming(Line(Word(Cls)) + Early + Line(Word(Cls), 3)), (TLines{"Cls", "Cls", "", "  Cls"}));
}

TEST_F(Naming, AStringHoldingZeroBytesIsReadByItsLength)
{
    const std::string Binary("BODY\0\0\x14\\", 8);
    const std::string Source = Line(Variable + Word(0xFFA2) + Text(0x0026, Binary) + Word(0x0054) + Word(Cls)) + Line(Word(Cls));
    EXPECT_EQ(List(Source), (TLines{"A=\"" + Binary + "\" : Cls", "Cls"}));
    // Without the switch the text ends at its first zero byte.
    EXPECT_EQ(ListWithoutNaming(Source).at(0).substr(0, 8), "A=\"BODY\"");

    // What the first reading took for unknown tokens stops nothing: only a
    // line read in step reports its unknown tokens.
    SetOption(Conversion.Handler, &TListingOptions::BreakOnError, true);
    const TConversion Stopped = Conversion.Convert(File(Source + Line(Word(0x0BAD)) + Line(Word(Cls))));
    EXPECT_EQ(Stopped.Lines, (TLines{"A=\"" + Binary + "\" : Cls", "Cls", "<Unknown Token 0BAD>"}));
    EXPECT_EQ(Stopped.Messages, "<Unknown Token 0BAD>\nError at file position $00000039\n");
}

TEST_F(Naming, OnlyTheReadingOfALineThatIsKeptHasEffects)
{
    // Read up to its first zero byte, the string leaves behind it the bytes
    // of an extension token that says compiled code follows.
    const std::string Binary("X\0\0\x4E\x01\0\0\x06", 8);
    const std::string Source = Line(Variable + Word(0xFFA2) + Text(0x0026, Binary) + Word(0x0054) + Word(Cls)) + Line(Word(Cls));
    for (const bool BreakOnError : {false, true}) {
        SCOPED_TRACE(BreakOnError ? "/b" : "without /b");
        TConverter InStepConversion(InStep(BreakOnError));
        InStepConversion.Handler.NameTokens(BuiltInProNames());
        const TConversion Result = InStepConversion.Convert(File(Source));
        EXPECT_EQ(Result.Lines, (TLines{"A=\"" + Binary + "\" : Cls", "Cls"}));
        EXPECT_EQ(Result.Messages, "");
    }
    // Compiled code read in step still ends the listing, as it does without the switch.
    const std::string Compiled = Line(Word(Cls)) + Line(Word(Cls) + Word(0x0054) + Extension(1, 0x0006)) + Bytes({0x4E, 0x75, 0, 0}) + Line(Word(Cls));
    const TConversion Result = Conversion.Convert(File(Compiled));
    EXPECT_EQ(Result.Lines, ListWithoutNaming(Compiled));
    EXPECT_EQ(Result.Lines, (TLines{"Cls", "Cls :"}));
    EXPECT_EQ(Result.Messages, "<Compiled code>\n");
}

// A procedure header with its flags, and its name.
std::string ProcedureHeader(int32_t Distance, int Flags)
{
    return Line(Word(ProcedureCode) + Long(Distance) + Word(0) + Bytes({Flags, 0}) + Name(0x0006, "crunch", 0x80));
}

TEST_F(Naming, AProcedureBodyStoredAsMachineCodeIsOneMarker)
{
    // What the body holds: bytes that are no line records.
    const std::string Body = Bytes({3, 1}) + Word(0x258C) + Word(0xFFD2) + Bytes({0x22, 0x5B, 0x20, 0x5B, 0x4E, 0x75, 0x60, 0x2A});
    const std::string After = Line(Word(EndProc)) + Line(Word(Cls));
    // The distance counts from behind itself to the End Proc line.
    const int32_t Distance = static_cast<int32_t>(ProcedureHeader(0, 0).size() - 8 + Body.size());
    EXPECT_EQ(List(ProcedureHeader(Distance, 0xD0) + Body + After),
              (TLines{"Procedure CRUNCH", "<Unreadable Procedure Body>", "End Proc", "Cls"}));
    // A plain procedure, or a distance that leads to no End Proc line, is read line by line.
    const std::string Tokens = Line(Word(Cls), 2);
    const int32_t TokensDistance = static_cast<int32_t>(ProcedureHeader(0, 0).size() - 8 + Tokens.size());
    EXPECT_EQ(List(ProcedureHeader(TokensDistance, 0x80) + Tokens + After), (TLines{"Procedure CRUNCH", " Cls", "End Proc", "Cls"}));
    EXPECT_EQ(List(ProcedureHeader(TokensDistance + 2, 0xD0) + Tokens + After), (TLines{"Procedure CRUNCH", " Cls", "End Proc", "Cls"}));
}

TEST(NamingWithATokenTable, ACodeTheLoadedTableNamesKeepsThatName)
{
    std::ostringstream Out;
    TListingOptions Options;
    Options.InStep = true;
    TAMOSHandler Handler(Out, Options);
    Handler.UseTokenTable("amos.lib", TokenTable(0x1001, {{0x105A, StoredName("tint")}}));
    Handler.NameTokens(BuiltInProNames());
    ASSERT_TRUE(Handler.ReadSource("game.amos", File(Line(Word(0x105A) + Decimal(1)) + Line(WithData(0x25A4, 2) + Decimal(2)))));
    EXPECT_EQ(Handler.Detokenize(), (TLines{"Tint 1", "Else If 2"}));
}

TEST(NamingSwitch, IsPOrPAndAnInstallation)
{
    const struct {
        std::vector<std::string> Arguments;
        std::optional<std::string> Naming;
    } Cases[] = {
        {{"p", "game.amos"}, ""},
        {{"P", "game.amos"}, ""},
        {{"p=AMOSPro", "game.amos"}, "AMOSPro"},
        {{"P=C:\\AMOS Pro", "game.amos"}, "C:\\AMOS Pro"},
        {{"pro", "game.amos"}, std::nullopt},
        {{"game.amos"}, std::nullopt},
        {{"p=first", "p", "game.amos"}, "first"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(NamingSwitch(Case.Arguments), Case.Naming) << Case.Arguments.front();
    // A value left empty names no installation: it is refused, not taken for the built-in tables.
    EXPECT_THROW(NamingSwitch({"b", "p=", "game.amos"}), TRunError);
}

// An installation in a folder: the config in APSystem with the libraries it names.
class Installation : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(Dir / "AMOS" / "APSystem");
        WriteBytes(Dir / "game.amos", File(Line(Word(0x2000)) + Line(Extension(2, 0x0000)) + Line(Extension(3, 0x000E))));
        WriteBytes(Dir / "AMOS" / "APSystem" / "Core.Lib", LibraryFile(LibraryTable({{"bump", "I", 0xFF}})));
        WriteBytes(Dir / "AMOS" / "APSystem" / "Mine.Lib", LibraryFile(LibraryTable({{"mine", "I", 0xFF}})));
    }
    void WriteConfig(const std::vector<std::string>& Libraries)
    {
        WriteBytes(Dir / "AMOS" / "APSystem" / "AMOSPro_Interpreter_Config", InterpreterConfig("APSystem/", Libraries));
    }
    std::string Run(const std::string& Arguments)
    {
        std::ostringstream Out;
        EXPECT_EQ(RunLystrel("Lystrel.exe " + Arguments, Out), 0) << Arguments;
        return Out.str();
    }

    TTempDir Dir;
    TCurrentDir Here{Dir.Path};
};

TEST_F(Installation, ItsLibrariesNameTheirSlotsTokens)
{
    // Offsets count from the table's first entry: the core's code 0x2000 is
    // none of them, so the core's table here names nothing a program holds.
    WriteConfig({"Core.Lib", "", "Work:Ext/Mine.Lib"});
    for (const std::string& Where : {"AMOS", "AMOS/APSystem", "AMOS/APSystem/AMOSPro_Interpreter_Config"}) {
        EXPECT_EQ(Run("/p=" + Where + " game.amos"), "") << Where;
        EXPECT_EQ(ReadBytes(Dir / "game.txt"), "<Unknown Token 2000>\r\nMine\r\n<Unknown Extended 03000E>\r\n") << Where;
    }
}

TEST_F(Installation, WhatCannotBeReadIsSaidAndItsTokensKeepTheirMarkers)
{
    WriteBytes(Dir / "AMOS" / "APSystem" / "Broken.Lib", std::string(64, 'x'));
    WriteConfig({"Core.Lib", "Missing.Lib", "Broken.Lib"});
    EXPECT_EQ(Run("/p=AMOS game.amos"), "Error: Unable to find library Missing.Lib, its tokens stay unknown\n"
                                        "Error: Unable to find token table from AMOS/APSystem/Broken.Lib, its tokens stay unknown\n");
    EXPECT_EQ(ReadBytes(Dir / "game.txt"), "<Unknown Token 2000>\r\n<Unknown Extended 020000>\r\n<Unknown Extended 03000E>\r\n");

    // A config is outside input: it names no file above the installation's folders.
    WriteBytes(Dir / "AMOS" / "Outside.Lib", LibraryFile(LibraryTable({{"outside", "I", 0xFF}})));
    WriteConfig({"Core.Lib", "../Outside.Lib", "Work:/AMOS/Outside.Lib"});
    EXPECT_EQ(Run("/p=AMOS game.amos"), "Error: Library ../Outside.Lib lies outside the installation, its tokens stay unknown\n"
                                        "Error: Library Work:/AMOS/Outside.Lib lies outside the installation, its tokens stay unknown\n");
    EXPECT_EQ(ReadBytes(Dir / "game.txt"), "<Unknown Token 2000>\r\n<Unknown Extended 020000>\r\n<Unknown Extended 03000E>\r\n");

    // A filter keeps its listing alone on standard output.
    WriteConfig({"Core.Lib", "Missing.Lib"});
    std::ostringstream Out, Err;
    EXPECT_EQ(RunLystrel("Lystrel.exe /o /p=AMOS game.amos", Out, Err), 0);
    EXPECT_EQ(Out.str(), "<Unknown Token 2000>\n<Unknown Extended 020000>\n<Unknown Extended 03000E>\n");
    EXPECT_EQ(Err.str(), "Error: Unable to find library Missing.Lib, its tokens stay unknown\n");
}

TEST_F(Installation, OneThatCannotBeUsedEndsTheRunBeforeAnyListing)
{
    WriteConfig({"Core.Lib"});
    fs::create_directories(Dir / "Empty");
    WriteBytes(Dir / "NotAConfig", "PId1");
    fs::create_directories(Dir / "Big" / "S");
    WriteBytes(Dir / "Big" / "S" / "AMOSPro_Interpreter_Config", InterpreterConfig("APSystem/", {"Core.Lib"}));
    fs::resize_file(Dir / "Big" / "S" / "AMOSPro_Interpreter_Config", LargestSystemFile + 1);
    const std::string Unusable = "lystrel: cannot use the AMOS installation ";
    // Said as the system says it.
    TSystemError Missing = 0;
    RealPath("Nowhere", Missing);
    const std::string NotFound = SystemReason(Missing);
    const struct {
        std::string Arguments;
        std::string Said;
    } Cases[] = {
        {"/p=Nowhere game.amos", Unusable + "\"Nowhere\": " + NotFound + "\n"},
        {"/p= game.amos", "lystrel: /p= names no AMOS installation\n"},
        {"/p=Empty game.amos", Unusable + "\"Empty\": it holds no AMOSPro_Interpreter_Config\n"},
        {"/p=NotAConfig game.amos", Unusable + "\"NotAConfig\": NotAConfig names no libraries\n"},
        {"/p=Big game.amos", Unusable + "\"Big\": Big/S/AMOSPro_Interpreter_Config: 16777217 bytes, more than 16777216\n"},
        {"/o /p=Nowhere game.amos", Unusable + "\"Nowhere\": " + NotFound + "\n"},
        {"/d /p=Empty game.amos", Unusable + "\"Empty\": it holds no AMOSPro_Interpreter_Config\n"},
    };
    for (const auto& Case : Cases) {
        WriteBytes(Dir / "game.txt", "the listing before");
        std::ostringstream Out, Err;
        EXPECT_EQ(RunAndReport("Lystrel.exe " + Case.Arguments, Out, Err), 1) << Case.Arguments;
        EXPECT_EQ(Out.str(), "") << Case.Arguments;
        EXPECT_EQ(Err.str(), Case.Said) << Case.Arguments;
        EXPECT_EQ(ReadBytes(Dir / "game.txt"), "the listing before") << Case.Arguments;
    }
}

TEST_F(Installation, ALibraryNameThatCannotBeUsedIsSaid)
{
    const std::string Long(LongestTokenName + 1, 'a');
    WriteBytes(Dir / "AMOS" / "APSystem" / "Long.Lib", LibraryFile(LibraryTable({{"bump", "I", 0xFF}, {Long, "I", 0xFF}})));
    WriteBytes(Dir / "AMOS" / "APSystem" / "AMOSPro_Interpreter_Config",
               InterpreterConfig("APSystem/", {"Core.Lib", std::string("Mine.Lib\0x", 10), "Long.Lib"}).substr(0, 130));
    EXPECT_EQ(Run("/p=AMOS game.amos"),
              "Error: AMOS/APSystem/AMOSPro_Interpreter_Config ends inside its list of libraries, the slots it lacks stay empty\n"
              "Error: Library Mine.Lib\\x00x holds a zero byte in its name, its tokens stay unknown\n"
              "Error: Library AMOS/APSystem/Long.Lib names its token $000A by more than 255 characters, it stays unknown\n");
    // Long.Lib's (slot 2) first token is at offset 0, and its long one stays a marker.
    WriteBytes(Dir / "game.amos", File(Line(Extension(2, 0x0000)) + Line(Extension(2, 0x000A))));
    Run("/p=AMOS game.amos");
    EXPECT_EQ(ReadBytes(Dir / "game.txt"), "Bump\r\n<Unknown Extended 02000A>\r\n");
}

} // namespace
