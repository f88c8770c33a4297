// Reformat's tidying is done in one pass over the line; it must give the very
// text that the replacements give when made one after the other.
#include "AMOSHandler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Every occurrence of Old by New, left to right, the replaced text not scanned again.
std::string Replaced(const std::string& Text, const std::string& Old, const std::string& New)
{
    std::string Result;
    std::size_t From = 0;
    for (std::size_t Hit; (Hit = Text.find(Old, From)) != std::string::npos; From = Hit + Old.size())
        Result += Text.substr(From, Hit - From) + New;
    return Result + Text.substr(From);
}

// Whether the text is one apostrophe among blanks, every byte up to 32 being one.
bool OnlyAnApostrophe(const std::string& Text)
{
    std::string Rest;
    for (char C : Text)
        if (static_cast<unsigned char>(C) > 32)
            Rest += C;
    return Rest == "'";
}

// The tidying as the sequence of replacements.
std::string TidiedStepByStep(std::string Text)
{
    if (OnlyAnApostrophe(Text))
        Text.clear();
    for (const char* Step : {" (", " -", " +", " ,"})
        Text = Replaced(Text, Step, Step + 1);
    Text = Replaced(Text, ", ", ",");
    while (Text.find("  ") != std::string::npos)
        Text = Replaced(Text, "  ", " ");
    return Text;
}

std::string Tidied(const std::string& Text)
{
    // Zero bytes in front of the text and a chunk of zeros after it, as TidyText reads them.
    const std::string From = std::string(TidyLead, '\0') + Text + std::string(TidyChunk, '\0');
    std::string Result(Text.size() + TidyChunk, '\0');
    Result.resize(TidyText(From.data() + TidyLead, Text.size(), &Result[0]));
    return Result;
}

// The reference itself: every replacement rule that the steps rely on.
TEST(TidyText, ReferenceReplacesLeftToRightWithoutOverlapOrRescan)
{
    const struct {
        const char* Text;
        const char* Old;
        const char* New;
        const char* Result;
    } Cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"abc", "b", "bb", "abbc"},
        {"a    b", "  ", " ", "a  b"},
        {"Aa", "a", "x", "Ax"},
        {"", "a", "b", ""},
        {"xyz", "q", "r", "xyz"},
        {"a,b,", ",", "", "ab"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Replaced(Case.Text, Case.Old, Case.New), Case.Result) << Case.Text;
}

TEST(TidyText, CasesWhereTheStepsMeet)
{
    const struct {
        const char* Text;
        const char* Tidied;
    } Cases[] = {
        {"Print (A) , B", "Print(A),B"},
        {"A,  B", "A, B"},      // ", " once, then the run of one space stays
        {"X  (1)", "X (1)"},    // " (" takes one space; the other is not looked at again
        {"A , , B", "A,,B"},
        {"A   -   B", "A - B"},
        {", -", ",-"},          // one space, claimed by two steps
        {"  '", ""},
        {"\x01\x1F'\x10 ", ""}, // every control byte is a blank
        {"\xA0'", "\xA0'"},      // a byte above 127 is not
        {"'\x7F", "'\x7F"},
        {"' x", "' x"},
        {"\r  Procedure  X", "\r Procedure X"},
        {"\"a ( b\"", "\"a( b\""}, // strings are tidied too
        {"", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Tidied(Case.Text), Case.Tidied) << Case.Text;
        EXPECT_EQ(TidiedStepByStep(Case.Text), Case.Tidied) << Case.Text;
    }
}

TEST(TidyText, GivesWhatTheStepsGiveOnGeneratedLines)
{
    // Few characters, so that spaces meet each other and every step's neighbours often.
    const char Alphabet[] = {' ', ' ', ' ', '(', '-', '+', ',', 'a', '\'', '\r', '\t', ':', '\x01', '\x1F', '\xA0'};
    std::mt19937 Random(20240611);
    for (int Line = 0; Line < 200000; ++Line) {
        std::string Text(Random() % 48, ' ');
        for (char& C : Text)
            C = Alphabet[Random() % sizeof Alphabet];
        ASSERT_EQ(Tidied(Text), TidiedStepByStep(Text)) << '"' << Text << '"';
    }
}

} // namespace
