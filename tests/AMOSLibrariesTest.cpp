// AMOS Professional's system files as the naming switch reads them: the
// token tables of libraries and the library list of the interpreter config.
#include "AmosBytes.h"
#include "AMOSLibraries.h"
#include "FileUtils.h"
#include "LibraryFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#ifndef _WIN32
#include <sys/mman.h>
#endif

using namespace Amos;

namespace {

using TTokens = std::vector<std::pair<int, std::string>>;

TTokens TokensOf(const std::string& Library)
{
    TTokens Tokens;
    for (const TLibraryToken& Token : ReadLibraryTokens(Library))
        Tokens.emplace_back(Token.Offset, Token.Text);
    return Tokens;
}

struct TTableCase {
    const char* What;
    std::vector<TLibraryEntry> Entries;
    TTokens Expected;
};

// Offsets count from the table's first entry, each entry's size being its
// header, name, parameters and end byte, padded to even.
const TTableCase TableCases[] = {
    {"a further form after a named entry",
     {{"mid$", "20,0", 0xFF}, {"", "20,0,0", 0xFF}},
     {{0x00, "Mid$"}, {0x0E, "Mid$"}}},
    {"several forms in a row, each with its own parameters",
     {{"screen hide", "I", 0xFF}, {"", "I0", 0xFF}, {"", "I0,0", 0xFF}, {"close", "I", 0xFE}},
     {{0x00, "Screen Hide"}, {0x12, "Screen Hide "}, {0x1A, "Screen Hide "}, {0x24, "Close"}}},
    {"a form at the table's end",
     {{"!ink", "I0", 0xFE}, {"", "I0,0,0", 0xFF}},
     {{0x00, "Ink "}, {0x0C, "Ink "}}},
    {"an extension table of a single entry",
     {{"request wb", "I", 0xFF}},
     {{0x00, "Request Wb"}}},
    {"entries no program holds: a form with no name before it, a control character",
     {{"", "", 0xFF}, {"\x0c", "I2", 0xFF}, {"x screen", "00", 0xFD}},
     {{0x0E, "X Screen"}}},
};

TEST(LibraryTables, EveryEntryIsListedAtItsOffsetAndEveryFormAsTheEntryBeforeIt)
{
    for (const TTableCase& Case : TableCases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(TokensOf(LibraryFile(LibraryTable(Case.Entries))), Case.Expected);
        // The table's place follows from the sizes, whatever comes before it.
        EXPECT_EQ(TokensOf(LibraryFile(LibraryTable(Case.Entries), 0x40)), Case.Expected);
    }
}

TEST(LibraryTables, TextsAreWrittenAsTheEditorShowsThem)
{
    const struct {
        const char* Stored;
        const char* Parameters;
        const char* Listed;
    } Cases[] = {
        {"!dialog box", "I0", "Dialog Box "}, // "!" dropped; an instruction with parameters gets a blank
        {"x!y", "0", "Xy"},                   // a capital only after a blank, and first
        {"else if ", "", "Else If "},          // the name's own blank kept
        {"music off", "I", "Music Off"},       // no parameters, no blank
        {"get bob palette", "I0,0t0", "Get Bob Palette "},
        {"bad\x01name", "I", ""},              // no program holds it
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ListedText(Case.Stored, Case.Parameters), Case.Listed) << Case.Stored;
}

TEST(LibraryTables, AFileWithoutATableGivesNoTokens)
{
    const std::string Table = LibraryTable({{"pack", "I0t0", 0xFE}, {"", "I0t0,0,0,0,0", 0xFF}});
    const std::string Library = LibraryFile(Table);
    const struct {
        const char* What;
        std::string Bytes;
    } Cases[] = {
        {"empty", ""},
        {"a library with an empty table", LibraryFile(Word(0))},
        {"not a hunk file", Table},
        {"a hunk file without code", Long(0x3F3) + Long(0) + Long(1) + Long(0) + Long(0) + Long(4) + Long(0x3EA) + Long(4)},
        {"the hunk header alone", Library.substr(0, 24)},
    };
    for (const auto& Case : Cases)
        EXPECT_TRUE(ReadLibraryTokens(Case.Bytes).empty()) << Case.What;
}

TEST(LibraryTables, ADamagedFileGivesTheEntriesBeforeTheDamage)
{
    const std::string Library = LibraryFile(LibraryTable({{"pack", "I0t0", 0xFE}, {"spack", "I0t0", 0xFE}}));
    const TTokens Whole = {{0x00, "Pack "}, {0x0E, "Spack "}};
    ASSERT_EQ(TokensOf(Library), Whole);
    // Cut anywhere: never more than the whole, never a read past the cut (the sanitizers watch).
    for (std::size_t Size = 0; Size < Library.size(); ++Size) {
        const TTokens Cut = TokensOf(Library.substr(0, Size));
        ASSERT_LE(Cut.size(), Whole.size()) << Size;
        EXPECT_TRUE(std::equal(Cut.begin(), Cut.end(), Whole.begin())) << Size;
    }
    // Sizes that point far past the file, and a name that never ends.
    std::string Oversized = Library;
    Oversized.replace(36, 4, Long(0x7FFFFFF0));
    EXPECT_EQ(TokensOf(Oversized), Whole);
    std::string Endless = Library;
    for (std::size_t At = 32 + 16 + 8 + 6; At < Endless.size(); ++At)
        Endless[At] = 'a';
    EXPECT_TRUE(TokensOf(Endless).empty());
}

TEST(InterpreterConfig, TheCoreAndEachExtensionStandInTheirSlots)
{
    const TConfigLibraries Config =
        ReadConfigLibraries(InterpreterConfig("APSystem/", {"AMOSPro.Lib", "Music.Lib", "Compact.Lib", "", "Work:Ext/Mine.lib"}));
    EXPECT_EQ(Config.SystemFolder, "APSystem/");
    ASSERT_EQ(Config.Libraries.size(), 27u);
    EXPECT_EQ(Config.Libraries[0], "AMOSPro.Lib");
    EXPECT_EQ(Config.Libraries[1], "Music.Lib");
    EXPECT_EQ(Config.Libraries[2], "Compact.Lib");
    EXPECT_EQ(Config.Libraries[3], "");
    EXPECT_EQ(Config.Libraries[4], "Work:Ext/Mine.lib");
    EXPECT_EQ(Config.Libraries[5], "");
    EXPECT_EQ(Config.Libraries[26], "");
}

TEST(InterpreterConfig, AnythingElseNamesNoLibraries)
{
    const std::string Config = InterpreterConfig("APSystem/", {"AMOSPro.Lib", "Music.Lib"});
    const struct {
        const char* What;
        std::string Bytes;
    } Cases[] = {
        {"empty", ""},
        {"a library", LibraryFile(LibraryTable({{"pack", "I0", 0xFE}}))},
        {"cut before the core library's name", Config.substr(0, Config.find("AMOSPro.Lib") + 4)},
        {"a chunk longer than the file", "PIt1" + Long(-1) + Word(3) + "A.Lib"},
    };
    for (const auto& Case : Cases)
        EXPECT_TRUE(ReadConfigLibraries(Case.Bytes).Libraries.empty()) << Case.What;
    // A text cut short ends the list there.
    const TConfigLibraries Cut = ReadConfigLibraries(Config.substr(0, Config.find("Music.Lib") + 3));
    ASSERT_FALSE(Cut.Libraries.empty());
    EXPECT_EQ(Cut.Libraries[1], "");
}

TEST(LibraryTables, ANameLongerThanAnyTokenMayHaveIsLeftOutAndSaidSo)
{
    const std::string Longest(LongestTokenName, 'a');
    const std::string Library = LibraryFile(LibraryTable({{"ink", "I0", 0xFF}, {Longest + "a", "0", 0xFF}, {Longest, "0", 0xFF}, {"", "I0", 0xFF}}));
    std::vector<uint16_t> TooLong;
    TTokens Kept;
    for (const TLibraryToken& Token : ReadLibraryTokens(Library, &TooLong))
        Kept.emplace_back(Token.Offset, Token.Text);
    // Entries of 10, 262 and 262 bytes; the further form of the longest
    // name takes a blank, which makes it too long as well.
    EXPECT_EQ(Kept, (TTokens{{0, "Ink "}, {272, "A" + Longest.substr(1)}}));
    EXPECT_EQ(TooLong, (std::vector<uint16_t>{10, 534}));
}

TEST(InterpreterConfig, OneCutShortInItsListOfLibrariesSaysSo)
{
    const std::string Config = InterpreterConfig("APSystem/", {"AMOSPro.Lib", "Music.Lib"});
    EXPECT_FALSE(ReadConfigLibraries(Config).CutShort);
    // Cut inside the text of slot 1, and behind slot 25: each fills what it lacks with free slots.
    const std::size_t Music = Config.find("Music.Lib");
    for (const std::size_t Size : {Music + 3, Music + 9 + 24 * 2}) {
        const TConfigLibraries Cut = ReadConfigLibraries(Config.substr(0, Size));
        EXPECT_TRUE(Cut.CutShort) << Size;
        EXPECT_EQ(Cut.Libraries.size(), 27u) << Size;
    }
}

// A config of MaxPosition bytes, all but its first page untouched: a chunk
// that runs to its end leads to a position no 32-bit count holds.
TEST(InterpreterConfig, OneOfTwoGigabytesIsReadWithoutAPositionOverflowing)
{
#ifdef _WIN32
    GTEST_SKIP() << "the untouched memory comes from mmap";
#else
    const std::size_t Size = static_cast<std::size_t>(MaxPosition);
    void* const Memory = ::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(Memory, MAP_FAILED);
    const std::string Head = "PId1" + Long(-16);
    std::memcpy(Memory, Head.data(), Head.size());
    EXPECT_TRUE(ReadConfigLibraries(std::string_view(static_cast<const char*>(Memory), Size)).Libraries.empty());
    ::munmap(Memory, Size);
#endif
}

} // namespace
