/*
 * Turns a listed decimal number into a 24-bit mantissa, high byte first, and an exponent byte
 * biased by 64. The rounded result is formatted again with WriteFloat and compared with the text,
 * so that reading a listing back reproduces it where possible.
 */
#include "NumberBytes.h"

#include "NumberText.h"

#include <cmath>
#include <string>

namespace {

constexpr int32_t ExponentBias = 64;
constexpr uint32_t MantissaTop = 1u << 23;

std::array<uint8_t, 4> Packed(uint32_t Mantissa, int32_t Exponent)
{
    return {static_cast<uint8_t>(Mantissa >> 16), static_cast<uint8_t>(Mantissa >> 8), static_cast<uint8_t>(Mantissa),
            static_cast<uint8_t>(Exponent)};
}

bool ListsAs(const std::array<uint8_t, 4>& Bytes, std::string_view Text)
{
    char Shown[FloatTextRoom];
    return std::string_view(Shown, WriteFloat(Shown, Bytes.data())) == Text;
}

} // namespace

std::optional<std::array<uint8_t, 4>> FloatBytes(std::string_view Text)
{
    // The listing's scientific form ends in ".0" when one digit is left: not part of the value.
    std::string Digits(Text);
    if (const std::size_t E = Digits.find_first_of("Ee"); E != std::string::npos)
        if (const std::size_t Point = Digits.find('.', E); Point != std::string::npos)
            Digits.erase(Point);
    const long double Value = std::strtold(Digits.c_str(), nullptr);
    if (Value == 0)
        return std::array<uint8_t, 4>{0, 0, 0, 0};
    int Binary = 0;
    // For 1.0 this gives 0.5 and Binary 1, so mantissa 0x800000 and exponent 65: bytes 80 00 00
    // 41.
    const long double Fraction = std::frexp(Value, &Binary); // in [0.5, 1)
    uint32_t Mantissa = static_cast<uint32_t>(std::lround(std::ldexp(Fraction, 24)));
    int32_t Exponent = Binary + ExponentBias;
    // Rounding can carry into a 25th bit, as 0.99999999 does; halving the mantissa and raising the
    // exponent keeps the value. This precedes the range checks because it can push the exponent
    // past 0x7F.
    if (Mantissa == MantissaTop << 1) {
        Mantissa = MantissaTop;
        ++Exponent;
    }
    // Too small for the exponent byte: becomes zero, not a failure.
    if (Exponent < 0)
        return std::array<uint8_t, 4>{0, 0, 0, 0};
    if (Exponent > 0x7F)
        return std::nullopt;
    const std::array<uint8_t, 4> Nearest = Packed(Mantissa, Exponent);
    if (ListsAs(Nearest, Text))
        return Nearest;
    // One step either way may round to the shown digits where the nearest does not.
    for (const uint32_t Other : {Mantissa - 1, Mantissa + 1})
        if (Other >= MantissaTop && Other < MantissaTop << 1 && ListsAs(Packed(Other, Exponent), Text))
            return Packed(Other, Exponent);
    // Neither neighbour lists as Text either, so closeness in value decides.
    return Nearest;
}
