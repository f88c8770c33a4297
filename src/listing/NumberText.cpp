#include "NumberText.h"

#include <algorithm>
#include <cstring>
#include <optional>

std::string Hex(uint32_t Value, int Digits)
{
    char Buffer[8];
    return std::string(HexDigits(Buffer, Value, Digits));
}

namespace {

// Keeps the first Keep digits, rounding half away from zero; a carry out of
// the first digit adds a digit in front and returns true.
bool RoundDigits(std::string& Digits, std::size_t Keep)
{
    bool RoundUp = Keep < Digits.size() && Digits[Keep] >= '5';
    Digits.resize(Keep, '0');
    if (!RoundUp)
        return false;
    for (std::size_t I = Keep; I-- > 0;) {
        if (Digits[I] != '9') {
            ++Digits[I];
            return false;
        }
        Digits[I] = '0';
    }
    Digits.insert(Digits.begin(), '1');
    return true;
}

constexpr int SignificantDigits = 8;

// 10^Places, for at most two decimals.
uint64_t DecimalScale(int Places)
{
    return Places == 2 ? 100 : Places == 1 ? 10 : 1;
}

// M * 2^K (M below 2^24) with Places decimals (at most two) as a whole
// number, rounded half up, when M * 2^K is below Limit; none otherwise. With
// Limit at most 10^(8 - Places), eight significant digits keep all Places
// decimals, so whole-number arithmetic gives the exact rounding.
std::optional<uint64_t> FixedPoint(uint32_t M, int K, uint64_t Limit, int Places)
{
    const uint64_t Scale = DecimalScale(Places);
    if (K >= 0) {
        if (K > 40 || (uint64_t(M) << K) >= Limit)
            return std::nullopt;
        return (uint64_t(M) << K) * Scale;
    }
    const int Shift = -K;
    // Beyond 2^40 the limit holds and 100 * M < 2^31 rounds to 0.
    if (Shift >= 40)
        return 0;
    if (uint64_t(M) >= (Limit << Shift))
        return std::nullopt;
    return (uint64_t(M) * Scale + (uint64_t(1) << (Shift - 1))) >> Shift;
}

// A fixed-point value with Places decimals, as the listing writes it, with
// two decimals, to Out; gives the size.
inline std::size_t WriteFixed(char* Out, bool Negative, uint64_t Scaled, int Places)
{
    const uint64_t Scale = DecimalScale(Places);
    char* At = Out;
    if (Negative && Scaled != 0)
        *At++ = '-';
    At += WriteDecimal(At, static_cast<int64_t>(Scaled / Scale));
    *At++ = '.';
    if (Places == 2)
        *At++ = static_cast<char>('0' + Scaled / 10 % 10);
    if (Places >= 1)
        *At++ = static_cast<char>('0' + Scaled % 10);
    for (int Pad = Places; Pad < 2; ++Pad)
        *At++ = '0';
    return static_cast<std::size_t>(At - Out);
}

// Significant digits (first one not zero) and the number of them before the
// point, in scientific notation, to Out; gives the size.
std::size_t WriteScientific(char* Out, bool Negative, const std::string& Digits, int IntegerDigits)
{
    std::size_t Kept = std::min<std::size_t>(Digits.size(), SignificantDigits);
    while (Kept > 1 && Digits[Kept - 1] == '0')
        --Kept;
    char* At = Out;
    if (Negative)
        *At++ = '-';
    *At++ = Digits[0];
    if (Kept > 1) {
        *At++ = '.';
        At = std::copy(Digits.begin() + 1, Digits.begin() + static_cast<std::ptrdiff_t>(Kept), At);
    }
    *At++ = 'E';
    // At least two characters, as printf's "%02d" gives them.
    if (IntegerDigits - 1 >= 0 && IntegerDigits - 1 < 10)
        *At++ = '0';
    At += WriteDecimal(At, IntegerDigits - 1);
    // A lone digit still shows a point.
    if (Kept == 1) {
        *At++ = '.';
        *At++ = '0';
    }
    return static_cast<std::size_t>(At - Out);
}

// The text of Mantissa * 2^Exponent (Mantissa below 2^24, the value below
// 2^63) to Out; gives the size.
inline std::size_t WriteFloatValue(char* Out, bool Negative, uint32_t Mantissa, int Exponent)
{
    if (Mantissa == 0)
        return WriteFixed(Out, false, 0, 2);
    // Below ten million every digit before the point is kept, and as many
    // decimals as eight significant digits leave, at most two.
    if (const std::optional<uint64_t> Hundredths = FixedPoint(Mantissa, Exponent, 1000000, 2))
        return WriteFixed(Out, Negative, *Hundredths, 2);
    if (const std::optional<uint64_t> Tenths = FixedPoint(Mantissa, Exponent, 10000000, 1))
        return WriteFixed(Out, Negative, *Tenths, 1);
    if (const std::optional<uint64_t> Units = FixedPoint(Mantissa, Exponent, 100000000, 0))
        return WriteFixed(Out, Negative, *Units, 0);
    // From there on the value is a whole number (M * 2^Exponent with a
    // fraction is below 2^23, taken above) below 2^63, written with eight
    // significant digits in scientific notation.
    char Buffer[24];
    std::string Digits(Buffer, WriteDecimal(Buffer, static_cast<int64_t>(uint64_t(Mantissa) << Exponent)));
    int IntegerDigits = static_cast<int>(Digits.size());
    if (RoundDigits(Digits, SignificantDigits))
        ++IntegerDigits;
    return WriteScientific(Out, Negative, Digits, IntegerDigits);
}

// The largest exponent four bytes give: 127 - 64 - 24.
constexpr int LargestExponent = 39;

// A float constant's four payload bytes hold Mantissa * 2^Exponent: a 24-bit
// mantissa whose top bit is not always set, then a sign bit and a 7-bit
// exponent biased by 64 + 24.
uint32_t PayloadMantissa(const uint8_t Bytes[4])
{
    return uint32_t(Bytes[0]) << 16 | uint32_t(Bytes[1]) << 8 | Bytes[2];
}
int PayloadExponent(const uint8_t Bytes[4])
{
    return (Bytes[3] & 0x7F) - 64 - 24;
}

} // namespace

float DecodeFloat(const uint8_t Bytes[4])
{
    // Built as the float's own bits: the mantissa normalised to 24 bits always
    // gives a normal float, the exponent being at most 7 bits.
    uint32_t Mantissa = PayloadMantissa(Bytes);
    uint32_t Bits = uint32_t(Bytes[3] & 0x80) << 24;
    if (Mantissa != 0) {
        int Exponent = PayloadExponent(Bytes);
        while ((Mantissa & 0x800000) == 0) {
            Mantissa <<= 1;
            --Exponent;
        }
        Bits |= static_cast<uint32_t>(Exponent + 150) << 23 | (Mantissa & 0x7FFFFF);
    }
    float Value;
    std::memcpy(&Value, &Bits, sizeof Value);
    return Value;
}

std::size_t WriteFloat(char* Out, const uint8_t Bytes[4])
{
    return WriteFloatValue(Out, (Bytes[3] & 0x80) != 0, PayloadMantissa(Bytes), PayloadExponent(Bytes));
}

std::string FormatFloat(float Value)
{
    uint32_t Bits;
    std::memcpy(&Bits, &Value, sizeof Bits);
    const bool Negative = (Bits >> 31) != 0;
    const uint32_t Biased = Bits >> 23 & 0xFF;
    const uint32_t Fraction = Bits & 0x7FFFFF;
    if (Biased == 0xFF && Fraction != 0)
        return "NaN";
    // A subnormal float has no hidden bit and the smallest exponent.
    const uint32_t Mantissa = Biased == 0 ? Fraction : 0x800000 | Fraction;
    const int Exponent = Biased == 0 ? -149 : static_cast<int>(Biased) - 150;
    if (Exponent > LargestExponent)
        return Negative ? "-Inf" : "Inf";
    char Text[FloatTextRoom];
    return std::string(Text, WriteFloatValue(Text, Negative, Mantissa, Exponent));
}
