#pragma once
// Splits the whole command line into switch entries and the input names.
#include <optional>
#include <string>
#include <vector>

// False when nothing follows the program's name (Arguments then stays as it was).
// Otherwise Arguments holds one entry per switch, without its "/" or "-", and
// the input name as its last entry, empty when the line names none.
bool ParseCommandLine(const std::string& CommandLine, std::vector<std::string>& Arguments);

// A word after the program's name, split at blanks outside double quotes,
// its quotes removed. Switch: it starts with "-" or "/" outside quotes.
struct TWord {
    std::string Text;
    bool Switch = false;
};

// The words after the program's name; none when the line holds no more.
std::vector<TWord> SplitWords(const std::string& CommandLine);

// The input name that stands for standard input.
inline const std::string StandardInputName = "-";

// A line read by Lystrel's own rules, as Unix tools read theirs: every switch
// is a word of its own, without its marks, and takes a value only after "="
// (or, as ever, "t <file>"); every other word, "-", and every word after
// "--", is an input name. Unknown: the first switch word, as typed, that
// names no switch; empty when every one does.
struct TOwnCommandLine {
    std::vector<std::string> Switches;
    std::vector<std::string> Inputs;
    std::string Unknown;
};

// The line by Lystrel's own rules, which hold once it holds "--" or one of
// Lystrel's own switches (o, u, x, a, g, m, e, p or p=...); none otherwise, for
// the switches that AMOS users had before to keep their meaning.
std::optional<TOwnCommandLine> ParseOwnCommandLine(const std::string& CommandLine);
