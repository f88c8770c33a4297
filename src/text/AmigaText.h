#pragma once
// What the wings share about the Amiga's text: which bytes are blanks, text
// trimmed of them, and its characters in UTF-8.
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

// Every byte up to 32 counts as a blank.
inline bool IsBlankCode(char C)
{
    return static_cast<unsigned char>(C) <= 32;
}

// Text without its leading and trailing blanks.
inline std::string_view Trimmed(std::string_view Text)
{
    while (!Text.empty() && IsBlankCode(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlankCode(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

// Text from a file for a line of a message or an index: each control byte
// (below 32, and 127) as \xNN, so that none can end the line or move the
// cursor of the terminal that shows it.
std::string ControlsEscaped(std::string_view Text);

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

// WriteUtf8 undone: Text's UTF-8 back into the bytes it stands for, each
// two-byte character up to U+00FF into its one byte. False when Text holds
// anything else, BadAt then where it begins.
inline bool ReadUtf8(std::string_view Text, std::string& Bytes, std::size_t& BadAt)
{
    Bytes.clear();
    Bytes.reserve(Text.size());
    for (std::size_t At = 0; At < Text.size(); ++At) {
        const unsigned char Byte = static_cast<unsigned char>(Text[At]);
        if (Byte < 0x80) {
            Bytes += static_cast<char>(Byte);
            continue;
        }
        const unsigned char Next = At + 1 < Text.size() ? static_cast<unsigned char>(Text[At + 1]) : 0;
        if ((Byte != 0xC2 && Byte != 0xC3) || (Next & 0xC0) != 0x80) {
            BadAt = At;
            return false;
        }
        Bytes += static_cast<char>((Byte & 0x03) << 6 | (Next & 0x3F));
        ++At;
    }
    return true;
}

// Text on Screen in UTF-8.
void ShowUtf8(std::ostream& Screen, std::string_view Text);
