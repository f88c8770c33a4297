#include "CLParser.h"

#include "AmigaText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace {

std::string Trim(const std::string& Text)
{
    return std::string(Trimmed(Text));
}

std::string WithoutQuotes(std::string Text)
{
    Text.erase(std::remove(Text.begin(), Text.end(), '"'), Text.end());
    return Text;
}

bool IsSwitchMark(char C)
{
    return C == '-' || C == '/';
}

// The mask marks word boundaries: blanks inside quotes become "_" so they no
// longer separate words, and every switch mark after a blank reads as "-".
std::string MaskLine(const std::string& Line)
{
    std::string Mask = Line;
    bool InQuotes = false;
    char Previous = ' ';
    for (char& C : Mask) {
        if (C == '"')
            InQuotes = !InQuotes;
        else if (InQuotes && C == ' ')
            C = '_';
        else if (!InQuotes && C == '/' && Previous == ' ')
            C = '-';
        Previous = C;
    }
    return Mask;
}

// The last word, when it is a name (holds ".", is no switch); cuts it off Line and Mask.
std::string TakeInputName(std::string& Line, std::string& Mask)
{
    std::size_t Blank = Mask.rfind(' ');
    if (Blank == std::string::npos) {
        if (IsSwitchMark(Mask[0]) || Line.find('.') == std::string::npos)
            return std::string();
        std::string Name = Trim(Line);
        Line.clear();
        Mask.clear();
        return Name;
    }
    std::string Candidate = Line.substr(Blank + 1);
    if (IsSwitchMark(Mask[Blank + 1]) || Candidate.find('.') == std::string::npos)
        return std::string();
    Line.resize(Blank + 1);
    Mask.resize(Blank + 1);
    return Candidate;
}

// One gathered word as an entry: no marks in front, "t amos.exe" as "t=amos.exe",
// no quotes. None for a word of marks alone, which names nothing.
std::optional<std::string> FinishWord(const std::string& Word)
{
    std::string Entry = Trim(Word);
    std::size_t Marks = 0;
    while (Marks < Entry.size() && IsSwitchMark(Entry[Marks]))
        ++Marks;
    if (Marks == Entry.size())
        return std::nullopt;
    Entry.erase(0, Marks);
    std::size_t Blank = Entry.find(' ');
    if (Blank != std::string::npos && Entry.find('=') > Blank)
        Entry[Blank] = '=';
    return WithoutQuotes(Entry);
}

void SplitSwitches(std::string Line, std::string Mask, std::vector<std::string>& Arguments)
{
    // The closing mark finishes the last switch.
    Line += " -";
    Mask += " -";
    std::string Word;
    // Whether Trim(Word) would be empty, kept as the word grows: trimming it
    // at every mark made a long run of marks take quadratic time.
    bool WordIsBlank = true;
    char Previous = ' ';
    for (std::size_t I = 0; I < Line.size(); ++I) {
        if (Previous == ' ' && Mask[I] == '-') {
            if (WordIsBlank)
                continue; // two marks in a row after a blank count as one
            if (std::optional<std::string> Entry = FinishWord(Word))
                Arguments.push_back(*Entry);
            Word.clear();
            WordIsBlank = true;
        } else {
            Word += Line[I];
            WordIsBlank = WordIsBlank && IsBlankCode(Line[I]);
        }
        Previous = Mask[I];
    }
}

} // namespace

bool ParseCommandLine(const std::string& CommandLine, std::vector<std::string>& Arguments)
{
    if (CommandLine.empty())
        return false;
    std::string Line = Trim(CommandLine);
    std::string Mask = MaskLine(Line);
    std::size_t Blank = Mask.find(' ');
    if (Blank == std::string::npos)
        return false;
    // Drops the program's name, also a quoted path holding blanks.
    Line.erase(0, Blank + 1);
    Mask.erase(0, Blank + 1);
    std::string InputName = TakeInputName(Line, Mask);
    Arguments.clear();
    if (!Line.empty())
        SplitSwitches(Line, Mask, Arguments);
    Arguments.push_back(WithoutQuotes(InputName));
    return true;
}

std::vector<TWord> SplitWords(const std::string& CommandLine)
{
    std::vector<TWord> Words;
    bool InQuotes = false, InWord = false;
    for (char C : CommandLine) {
        if (C == '"') {
            InQuotes = !InQuotes;
        } else if (!InQuotes && IsBlankCode(C)) {
            InWord = false;
            continue;
        }
        if (!InWord)
            Words.push_back(TWord{std::string(), !InQuotes && IsSwitchMark(C)});
        InWord = true;
        if (C != '"')
            Words.back().Text += C;
    }
    // The program's own name.
    if (!Words.empty())
        Words.erase(Words.begin());
    return Words;
}

namespace {

const std::string EndOfSwitches = "--";

// Lystrel's own switches, each one letter: one of them on the line, or "--",
// and the whole line is read by Lystrel's own rules.
const char OwnSwitchLetters[] = "ouxapgme";
// The switches of one letter that AMOS users had before.
const char FormerSwitchLetters[] = "bdlrsv";

// The switch without its marks: "--o" and "/o" are both "o".
std::string SwitchEntry(const std::string& Word)
{
    return Word.substr(std::min(Word.find_first_not_of("-/"), Word.size()));
}

char LowerLetter(const std::string& Entry)
{
    return Entry.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(Entry[0])));
}

bool IsLetterOf(const std::string& Entry, const char* Letters)
{
    return Entry.size() == 1 && std::strchr(Letters, LowerLetter(Entry)) != nullptr;
}

// A switch with a value: the naming switch's installation, or a token table
// (an entry that starts with "t" and holds "=", as the driver finds it).
bool IsValueSwitch(const std::string& Entry)
{
    return (LowerLetter(Entry) == 'p' && Entry.size() > 1 && Entry[1] == '=')
        || (!Entry.empty() && Entry[0] == 't' && Entry.find('=') != std::string::npos);
}

bool IsOwnSwitch(const TWord& Word)
{
    if (!Word.Switch)
        return false;
    if (Word.Text == EndOfSwitches)
        return true;
    const std::string Entry = SwitchEntry(Word.Text);
    return IsLetterOf(Entry, OwnSwitchLetters) || (LowerLetter(Entry) == 'p' && IsValueSwitch(Entry));
}

bool IsKnownSwitch(const std::string& Entry)
{
    return IsLetterOf(Entry, OwnSwitchLetters) || IsLetterOf(Entry, FormerSwitchLetters) || IsValueSwitch(Entry);
}

} // namespace

std::optional<TOwnCommandLine> ParseOwnCommandLine(const std::string& CommandLine)
{
    const std::vector<TWord> Words = SplitWords(CommandLine);
    if (std::none_of(Words.begin(), Words.end(), IsOwnSwitch))
        return std::nullopt;
    TOwnCommandLine Line;
    bool SwitchesEnded = false;
    for (std::size_t I = 0; I < Words.size(); ++I) {
        const TWord& Word = Words[I];
        if (SwitchesEnded || !Word.Switch || Word.Text == StandardInputName) {
            Line.Inputs.push_back(Word.Text);
        } else if (Word.Text == EndOfSwitches) {
            SwitchesEnded = true;
        } else if (std::string Entry = SwitchEntry(Word.Text); Entry == "t" && I + 1 < Words.size()) {
            Line.Switches.push_back("t=" + Words[++I].Text);
        } else if (IsKnownSwitch(Entry)) {
            Line.Switches.push_back(Entry);
        } else if (Line.Unknown.empty()) {
            Line.Unknown = Word.Text;
        }
    }
    return Line;
}
