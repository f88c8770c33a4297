/*
 * Checks the two sources of keyword text a TAMOSHandler has. The first is its registered entries:
 * the constructor puts in the fixed ones, GenerateTokenTable appends the built-in keywords, and
 * FindToken looks them up by key. The second is a table read from bytes, through UseTokenTable or,
 * by file name, LoadTokenTable, after which GetTableTokenName turns a code into a name. Both
 * loaders search for a known name and derive from it the base to which codes are added. The
 * handlers print into a string stream, so messages are compared along with the results.
 */
#include "AMOSHandler.h"

#include "AmosBytes.h"
#include "Converter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

// One expected dictionary entry. Rows that give only a key and a text expect zero for both counts,
// and ExpectEntry checks those zeros too.
struct TEntry {
    int32_t ID;
    const char* Text;
    uint8_t Increment = 0;
    uint8_t SkipBytes = 0;
};

// Written out here, apart from the program's own tables, so that a wrong
// text, a lost space or a changed count shows up as a failure.
const TEntry FixedEntries[] = {
    {0x023C, "For ", 1, 2},
    {0x0250, "Repeat", 1, 2},
    {0x0268, "While ", 1, 2},
    {0x027E, "Do ", 1, 2},
    {0x02BE, "If ", 1, 2},
    {0x02D0, "Else ", 1, 2},
    {0x0404, "Data ", 1, 2},
    {0x0290, "Exit If ", 2, 4},
    {0x029E, "Exit ", 2, 4},
    {0x0316, "On ", 2, 4},
    {0x0376, "Procedure ", 4, 4},
    {0x0054, " : "}, {0x005C, ","}, {0x0064, ";"}, {0x0074, "("}, {0x007C, ")"},
    {0x0084, "["}, {0x008C, "]"}, {0x0BAE, "Cls"}, {0x0BB8, "Cls "}, {0x0BC0, "Cls "},
    {0xFF4C, " or "}, {0xFF58, " and "}, {0xFF66, "<>"}, {0xFF7A, "<="}, {0xFF8E, ">="},
    {0xFF98, "=>"}, {0xFFA2, "="}, {0xFFAC, "<"}, {0xFFB6, ">"}, {0xFFC0, "+"},
    {0xFFCA, "-"}, {0xFFD4, " mod "}, {0xFFE2, "*"}, {0xFFEC, "/"}, {0xFFF6, "^"},
    {0x1002C, "Music Off"}, {0x10058, "Music "}, {0x10074, "Boom"}, {0x1009A, "Sam Loop On "}, {0x100B4, "Sam Loop Off "},
    {0x100F8, "Sam Play "}, {0x10104, "Sam Raw "}, {0x10118, "Bell"}, {0x10144, "Play "}, {0x10152, "Play "},
    {0x1015E, "Set Wave "}, {0x10180, "Set Envel "}, {0x10196, "Mvolume "}, {0x101B2, "Volume "}, {0x101BC, "Wave "},
    {0x101CA, "Led On"}, {0x101D6, "Led Off"}, {0x10246, "Sam Stop"}, {0x130028, "St Play "}, {0x130030, "St Stop"},
    {0x20056, "Unpack "},
};

const TEntry BuiltInKeywords[] = {
    {0x0094, " To "}, {0x009C, "Not"}, {0x00E0, "Resume Next"}, {0x00F2, "Inkey$"},
    {0x010E, "Zone$"}, {0x011C, "Border$"}, {0x012C, "Double Buffer"}, {0x0140, "Start"},
    {0x014C, "Length"}, {0x015A, "Doke "}, {0x01D4, "Logic"}, {0x01DC, "Asc"},
    {0x0246, "Next "}, {0x025C, "Until "}, {0x0274, "Wend"}, {0x0286, "Loop"},
    {0x02A8, "Goto "}, {0x02B2, "Gosub "}, {0x02C6, " Then "}, {0x02DA, "End If"},
    {0x02E6, "On Error "}, {0x0330, "Resume "}, {0x033C, "Pop Proc"}, {0x0356, " Step "},
    {0x0360, "Return"}, {0x0386, "Proc "}, {0x0390, "End Proc"}, {0x039E, "Shared "},
    {0x03AA, "Global "}, {0x03B6, "End "}, {0x03D6, "Param$"}, {0x03E2, "Param"},
    {0x03FA, "Errn"}, {0x040E, "Read "}, {0x0418, "Restore "}, {0x0426, "Break Off "},
    {0x0444, "Inc "}, {0x044E, "Dec "}, {0x0458, "Add "}, {0x0462, "Add "},
    {0x046A, "Print #"}, {0x0476, "Print "}, {0x049C, "Input$"}, {0x04B2, "Input #"},
    {0x04D0, "Input "}, {0x04DC, "Line Input "}, {0x04FE, "Set Buffer "}, {0x050E, "Mid$"},
    {0x051E, "Mid$"}, {0x0528, "Left$"}, {0x0536, "Right$"}, {0x0552, "Chr$"},
    {0x055E, "Space$"}, {0x057C, "Upper$"}, {0x058A, "Lower$"}, {0x0598, "Str$"},
    {0x05A4, "Val"}, {0x05C4, "Hex$"}, {0x05DA, "Len"}, {0x05E4, "Instr"},
    {0x060A, "Free"}, {0x0614, "VarPtr"}, {0x0640, "Dim "}, {0x064A, "Rem "},
    {0x0652, "'"}, {0x0670, "Edit"}, {0x0686, "Rnd"}, {0x0690, "Randomize "},
    {0x06AA, "Abs"}, {0x06B4, "Int"}, {0x06BE, "Radian"}, {0x06CA, "Degree"},
    {0x06D6, "Pi#"}, {0x06EA, "Min"}, {0x06F6, "Max"}, {0x0702, "Sin"},
    {0x070C, "Cos"}, {0x0986, "Screen Copy "}, {0x09A8, "Screen Copy "}, {0x09BE, "Screen Copy "},
    {0x09EA, "Screen Open "}, {0x0A04, "Screen Close "}, {0x0A18, "Screen Display "}, {0x0A36, "Screen Offset "},
    {0x0A5E, "Screen Colour "}, {0x0A88, "Screen To Front "}, {0x0AAE, "Screen Hide"}, {0x0AC0, "Screen Hide "},
    {0x0AC8, "Screen Show"}, {0x0ADA, "Screen Show "}, {0x0AE2, "Screen Swap"}, {0x0B16, "View"},
    {0x0B58, "Screen Width"}, {0x0B74, "Screen Height"}, {0x0B88, "Screen Height "}, {0x0B90, "Get Palette "},
    {0x0BEE, "X Hard"}, {0x0C06, "Y Hard"}, {0x0C1E, "X Screen"}, {0x0C2E, "X Screen"},
    {0x0C38, "Y Screen"}, {0x0C48, "Y Screen"}, {0x0C6E, "Screen "}, {0x0C7C, "Screen"},
    {0x0C84, "Hires"}, {0x0C90, "Lowres"}, {0x0CCA, "Wait Vbl"}, {0x0CFC, "Palette "},
    {0x0D1C, "Colour "}, {0x0D2C, "Colour"}, {0x0D34, "Flash Off"}, {0x0D44, "Flash "},
    {0x0D52, "Shift Off"}, {0x0D62, "Shift Up "}, {0x0D90, "Set Rainbow "}, {0x0DD4, "Rainbow Del "},
    {0x0DDC, "Rainbow "}, {0x0DF0, "Rain"}, {0x0DFE, "Fade "}, {0x0E24, "Physic"},
    {0x0E2C, "Autoback "}, {0x0E3C, "Plot "}, {0x0E4A, "Plot "}, {0x0E56, "Point"},
    {0x0E64, "Draw To "}, {0x0E74, "Draw "}, {0x0E9A, "Circle "}, {0x0EAC, "Polyline "},
    {0x0EC8, "Bar "}, {0x0ED8, "Box "}, {0x0EE8, "Paint "}, {0x0EF8, "Paint "},
    {0x0F04, "Gr Locate "}, {0x0F16, "Text Length"}, {0x0F3A, "Text Base"}, {0x0F4A, "Text "},
    {0x0F7A, "Get Fonts"}, {0x0F9E, "Get Rom Fonts"}, {0x0FB2, "Set Font "}, {0x0FC2, "Font$"},
    {0x1022, "Set Pattern "}, {0x1044, "Ink "}, {0x1050, "Ink "}, {0x1066, "Gr Writing "},
    {0x10B6, "Appear "}, {0x1146, "Get Block "}, {0x1184, "Put Block "}, {0x11E8, "Key Shift"},
    {0x11F8, "Joy"}, {0x1202, "Jup"}, {0x120C, "Jdown"}, {0x1218, "Jleft"},
    {0x1224, "Jright"}, {0x1232, "Fire"}, {0x123E, "True"}, {0x1262, "Scancode"},
    {0x1280, "Clear Key"}, {0x1290, "Wait Key"}, {0x129E, "Wait "}, {0x12CE, "Timer"},
    {0x12F4, "Wind Open "}, {0x131A, "Wind Close"}, {0x1351, "Window "}, {0x135E, "Window "},
    {0x1378, "Locate "}, {0x1388, "Clw"}, {0x1392, "Home"}, {0x13C6, "At"},
    {0x13D2, "Pen "}, {0x13DC, "Paper "}, {0x13E8, "Centre "}, {0x1446, "Curs Off"},
    {0x14B2, "Shade On"}, {0x14C0, "Scroll Off"}, {0x1528, "Cdown"}, {0x1540, "Cright"},
    {0x15E6, "X Curs"}, {0x15F2, "Y Curs"}, {0x1646, "Reserve Zone "}, {0x1668, "Set Zone "},
    {0x16D0, "Mouse Screen"}, {0x16E2, "Mouse Zone"}, {0x171A, "Close Editor"}, {0x174E, "Exist"},
    {0x175A, "Dir$"}, {0x17D4, "Load Iff "}, {0x17E4, "Load Iff "}, {0x180C, "Bload "},
    {0x181A, "Bsave "}, {0x184E, "Load "}, {0x185A, "Load "}, {0x187C, "Lof"},
    {0x1886, "Eof"}, {0x1890, "Pof"}, {0x18BC, "Open In "}, {0x18CC, "Open Out "},
    {0x1900, "Close"}, {0x190C, "Close "}, {0x1954, "Fsel$"}, {0x196C, "Fsel$"},
    {0x1978, "Fsel$"}, {0x19B0, "Sprite Off "}, {0x1A26, "Spritebob Col"}, {0x1A94, "Sprite "},
    {0x1AA8, "Bob Off"}, {0x1AB6, "Bob Off "}, {0x1ABE, "Bob Update Off"}, {0x1AE6, "Bob Update"},
    {0x1AF6, "Bob Clear"}, {0x1B06, "Bob Draw"}, {0x1B14, "Bobsprite Col"}, {0x1B36, "Bob Col"},
    {0x1B46, "Bob Col"}, {0x1B52, "Col"}, {0x1B9E, "Bob "}, {0x1BAE, "Get Sprite Palette"},
    {0x1BD0, "Get Sprite "}, {0x1BFC, "Get Bob "}, {0x1CFE, "Paste Bob "}, {0x1D12, "Paste Icon "},
    {0x1D28, "Make Mask "}, {0x1DA2, "Hot Spot "}, {0x1DD2, "Hide On"}, {0x1DE0, "Hide"},
    {0x1E16, "X Mouse"}, {0x1E24, "Y Mouse"}, {0x1E32, "Mouse Key"}, {0x1E42, "Mouse Click"},
    {0x1E54, "Limit Mouse"}, {0x1E6E, "Limit Mouse "}, {0x1F94, "Channel "}, {0x1FA2, "Amreg"},
    {0x1FBC, "Amal On "}, {0x1FCA, "Amal On "}, {0x1FD2, "Amal Off "}, {0x1FE2, "Amal Off "},
    {0x1FEA, "Amal Freeze "}, {0x1FFC, "Amal Freeze "}, {0x2012, "Amal "}, {0x207A, "Update Off"},
    {0x20F2, "Reserve As Work "}, {0x210A, "Reserve As Chip Work "}, {0x2128, "Reserve As Data "}, {0x215E, "Erase "},
    {0x217A, "Chip Free"}, {0x218A, "Fast Free"}, {0x21AA, "Copy "}, {0x21CA, "Poke "},
    {0x21D8, "Doke "}, {0x21E6, "Peek"}, {0x21F2, "Deek"}, {0x21FE, "Leek"},
    {0x220A, "Bset"}, {0x2234, "Btst"}, {0x22A2, "Dreg"}, {0x23C4, "System"},
    {0x23D0, "Multi Wait"}, {0x23FC, "Priority Reverse On"}, {0x2520, "Laced"}, {0x2578, "Set Accessory"},
    {0x259A, "Trap "}, {0x25C0, "Array"}, {0x2704, "Dialog Box"}, {0x2742, "Dialog Open "},
    {0x2750, "Dialog Close"}, {0x277E, "Dialog Run"}, {0x2796, "Dialog"}, {0x27A4, "Vdialog"},
    {0x27B6, "Vdialog$"}, {0x27C8, "Rdialog"}, {0x27E6, "Rdialog$"}, {0x2804, "Edialog"},
    {0x2812, "Dialog Clr "}, {0x283C, "Dialog Update "}, {0x2856, "Dialog Update "}, {0x2866, "Dialog Freeze"},
    {0x2882, "Dialog Unfreeze"}, {0x28A0, "Poke$ "}, {0x28AE, "Peek$"}, {0x28CA, "Resource Bank "},
    {0x28DE, "Resource$"}, {0x2962, "Errtrap"}, {0x2BAE, "Get Bob Palette"},
};

constexpr std::size_t FixedCount = std::size(FixedEntries);
constexpr std::size_t BuiltInCount = std::size(BuiltInKeywords);

// The place of the found entry in registration order: the first entry
// registered is the one for 0x023C.
std::ptrdiff_t RegistrationIndex(const TAMOSHandler& Handler, int32_t ID)
{
    // Subtracting the pointers counts the entries between them, so 0x0250, the second fixed row,
    // gives 1. This holds only if both keys are found and the entries lie in one array. Look up an
    // unknown key with FindToken alone, not through this function.
    return Handler.FindToken(ID) - Handler.FindToken(0x023C);
}

// Must return void, because ASSERT_NE leaves the function with a plain return. That return ends
// only this call, so one missing key does not keep the test from checking the remaining rows.
void ExpectEntry(const TAMOSHandler& Handler, const TEntry& Entry, std::ptrdiff_t Index)
{
    const TAMOSToken* Token = Handler.FindToken(Entry.ID);
    // Has to come first: the lines below read through Token, and RegistrationIndex needs the key
    // to exist.
    ASSERT_NE(Token, nullptr) << std::hex << Entry.ID;
    EXPECT_EQ(Token->ID, Entry.ID);
    // Token->Text is a string object, so this compares characters and not addresses. A trailing
    // space counts: "Cls" and "Cls " are different entries.
    EXPECT_EQ(Token->Text, Entry.Text) << std::hex << Entry.ID;
    EXPECT_EQ(Token->Increment, Entry.Increment) << std::hex << Entry.ID;
    EXPECT_EQ(Token->SkipBytes, Entry.SkipBytes) << std::hex << Entry.ID;
    EXPECT_EQ(RegistrationIndex(Handler, Entry.ID), Index) << std::hex << Entry.ID;
}

// The constructor alone must supply the fixed entries, in the order of the array. No table is
// generated here, so the exact count shows that nothing else was registered.
TEST(Dictionary, EveryConverterHoldsTheFixedEntriesOnly)
{
    std::ostringstream Out;
    TAMOSHandler Handler(Out);
    EXPECT_EQ(Handler.TokenCount(), FixedCount);
    for (std::size_t I = 0; I < FixedCount; ++I)
        ExpectEntry(Handler, FixedEntries[I], static_cast<std::ptrdiff_t>(I));
    // The built-in keys have to stay unknown until GenerateTokenTable is called. A handler that
    // skips that call then has no text for them.
    for (const TEntry& Entry : BuiltInKeywords)
        EXPECT_EQ(Handler.FindToken(Entry.ID), nullptr) << std::hex << Entry.ID;
    // Registration and failed lookups print nothing, so neither can disturb a listing or the
    // messages.
    EXPECT_EQ(Out.str(), "");
}

TEST(Dictionary, BuiltInKeywordsFollowTheFixedEntries)
{
    std::ostringstream Out;
    TAMOSHandler Handler(Out);
    Handler.GenerateTokenTable();
    EXPECT_EQ(Handler.TokenCount(), FixedCount + BuiltInCount);
    // The offset FixedCount shows that generating the table appends to the fixed entries and
    // neither replaces nor reorders them.
    for (std::size_t I = 0; I < BuiltInCount; ++I)
        ExpectEntry(Handler, BuiltInKeywords[I], static_cast<std::ptrdiff_t>(FixedCount + I));
    // A set drops duplicates, so its size reaches the sum of both counts only if no key occurs
    // twice within an array or across the two. A repeated key would hide its later entry, since
    // lookup returns the first one registered.
    std::set<int32_t> Keys;
    for (const TEntry& Entry : FixedEntries)
        Keys.insert(Entry.ID);
    for (const TEntry& Entry : BuiltInKeywords)
        Keys.insert(Entry.ID);
    EXPECT_EQ(Keys.size(), FixedCount + BuiltInCount);
}

TEST(Dictionary, LookupUsesTheWholeKey)
{
    std::ostringstream Out;
    TAMOSHandler Handler(Out);
    Handler.GenerateTokenTable();
    // The keys are chosen to catch a lookup that drops or extends bits. 0x1002C is found while its
    // low half 0x002C is not, and 0x10000 + 0x023C must not fall back to 0x023C. 65526 is 0xFFF6
    // and finds "^", but -10, which has the same low 16 bits, finds nothing. 0x1351 is odd, so its
    // neighbours 0x1350 and 0x1352 show that keys are not rounded to even values.
    const struct {
        int32_t ID;
        const char* Text; // null: no entry
    } Cases[] = {
        {0x0094, " To "}, {0x00E0, "Resume Next"}, {0x0652, "'"}, {0x2BAE, "Get Bob Palette"},
        {0x1351, "Window "}, {0x1350, nullptr}, {0x1352, nullptr}, {0x135E, "Window "},
        {0x0096, nullptr}, {65526, "^"}, {-10, nullptr}, {-65526, nullptr},
        {0x002C, nullptr}, {0x1002C, "Music Off"}, {0x130028, "St Play "}, {0x20056, "Unpack "},
        {0x30056, nullptr}, {0x10006, nullptr}, {0x0000, nullptr}, {0x0006, nullptr},
        {0xFFFF, nullptr}, {0x10000 + 0x023C, nullptr}, {INT32_MIN, nullptr}, {INT32_MAX, nullptr},
    };
    for (const auto& Case : Cases) {
        const TAMOSToken* Token = Handler.FindToken(Case.ID);
        // Both sides turn a null into "(none)", so a missing entry is compared as text and never
        // dereferenced. Wrapping the right side in std::string makes this a comparison of
        // characters instead of pointers.
        EXPECT_EQ(Token ? Token->Text.c_str() : "(none)", std::string(Case.Text ? Case.Text : "(none)")) << std::hex << Case.ID;
    }
}

TEST(Dictionary, FirstRegistrationOfAKeyWins)
{
    std::ostringstream Out;
    TAMOSHandler Handler(Out);
    Handler.GenerateTokenTable();
    // The second call is not ignored: it appends another full copy, which is why the count below
    // includes BuiltInCount twice.
    Handler.GenerateTokenTable();
    EXPECT_EQ(Handler.TokenCount(), FixedCount + 2 * BuiltInCount);
    // Each key must still lead to the first copy, at FixedCount + I. Finding the second copy would
    // give an index larger by BuiltInCount.
    for (std::size_t I = 0; I < BuiltInCount; ++I)
        EXPECT_EQ(RegistrationIndex(Handler, BuiltInKeywords[I].ID), static_cast<std::ptrdiff_t>(FixedCount + I))
            << std::hex << BuiltInKeywords[I].ID;
}

// ---------------------------------------------------------------- token table from a file

struct TLoadCase {
    const char* What;
    std::string Bytes;
    // Governs only the success message. The error for a table that was not found is expected with
    // either value.
    bool Verbose;
    bool Loaded;
    // The complete expected output, so an empty string means that the load must be silent.
    std::string Message;
};

TEST(TokenTable, SearchForTheKnownNameSetsTheBase)
{
    // The known name belongs to code 0xE0, so the base is its position less 0xE0: 0x1001 - 0xE0 =
    // 0xF21. At position 100 the result is 100 - 224 = -124, shown as the unsigned 0xFFFFFF84.
    // That case passes 0x400 to get enough bytes, because code 0xE0 is refused in a table of fewer
    // than 224. The search respects case, takes the first hit, and needs no more than "resume ne":
    // a file ending in "resume n" is one letter short.
    const TLoadCase Cases[] = {
        {"found at 0x1001, verbose", Amos::TokenTable(0x1001, {}), true, true,
         "Loaded token table from amos.lib, offset: 0x00000F21\n"},
        {"found at 0x1001, quiet", Amos::TokenTable(0x1001, {}), false, true, ""},
        {"found at 100: 32-bit wrap", Amos::TokenTable(100, {}, 0x400), true, true,
         "Loaded token table from amos.lib, offset: 0xFFFFFF84\n"},
        {"first of two hits", Amos::TokenTable(0x1001, {}) + "resume ne", true, true,
         "Loaded token table from amos.lib, offset: 0x00000F21\n"},
        {"capital R is no table", std::string(300, 'x') + "Resume Next", false, false,
         "Error: Unable to find token table from amos.lib\n"},
        {"cut short", std::string(300, 'x') + "resume n", true, false,
         "Error: Unable to find token table from amos.lib\n"},
        {"empty file", "", false, false, "Error: Unable to find token table from amos.lib\n"},
    };
    for (const TLoadCase& Case : Cases) {
        // A new stream and handler for each case keep a loaded table or an earlier message from
        // leaking into the next one.
        std::ostringstream Out;
        TAMOSHandler Handler(Out);
        // Must precede UseTokenTable, which prints its message while it loads.
        SetOption(Handler, &TListingOptions::Verbose, Case.Verbose);
        Handler.UseTokenTable("amos.lib", Case.Bytes);
        EXPECT_EQ(Handler.TableLoaded(), Case.Loaded) << Case.What;
        EXPECT_EQ(Out.str(), Case.Message) << Case.What;
        // Reading the known name back through its own code checks that the base is usable and not
        // just printed correctly. After a failed search the same code must give an empty name.
        EXPECT_EQ(Handler.GetTableTokenName(0xE0), Case.Loaded ? "Resume Next" : "") << Case.What;
    }
}

TEST(TokenTable, LoadsOnlyARegularFileThatExists)
{
    Amos::TTempDir Dir;
    std::filesystem::create_directory(Dir / "sub");
    // The known name at 0x200 puts the base at 0x200 - 0xE0 = 0x120, the offset in the expected
    // messages.
    Amos::WriteBytes(Dir / "sub" / "amos.lib", Amos::TokenTable(0x200, {}));
    Amos::WriteBytes(Dir / "plain.bin", "no table here");
#ifndef _WIN32
    // Windows has no FIFOs in the file system: there the name is simply missing.
    ASSERT_EQ(::mkfifo((Dir / "fifo.lib").c_str(), 0600), 0);
#endif
    // The names in the cases are relative, so the temporary folder has to be the current one
    // before any of them is loaded.
    Amos::TCurrentDir Here(Dir.Path);

    // An empty name, a missing file, a folder and a FIFO are passed over in silence; only a
    // regular file is searched and can produce the error. The FIFO matters because opening one for
    // reading normally blocks until a writer appears, which would hang the run. A backslash works
    // as a folder separator, yet the message repeats the name as it was given.
    const struct {
        const char* Name;
        bool Loaded;
        const char* Message;
    } Cases[] = {
        {"", false, ""},
        {"missing.lib", false, ""},
        {"sub", false, ""},
        {"fifo.lib", false, ""},
        {"plain.bin", false, "Error: Unable to find token table from plain.bin\n"},
        {"sub/amos.lib", true, "Loaded token table from sub/amos.lib, offset: 0x00000120\n"},
        {"sub\\amos.lib", true, "Loaded token table from sub\\amos.lib, offset: 0x00000120\n"},
    };
    for (const auto& Case : Cases) {
        std::ostringstream Out;
        TAMOSHandler Handler(Out);
        // With Verbose on, a successful load would be announced, so empty output confirms that
        // nothing was loaded.
        SetOption(Handler, &TListingOptions::Verbose, true);
        Handler.LoadTokenTable(Case.Name);
        EXPECT_EQ(Handler.TableLoaded(), Case.Loaded) << Case.Name;
        EXPECT_EQ(Out.str(), Case.Message) << Case.Name;
    }
}

TEST(TokenTable, NamesFollowTheStoredForm)
{
    using Amos::StoredName;
    // Longer than the 31 characters a name may have, so the expected result is "A" followed by the
    // next 30 letters.
    const std::string Forty = "abcdefghijabcdefghijabcdefghijabcdefghij";
    // With the known name at 0x400 the base is 0x320, so the entry for code 0x0100 lies at
    // position 0x420. The literal after "ab\x01" is split because c and d are hex digits and would
    // become part of the escape. The zero byte is built with a count, since a string made from a
    // plain literal would end at it.
    const std::string Bytes = Amos::TokenTable(
        0x400, {
                   {0x0100, StoredName("bob") + "xyz"},
                   {0x0110, StoredName("dialog box")},
                   {0x0120, StoredName("!rnd")},
                   {0x0128, StoredName("x!y")},
                   {0x012C, StoredName("a !b")},
                   {0x0130, StoredName("get bob palette")},
                   {0x0150, Forty},
                   {0x0180, std::string(1, '\0') + "abc"},
                   {0x0188, std::string(1, '\x80') + "abc"},
                   {0x0190, "ab\x01" "cd"},
                   {0x0198, "ab" + std::string(1, '\x85') + "cd"},
                   {0x01A0, StoredName("print ")},
                   {0x01A8, StoredName("a!")},
                   {0x01B0, StoredName("Upper")},
                   {0x0400, "tail"},
               });
    // A name starts at whatever byte its code reaches, so 0x0101 reads "Ob" out of "bob". It stops
    // at the end mark, at a control byte such as 0x01, or at the end of the bytes. The first
    // letter and letters after a space become capitals. An exclamation mark is dropped but still
    // counts as the preceding character, so "a !b" gives "A b" with a small b. The last two codes
    // exceed the number of bytes, and 0x7FFFFFFF would also overflow a signed 32-bit sum with the
    // base.
    const struct {
        int32_t Code;
        std::string Name;
    } Cases[] = {
        {0x00E0, "Resume Next"},
        {0x0100, "Bob"},
        {0x0110, "Dialog Box"},
        {0x0120, "Rnd"},
        {0x0128, "Xy"},
        {0x012C, "A b"},
        {0x0130, "Get Bob Palette"},
        {0x0150, "A" + Forty.substr(1, 30)},
        {0x0180, ""},
        {0x0188, ""},
        {0x0190, "Ab"},
        {0x0198, "Ab"},
        {0x01A0, "Print "},
        {0x01A8, "A"},
        {0x01B0, "Upper"},
        {0x0101, "Ob"},
        // The last name runs to the end of the bytes without an end mark.
        {0x0400, "Tail"},
        {0x0403, "L"},
        {0x0404, ""},
        {static_cast<int32_t>(Bytes.size()) + 1, ""},
        {0x7FFFFFFF, ""},
    };
    std::ostringstream Out;
    TAMOSHandler Handler(Out);
    Handler.UseTokenTable("amos.lib", Bytes);
    // Without a table every name is empty, so going on would fail row after row and hide the real
    // cause.
    ASSERT_TRUE(Handler.TableLoaded());
    for (const auto& Case : Cases)
        EXPECT_EQ(Handler.GetTableTokenName(Case.Code), Case.Name) << std::hex << Case.Code;
}

TEST(TokenTable, NoNameWithoutATableOrOutsideIt)
{
    std::ostringstream Out;
    TAMOSHandler Fresh(Out);
    EXPECT_EQ(Fresh.GetTableTokenName(0xE0), "");

    // Names are there, but the known one is missing: nothing is read from them.
    TAMOSHandler Failed(Out);
    // The bytes at code 0x10 are readable letters, so an empty result shows that a failed search
    // leaves no usable table behind.
    Failed.UseTokenTable("x", std::string(0x200, 'a'));
    EXPECT_EQ(Failed.GetTableTokenName(0x10), "");

    // A hit within the first 224 bytes puts low codes before the first byte.
    TAMOSHandler Early(Out);
    // The base is 100 - 224 = -124. Code 0x7C (124) therefore lands on position 0, which gives no
    // name, and 0x7D on position 1, the first that does. The filler 'q' has no end mark, so that
    // name is cut at 31 characters.
    Early.UseTokenTable("x", Amos::TokenTable(100, {}, 0x400, 'q'));
    ASSERT_TRUE(Early.TableLoaded());
    EXPECT_EQ(Early.GetTableTokenName(0x10), "");
    EXPECT_EQ(Early.GetTableTokenName(0x7C), "");
    EXPECT_EQ(Early.GetTableTokenName(0x7D), "Q" + std::string(30, 'q'));
    EXPECT_EQ(Early.GetTableTokenName(0xE0), "Resume Next");

    // A code beyond the number of bytes gives no name, even where the base would reach one.
    TAMOSHandler Short(Out);
    // The base is again -124, so code 0xE0 would reach the known name at position 100. The code
    // itself, 224, is compared with the number of bytes first and is refused here.
    Short.UseTokenTable("x", Amos::TokenTable(100, {}));
    ASSERT_TRUE(Short.TableLoaded());
    EXPECT_EQ(Short.GetTableTokenName(0xE0), "");
}

} // namespace
