#pragma once
// The text of the numbers in a listing: hexadecimal, decimal and float constants.
#include "LineRoom.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Value in upper-case hexadecimal, zero-padded to at least Digits (at most 8) digits.
std::string_view HexDigits(char (&Buffer)[8], uint32_t Value, int Digits);
std::string Hex(uint32_t Value, int Digits);
// Value in decimal, "-" in front when negative, written to Out, which must
// have room for 20 bytes (the longest); gives the size.
std::size_t WriteDecimal(char* Out, int64_t Value);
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
