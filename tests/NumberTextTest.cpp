// Float constants decoded and written: chosen cases, and every exponent
// against a reference that works on the exact decimal expansion of the value,
// digit by digit, without the program's shortcuts.
#include "NumberText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

namespace {

// The first three bytes are the mantissa, most significant first; the last holds the sign in its
// top bit and the exponent plus 64 in the rest. The value is the mantissa times 2^(exponent - 24):
// 80 00 00 41 is 2^23 * 2^(65 - 64 - 24) = 1.
TEST(FloatingPoint, DecodedExactly)
{
    const struct {
        std::initializer_list<uint8_t> Bytes;
        float Value;
    } Cases[] = {
        {{0x80, 0x00, 0x00, 0x41}, 1.0f},
        {{0x80, 0x00, 0x00, 0xC1}, -1.0f},
        {{0xC9, 0x0F, 0xDB, 0x42}, 3.14159274101257324f},
        {{0x00, 0x00, 0x00, 0x00}, 0.0f},
        {{0x80, 0x00, 0x00, 0x00}, 0x1p-65f},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFp39f},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(DecodeFloat(Case.Bytes.begin()), Case.Value) << Case.Value;
}

// The expected texts sit at the edges of the format: halves, a sign lost in rounding, a carry into
// the whole part (99.997 to 100.00), and the change to scientific notation at 10^8. A mantissa of
// one digit gets its ".0" behind the exponent, as in 1E10.0.
TEST(FloatingPoint, WrittenWithTwoDecimalsOrScientific)
{
    const struct {
        std::initializer_list<uint8_t> Bytes;
        const char* Text;
    } Cases[] = {
        {{0x80, 0x00, 0x00, 0x41}, "1.00"},
        {{0x80, 0x00, 0x00, 0x40}, "0.50"},
        {{0x80, 0x00, 0x00, 0x3E}, "0.13"},          // 0.125: the half rounds away from zero
        {{0xA0, 0x00, 0x00, 0x40}, "0.63"},          // 0.625
        {{0xA0, 0x00, 0x00, 0xC0}, "-0.63"},
        {{0xC9, 0x0F, 0xDB, 0x42}, "3.14"},
        {{0xC8, 0x00, 0x00, 0x47}, "100.00"},
        {{0x80, 0x00, 0x00, 0xC1}, "-1.00"},
        {{0x00, 0x00, 0x00, 0x00}, "0.00"},
        {{0x00, 0x00, 0x00, 0x80}, "0.00"},          // negative zero
        {{0x80, 0x00, 0x00, 0xB8}, "0.00"},          // -0.001953125 rounds to zero: no sign
        {{0x80, 0x00, 0x00, 0xBA}, "-0.01"},         // -0.0078125
        {{0x96, 0xB4, 0x3A, 0x55}, "1234567.30"},    // 1234567.25: eight significant digits
        {{0xF1, 0x20, 0x65, 0x52}, "246913.58"},     // 246913.578125
        {{0xC7, 0xFE, 0xB8, 0x47}, "100.00"},        // 99.99749755859375
        {{0xFF, 0xFF, 0xFF, 0x58}, "16777215.00"},
        {{0x95, 0x02, 0xF9, 0x62}, "1E10.0"},
        {{0xEB, 0x79, 0xA3, 0x5B}, "1.2345679E08"},  // 123456792
        {{0xEB, 0x79, 0xA3, 0xDB}, "-1.2345679E08"},
        {{0xBE, 0xBC, 0x20, 0x5B}, "1E08.0"},
        {{0x80, 0x00, 0x00, 0x69}, "1.0995116E12"},  // 2^40
        {{0xFF, 0xFF, 0xFF, 0x7F}, "9.2233715E18"},  // the largest value
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(FormatFloat(DecodeFloat(Case.Bytes.begin())), Case.Text) << Case.Text;
}

// Digits (most significant first) times a small Factor.
std::string Times(const std::string& Digits, int Factor)
{
    // Works from the last digit up, as on paper, and keeps leading zeros. "75" times 2 gives 0
    // carry 1, then 5 carry 1, and the loop below puts the last carry in front: "150".
    std::string Result(Digits.size(), '0');
    int Carry = 0;
    for (std::size_t I = Digits.size(); I-- > 0;) {
        const int Product = (Digits[I] - '0') * Factor + Carry;
        Result[I] = static_cast<char>('0' + Product % 10);
        Carry = Product / 10;
    }
    for (; Carry != 0; Carry /= 10)
        Result.insert(Result.begin(), static_cast<char>('0' + Carry % 10));
    return Result;
}

std::string WithoutLeadingZeros(const std::string& Digits)
{
    // A string of zeros alone becomes a single "0", which Reference compares against to recognise
    // zero.
    const std::size_t First = Digits.find_first_not_of('0');
    return First == std::string::npos ? "0" : Digits.substr(First);
}

// Mantissa * 2^Exponent written out in full: the whole part and every decimal.
struct TExact {
    std::string Whole, Fraction;
};

TExact Exact(uint32_t Mantissa, int Exponent)
{
    std::string Digits = std::to_string(Mantissa);
    if (Exponent >= 0) {
        for (int I = 0; I < Exponent; ++I)
            Digits = Times(Digits, 2);
        return {WithoutLeadingZeros(Digits), ""};
    }
    // M / 2^n = M * 5^n / 10^n.
    for (int I = 0; I < -Exponent; ++I)
        Digits = Times(Digits, 5);
    // The last Places digits are the decimals. Padding leaves at least one digit for the whole
    // part: 3 * 2^-3 gives 3 * 125 = "375", padded to "0375", so Whole is "0" and Fraction "375".
    const std::size_t Places = static_cast<std::size_t>(-Exponent);
    if (Digits.size() <= Places)
        Digits.insert(0, Places + 1 - Digits.size(), '0');
    return {WithoutLeadingZeros(Digits.substr(0, Digits.size() - Places)), Digits.substr(Digits.size() - Places)};
}

// Digits plus one in the last place.
std::string PlusOne(std::string Digits)
{
    // Nines turn to zeros until a digit can take the one: "199" becomes "200". Nines alone make
    // the result a digit longer, "999" to "1000", which callers must allow for.
    for (std::size_t I = Digits.size(); I-- > 0;) {
        if (Digits[I] != '9') {
            ++Digits[I];
            return Digits;
        }
        Digits[I] = '0';
    }
    return '1' + Digits;
}

// The text the listing gives: below 10^6 two decimals, below 10^7 one, below
// 10^8 none (each rounded half away from zero, then shown with two decimals);
// from there eight significant digits in scientific notation.
std::string Reference(bool Negative, uint32_t Mantissa, int Exponent)
{
    const TExact Value = Exact(Mantissa, Exponent);
    const std::string Sign = Negative ? "-" : "";
    // A whole part of "0" counts as no digits, so values below one get two decimals.
    const std::size_t WholeDigits = Value.Whole == "0" ? 0 : Value.Whole.size();
    if (WholeDigits <= 8) {
        const std::size_t Places = WholeDigits <= 6 ? 2 : WholeDigits == 7 ? 1 : 0;
        // The added zeros make sure that the kept decimals and the digit after them exist, even
        // when Fraction is empty.
        const std::string Fraction = Value.Fraction + std::string(3, '0');
        std::string Scaled = Value.Whole + Fraction.substr(0, Places);
        // The expansion is exact, so the first dropped digit alone decides the rounding. For
        // 1234567.25 one decimal is kept: "12345672" followed by a 5 becomes "12345673", shown as
        // 1234567.30.
        if (Fraction[Places] >= '5')
            Scaled = PlusOne(Scaled);
        Scaled = WithoutLeadingZeros(Scaled);
        // Tested after rounding, so that a small negative value such as -0.001953125 loses its
        // sign.
        const bool Zero = Scaled == "0";
        // Puts back the zeros that the point needs before it: 0.125 has become "13" and is widened
        // to "013", giving 0.13.
        Scaled.insert(0, Places + 1 > Scaled.size() ? Places + 1 - Scaled.size() : 0, '0');
        const std::string Decimals = Scaled.substr(Scaled.size() - Places) + std::string(2 - Places, '0');
        return (Zero ? "" : Sign) + Scaled.substr(0, Scaled.size() - Places) + '.' + Decimals;
    }
    EXPECT_EQ(Value.Fraction.find_first_not_of('0'), std::string::npos) << "a value from 10^8 on is whole";
    std::string Digits = Value.Whole.substr(0, 8);
    int PointAfter = static_cast<int>(Value.Whole.size());
    // Index 8 is valid because this branch is reached only with nine or more whole digits.
    if (Value.Whole[8] >= '5') {
        Digits = PlusOne(Digits);
        if (Digits.size() > 8) {
            // Eight nines rounded up give a one and eight zeros. Dropping the last zero keeps
            // eight digits, and the exponent grows by one instead.
            Digits.pop_back();
            ++PointAfter;
        }
    }
    Digits.erase(Digits.find_last_not_of('0') + 1);
    // The exponent is one less than the number of whole digits, with at least two digits:
    // 123456792 has nine, hence 1.2345679E08.
    std::string Power = std::to_string(PointAfter - 1);
    if (Power.size() < 2)
        Power.insert(0, 1, '0');
    return Sign + Digits.substr(0, 1) + (Digits.size() > 1 ? '.' + Digits.substr(1) : "") + 'E' + Power
        + (Digits.size() == 1 ? ".0" : "");
}

TEST(FloatText, EveryExponentAndSignAgainstTheExactValue)
{
    // Some of these have the top mantissa bit clear, so unnormalised constants are covered as well
    // as normalised ones and zero.
    const uint32_t Mantissas[] = {0x000000, 0x000001, 0x000003, 0x0003E8, 0x00FFFF, 0x123456, 0x7FFFFF,
                                  0x800000, 0x800001, 0x9502F9, 0xABCDEF, 0xC90FDB, 0xCCCCCD, 0xF42400,
                                  0xFFFFFE, 0xFFFFFF};
    int Checked = 0;
    for (int Last = 0; Last < 256; ++Last) {
        for (uint32_t Mantissa : Mantissas) {
            const uint8_t Bytes[4] = {static_cast<uint8_t>(Mantissa >> 16), static_cast<uint8_t>(Mantissa >> 8),
                                      static_cast<uint8_t>(Mantissa), static_cast<uint8_t>(Last)};
            // A zero mantissa has no sign, whatever the top bit of the last byte says.
            const bool Negative = (Last & 0x80) != 0 && Mantissa != 0;
            // The exponent passed on runs from -88 to 39: 64 is the bias, and 24 more makes the
            // mantissa a whole number.
            const std::string Expected = Reference(Negative, Mantissa, (Last & 0x7F) - 64 - 24);
            char Text[FloatTextRoom];
            // Writing straight from the bytes and formatting the decoded float are separate paths,
            // and both must give the reference text.
            EXPECT_EQ(std::string(Text, WriteFloat(Text, Bytes)), Expected) << std::hex << Mantissa << ' ' << Last;
            EXPECT_EQ(FormatFloat(DecodeFloat(Bytes)), Expected) << std::hex << Mantissa << ' ' << Last;
            ++Checked;
        }
    }
    // Guards against loops that silently check less; the 16 is the number of mantissas and must
    // change with the table.
    EXPECT_EQ(Checked, 256 * 16);
}

// Constants stay below 2^63, so from there on the text is Inf, even for finite floats. NaN is
// written without a sign, and values too small for two decimals become 0.00, also without one.
TEST(FloatText, FloatsNoConstantGivesHaveADefinedText)
{
    const struct {
        float Value;
        const char* Text;
    } Cases[] = {
        {std::numeric_limits<float>::infinity(), "Inf"},
        {-std::numeric_limits<float>::infinity(), "-Inf"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::max(), "Inf"},
        {0x1p63f, "Inf"},
        {-0x1p63f, "-Inf"},
        {0xFFFFFFp39f, "9.2233715E18"}, // the largest value a constant gives
        {std::numeric_limits<float>::denorm_min(), "0.00"},
        {-std::numeric_limits<float>::denorm_min(), "0.00"},
        {std::numeric_limits<float>::min(), "0.00"},
        {0.005f, "0.00"}, // just below 0.005
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(FormatFloat(Case.Value), Case.Text) << Case.Value;
}

} // namespace
