/*
 * Puts a marked screen line's break first, and sends listing bytes to their file as UTF-8 runs.
 */
#include "ListingSinks.h"

void ShowLineBrokenAtSeparator(std::ostream& Screen, std::string_view Text, bool Utf8)
{
    const std::size_t Separator = Text.find_first_not_of(" 0123456789");
    if (Separator == std::string_view::npos || Text[Separator] != '\r') {
        ShowLine(Screen, Text, Utf8);
        return;
    }
    // For "10  \rA" Separator is 4: an empty line, then "10  A".
    Screen << '\n';
    ShowLine(Screen, std::string(Text.substr(0, Separator)).append(Text.substr(Separator + 1)), Utf8);
}

void TListingFile::AddUtf8(std::string_view Bytes)
{
    WriteUtf8(Bytes, [this](const char* Run, std::size_t Size) { File.Write(Run, Size); });
}
