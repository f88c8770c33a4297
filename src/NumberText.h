#pragma once
// The text of the numbers in a listing: hexadecimal, decimal and float constants.
#include "LineRoom.h"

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
// Value in decimal, "-" in front when negative, written to Out, which must
// have room for 20 bytes (the longest); gives the size. Inline: the line
// decoder writes one for every number.
inline std::size_t WriteDecimal(char* Out, int64_t Value)
{
    constexpr std::size_t Longest = 20;
    // Written from the end, then moved as one block of fixed size.
    char Digits[2 * Longest];
    char* const End = Digits + Longest;
    char* Start = End;
    uint64_t Magnitude = Value < 0 ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
    // Two digits at a time: most numbers in a program are below a hundred.
    static constexpr char Pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    while (Magnitude >= 100) {
        Start -= 2;
        std::memcpy(Start, &Pairs[Magnitude % 100 * 2], 2);
        Magnitude /= 100;
    }
    if (Magnitude >= 10) {
        Start -= 2;
        std::memcpy(Start, &Pairs[Magnitude * 2], 2);
    } else {
        *--Start = static_cast<char>('0' + Magnitude);
    }
    if (Value < 0)
        *--Start = '-';
    std::memcpy(Out, Start, Longest);
    return static_cast<std::size_t>(End - Start);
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
