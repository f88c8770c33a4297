#pragma once
// The text of the numbers in a listing: hexadecimal, decimal and float constants.
#include "LineRoom.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Value in upper-case hexadecimal, zero-padded to at least Digits (at most 8) digits.
inline std::string_view HexDigits(char (&Buffer)[8], uint32_t Value, int Digits)
{
    char* const End = Buffer + sizeof Buffer;
    char* Start = End;
    do {
        *--Start = "0123456789ABCDEF"[Value & 0xF];
        Value >>= 4;
    } while (Value != 0);
    while (End - Start < Digits)
        *--Start = '0';
    return std::string_view(Start, static_cast<std::size_t>(End - Start));
}
std::string Hex(uint32_t Value, int Digits);
// Value in binary digits, without leading zeros (a single 0 for zero).
inline std::string_view BinaryDigits(char (&Buffer)[32], uint32_t Value)
{
    char* const End = Buffer + sizeof Buffer;
    char* Start = End;
    do {
        *--Start = static_cast<char>('0' + (Value & 1));
        Value >>= 1;
    } while (Value != 0);
    return std::string_view(Start, static_cast<std::size_t>(End - Start));
}
// The text of each number below a thousand, as one block of four bytes: up
// to three digits, then their count. Most numbers in a program are small, and
// one fixed-size copy from a table writes them.
struct TSmallDecimal {
    char Text[3];
    char Size;
};
constexpr int64_t SmallDecimalCount = 1000;
inline constexpr std::array<TSmallDecimal, SmallDecimalCount> SmallDecimals = [] {
    std::array<TSmallDecimal, SmallDecimalCount> Table{};
    for (int Value = 0; Value < SmallDecimalCount; ++Value) {
        TSmallDecimal& Entry = Table[static_cast<std::size_t>(Value)];
        Entry.Size = static_cast<char>(Value >= 100 ? 3 : Value >= 10 ? 2 : 1);
        for (int Rest = Value, At = Entry.Size; At-- > 0; Rest /= 10)
            Entry.Text[At] = static_cast<char>('0' + Rest % 10);
    }
    return Table;
}();
static_assert(sizeof(TSmallDecimal) == 4, "a small number's text is copied as four bytes");

// Value in decimal, "-" in front when negative, written to Out, which must
// have room for 20 bytes (the longest); gives the size. Inline: the line
// decoder writes one for every number. Digits are written in place, never
// read back, so that no read waits for the writes just made.
inline std::size_t WriteDecimal(char* Out, int64_t Value)
{
    if (Value >= 0 && Value < SmallDecimalCount) {
        const TSmallDecimal& Small = SmallDecimals[static_cast<std::size_t>(Value)];
        std::memcpy(Out, &Small, sizeof Small);
        return static_cast<std::size_t>(Small.Size);
    }
    const uint64_t Magnitude = Value < 0 ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
    *Out = '-';
    char* const Start = Out + (Value < 0 ? 1 : 0);
    std::size_t Digits = 1;
    for (uint64_t Rest = Magnitude; Rest >= 10; Rest /= 10)
        ++Digits;
    // Two digits at a time, from the end.
    static constexpr char Pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    char* End = Start + Digits;
    uint64_t Rest = Magnitude;
    for (; Rest >= 100; Rest /= 100) {
        End -= 2;
        std::memcpy(End, &Pairs[Rest % 100 * 2], 2);
    }
    if (Rest >= 10)
        std::memcpy(End - 2, &Pairs[Rest * 2], 2);
    else
        End[-1] = static_cast<char>('0' + Rest);
    return static_cast<std::size_t>(Start + Digits - Out);
}
// The four payload bytes of a floating-point constant as a number (exact).
float DecodeFloat(const uint8_t Bytes[4]);
// The listing's text of the float constant with these four payload bytes, to
// Out (FloatTextRoom bytes); gives the size.
std::size_t WriteFloat(char* Out, const uint8_t Bytes[4]);
// A float as the listing writes a constant: two decimals, at most eight
// significant digits, scientific notation from 1E08 on. Four AMOS bytes give
// only magnitudes below 2^63; from there on, and for infinity, the text is
// "Inf" (with its sign), and for NaN "NaN".
std::string FormatFloat(float Value);
