#include "ListingSinks.h"

namespace {

// Hands Write the Bytes in UTF-8, run by run: a byte below 0x80 stays as it
// is, and each one from 0x80 up becomes the two bytes of the ISO-8859-1
// character it stands for, as the Amiga shows it.
template <class TWrite>
void WriteUtf8(std::string_view Bytes, TWrite&& Write)
{
    std::size_t Run = 0;
    for (std::size_t At = 0; At < Bytes.size(); ++At) {
        const unsigned char Byte = static_cast<unsigned char>(Bytes[At]);
        if (Byte < 0x80)
            continue;
        Write(Bytes.data() + Run, At - Run);
        const char Pair[2] = {static_cast<char>(0xC0 | Byte >> 6), static_cast<char>(0x80 | (Byte & 0x3F))};
        Write(Pair, 2);
        Run = At + 1;
    }
    Write(Bytes.data() + Run, Bytes.size() - Run);
}

} // namespace

void ShowUtf8(std::ostream& Screen, std::string_view Text)
{
    WriteUtf8(Text, [&Screen](const char* Bytes, std::size_t Size) { Screen.write(Bytes, static_cast<std::streamsize>(Size)); });
}

void ShowLineBrokenAtSeparator(std::ostream& Screen, std::string_view Text, bool Utf8)
{
    const std::size_t Separator = Text.find_first_not_of(" 0123456789");
    if (Separator == std::string_view::npos || Text[Separator] != '\r') {
        ShowLine(Screen, Text, Utf8);
        return;
    }
    Screen << '\n';
    ShowLine(Screen, std::string(Text.substr(0, Separator)).append(Text.substr(Separator + 1)), Utf8);
}

void TListingFile::AddUtf8(std::string_view Bytes)
{
    WriteUtf8(Bytes, [this](const char* Run, std::size_t Size) { File.Write(Run, Size); });
}
