#include "AMOSHandler.h"

#include "FileUtils.h"
#include "KeywordTables.h"
#include "Platform.h"
#include "ReplacingFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// What the line decoder does with a core code.
enum TCodeKind : uint8_t {
    KindUnlisted, // no dictionary text: the token table's name, or unknown
    KindKeyword,  // the dictionary's text and inline data
    KindEndOfLine,
    KindName,
    KindLabel,
    KindBinary,
    KindDoubleQuoted,
    KindSingleQuoted,
    KindHexadecimal,
    KindDecimal,
    KindFloat,
    KindExtension,
    KindProcedure,
    KindComment,
};

// Codes the line decoder handles itself, whatever the dictionary says of them.
constexpr struct {
    int32_t Code;
    TCodeKind Kind;
} DecoderCodes[] = {
    {0x0000, KindEndOfLine},
    {0x0006, KindName}, // variable
    {0x000C, KindLabel},
    {0x0012, KindName}, // procedure call
    {0x0018, KindName}, // label reference
    {0x001E, KindBinary},
    {0x0026, KindDoubleQuoted},
    {0x002E, KindSingleQuoted},
    {0x0036, KindHexadecimal},
    {0x003E, KindDecimal},
    {0x0046, KindFloat},
    {0x004E, KindExtension},
    {0x0376, KindProcedure},
    {0x064A, KindComment}, // Rem
    {0x0652, KindComment}, // '
};

constexpr int32_t CompiledCodeKey = 0x10006;
constexpr int32_t CoreCodeCount = 0x10000;
constexpr uint32_t ResumeNextCode = 0xE0;
const std::string ResumeNextName = "resume ne";

bool IsBlankCode(char C)
{
    return static_cast<unsigned char>(C) <= 32;
}

std::string_view Trimmed(std::string_view Text)
{
    while (!Text.empty() && IsBlankCode(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlankCode(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

char UpperAscii(char C)
{
    return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

// Value in upper-case hexadecimal, zero-padded to at least Digits (at most 8) digits.
std::string_view HexDigits(char (&Buffer)[8], uint32_t Value, int Digits)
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

std::string Hex(uint32_t Value, int Digits)
{
    char Buffer[8];
    return std::string(HexDigits(Buffer, Value, Digits));
}

// Value in decimal, "-" in front when negative, written to Out, which must
// have room for 20 bytes (the longest); gives the size.
std::size_t WriteDecimal(char* Out, int64_t Value)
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

// Room in front of a line's text for its indentation (at most 254 blanks) and
// its line number (at most ten digits and two blanks).
constexpr std::size_t LineFrontRoom = 256 + 16;

// The decimal digits of the whole number M * 2^K (M below 2^24, K >= 0).
std::string WholeDigits(uint32_t M, int K)
{
    // Little-endian base-10^9 limbs, doubled 29 bits at a time (Limb * 2^29 +
    // Carry fits 64 bits); K is at most 104 for a float, five limbs.
    constexpr uint32_t LimbBase = 1000000000u;
    uint32_t Limbs[8] = {M % LimbBase, M / LimbBase};
    std::size_t Used = Limbs[1] != 0 ? 2 : 1;
    for (int Times = K; Times > 0; Times -= 29) {
        const uint32_t Factor = uint32_t(1) << std::min(Times, 29);
        uint64_t Carry = 0;
        for (std::size_t I = 0; I < Used; ++I) {
            const uint64_t Product = uint64_t(Limbs[I]) * Factor + Carry;
            Limbs[I] = static_cast<uint32_t>(Product % LimbBase);
            Carry = Product / LimbBase;
        }
        while (Carry != 0) {
            Limbs[Used++] = static_cast<uint32_t>(Carry % LimbBase);
            Carry /= LimbBase;
        }
    }
    char Buffer[16];
    std::string Digits(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, Limbs[Used - 1]).ptr);
    for (std::size_t I = Used - 1; I-- > 0;) {
        char* End = std::to_chars(Buffer, Buffer + sizeof Buffer, Limbs[I]).ptr;
        Digits.append(9 - static_cast<std::size_t>(End - Buffer), '0');
        Digits.append(Buffer, End);
    }
    return Digits;
}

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

// Room for any text WriteFloat writes.
constexpr std::size_t FloatTextRoom = 48;

// A fixed-point value with Places decimals, as the listing writes it, with
// two decimals, to Out; gives the size.
std::size_t WriteFixed(char* Out, bool Negative, uint64_t Scaled, int Places)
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

} // namespace

// ---------------------------------------------------------------- listing

void TListing::Add(std::string_view Text)
{
    FileBytes.append(Text.data(), Text.size());
    FileBytes.append("\r\n", 2);
    for (std::size_t Length = Text.size();; Length >>= 7) {
        if (Length < 0x80) {
            Lengths += static_cast<char>(Length);
            break;
        }
        Lengths += static_cast<char>(0x80 | (Length & 0x7F));
    }
    ++LineCount;
}

std::vector<std::string> TListing::Lines() const
{
    std::vector<std::string> Result;
    std::size_t At = 0, Start = 0;
    while (At < Lengths.size()) {
        std::size_t Length = 0;
        for (int Shift = 0;; Shift += 7) {
            unsigned char Byte = static_cast<unsigned char>(Lengths[At++]);
            Length |= std::size_t(Byte & 0x7F) << Shift;
            if (Byte < 0x80)
                break;
        }
        Result.push_back(FileBytes.substr(Start, Length));
        Start += Length + 2;
    }
    return Result;
}

// ---------------------------------------------------------------- line text

void TLineText::Reserve(std::size_t Size)
{
    Buffer.reset(new char[Size]);
    Capacity = Size;
}

void TLineText::Prepend(std::string_view Bytes)
{
    Begin -= Bytes.size();
    std::memcpy(&Buffer[Begin], Bytes.data(), Bytes.size());
}

// ---------------------------------------------------------------- constants

float DecodeFloat(const uint8_t Bytes[4])
{
    // Mantissa * 2^(Exponent - 64 - 24), built as the float's own bits: the
    // mantissa normalised to 24 bits always gives a normal float, the exponent
    // being at most 7 bits.
    uint32_t Mantissa = uint32_t(Bytes[0]) << 16 | uint32_t(Bytes[1]) << 8 | Bytes[2];
    uint32_t Bits = uint32_t(Bytes[3] & 0x80) << 24;
    if (Mantissa != 0) {
        int Exponent = (Bytes[3] & 0x7F) - 64 - 24;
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

namespace {

// FormatFloat's text, to Out (FloatTextRoom bytes); gives the size.
std::size_t WriteFloat(char* Out, float Value)
{
    // Value as Mantissa * 2^Exponent, Mantissa of 24 bits: read off the bits of
    // a normal float, else from frexp.
    uint32_t Bits;
    std::memcpy(&Bits, &Value, sizeof Bits);
    const bool Negative = (Bits >> 31) != 0;
    const uint32_t Biased = Bits >> 23 & 0xFF;
    uint32_t Mantissa = 0x800000 | (Bits & 0x7FFFFF);
    int Exponent = static_cast<int>(Biased) - 150;
    if (Biased == 0 || Biased == 0xFF) {
        double Fraction = std::frexp(std::fabs(static_cast<double>(Value)), &Exponent);
        Mantissa = static_cast<uint32_t>(std::ldexp(Fraction, 24));
        Exponent -= 24;
    }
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
    // fraction is below 2^23, taken above), written with eight significant
    // digits in scientific notation; below 2^63 its digits come quickest as
    // a 64-bit number.
    char Buffer[24];
    std::string Digits = Exponent <= 39 ? std::string(Buffer, WriteDecimal(Buffer, static_cast<int64_t>(uint64_t(Mantissa) << Exponent)))
                                        : WholeDigits(Mantissa, Exponent);
    int IntegerDigits = static_cast<int>(Digits.size());
    if (RoundDigits(Digits, SignificantDigits))
        ++IntegerDigits;
    return WriteScientific(Out, Negative, Digits, IntegerDigits);
}

} // namespace

std::string FormatFloat(float Value)
{
    char Text[FloatTextRoom];
    return std::string(Text, WriteFloat(Text, Value));
}

std::size_t TidyText(char* const Bytes, const std::size_t Size)
{
    if (Trimmed(std::string_view(Bytes, Size)) == "'")
        return 0;
    // The replacements of " (", " -", " +", " ,", ", " and then "  " until none
    // is left, in one pass: a space goes when the next character of the
    // original text is one of "(-+," or the one before it is ",", and of the
    // spaces that stay, each run is cut to one. Each replacement deletes only
    // spaces that its own neighbour character picks out and never puts a space
    // next to another one's character, so none of them sees what another did;
    // a space deleted after a "," or before "(-+," is deleted once either way.
    // Bytes are only written below Out, and Out <= In, so Text[In - 1] is
    // still the original byte whenever it is read.
    std::size_t Out = 0, In = 0;
    while (In < Size) {
        // Everything up to the next space is kept as it stands.
        const void* Space = std::memchr(Bytes + In, ' ', Size - In);
        const std::size_t Kept = (Space ? static_cast<const char*>(Space) - Bytes : Size) - In;
        std::memmove(Bytes + Out, Bytes + In, Kept);
        Out += Kept;
        In += Kept;
        if (In == Size)
            break;
        const char Next = In + 1 < Size ? Bytes[In + 1] : '\0';
        const bool Tight = Next == '(' || Next == '-' || Next == '+' || Next == ',';
        if (!Tight && !(In > 0 && Bytes[In - 1] == ',') && !(Out > 0 && Bytes[Out - 1] == ' '))
            Bytes[Out++] = ' ';
        ++In;
    }
    return Out;
}

// ---------------------------------------------------------------- converter

TAMOSHandler::TAMOSHandler(std::ostream& Out) : Out(Out), CoreIndex(CoreCodeCount, 0)
{
    for (const TTokenDefinition& Entry : FixedTokens)
        AddToken(Entry.ID, Entry.Text, Entry.Increment, Entry.SkipBytes);
}

void TAMOSHandler::AddToken(int32_t ID, const std::string& Text, uint8_t Increment, uint8_t SkipBytes)
{
    Tokens.push_back(TAMOSToken{ID, Text, Increment, SkipBytes});
    CodeTable.clear();
    const int32_t Index = static_cast<int32_t>(Tokens.size());
    // The first entry registered for a key is the one every lookup finds.
    if (ID >= 0 && ID < CoreCodeCount) {
        if (CoreIndex[static_cast<std::size_t>(ID)] == 0)
            CoreIndex[static_cast<std::size_t>(ID)] = Index;
    } else {
        ExtensionIndex.emplace(ID, Index);
    }
}

void TAMOSHandler::BuildCodeTable()
{
    // Room for every text up front, so that the pointers into it stay put.
    std::size_t Room = TLineText::ShortCopy;
    std::size_t LongestText = 0;
    for (const TAMOSToken& Token : Tokens) {
        Room += Token.Text.size();
        LongestText = std::max(LongestText, Token.Text.size());
    }
    // A line has at most 254 tokens (its length is a byte, counted in words,
    // the first of them its header). None adds more than a text, a name or
    // string of at most 256 bytes, and two paddings: a comment's keyword and
    // text, a label's separator, name and colon; the rest, numbers, markers
    // and table names, is shorter.
    LineRoom = 254 * (LongestText + 256 + 2 * TLineText::ShortCopy);
    KeywordTexts.clear();
    KeywordTexts.reserve(Room);
    CodeTable.assign(CoreCodeCount, TCodeEntry{});
    for (std::size_t Index = 0; Index < Tokens.size(); ++Index) {
        const TAMOSToken& Token = Tokens[Index];
        const bool FirstForCoreCode = Token.ID >= 0 && Token.ID < CoreCodeCount
            && CoreIndex[static_cast<std::size_t>(Token.ID)] == static_cast<int32_t>(Index + 1);
        if (!FirstForCoreCode || Token.Text.empty())
            continue;
        CodeTable[static_cast<std::size_t>(Token.ID)]
            = TCodeEntry{KeywordTexts.data() + KeywordTexts.size(), static_cast<uint32_t>(Token.Text.size()), KindKeyword, Token.Increment, Token.SkipBytes};
        KeywordTexts += Token.Text;
    }
    KeywordTexts.append(TLineText::ShortCopy, '\0');
    for (const auto& Entry : DecoderCodes)
        CodeTable[static_cast<std::size_t>(Entry.Code)] = TCodeEntry{nullptr, 0, Entry.Kind, 0, 0};
}

const TAMOSToken* TAMOSHandler::FindToken(int32_t ID) const
{
    int32_t Index = 0;
    if (ID >= 0 && ID < CoreCodeCount) {
        Index = CoreIndex[static_cast<std::size_t>(ID)];
    } else if (auto Hit = ExtensionIndex.find(ID); Hit != ExtensionIndex.end()) {
        Index = Hit->second;
    }
    return Index == 0 ? nullptr : &Tokens[static_cast<std::size_t>(Index - 1)];
}

void TAMOSHandler::GenerateTokenTable()
{
    for (const TTokenDefinition& Entry : BuiltInKeywords)
        AddToken(Entry.ID, Entry.Text, Entry.Increment, Entry.SkipBytes);
}

bool TAMOSHandler::ReadFile(const std::string& Filename)
{
    return UseSource(Filename, LoadFileBytes(Filename, -1));
}

bool TAMOSHandler::ReadSource(const std::string& Filename, std::string Bytes)
{
    return UseSource(Filename, HoldBytes(std::move(Bytes)));
}

bool TAMOSHandler::UseSource(const std::string& Filename, TFileBytes Bytes)
{
    Source = std::move(Bytes);
    Data = Source.Bytes;
    ReadPos = 1;
    const std::string Header = ReadString(Data, ReadPos, 16, 0);
    if (Verbose) {
        Out << "Input:  \"" << Filename << "\" (" << Data.size() << " bytes)\n";
        Out << "Header: \"" << Header << "\"\n";
    }
    if (Header.size() < 12 || Header.compare(0, 4, "AMOS") != 0) {
        Out << "Error: invalid header, aborting.\n";
        return false;
    }
    if (Verbose)
        Out << (Header[11] == 'V' ? "The file has been tested.\n" : "The file has not been tested.\n");
    ReadPos = 17;
    SourceSize = ReadLongBE(Data, ReadPos);
    if (Verbose)
        Out << "Data Length: " << SourceSize << " bytes\n\n";
    return true;
}

void TAMOSHandler::LoadTokenTable(const std::string& Filename)
{
    if (Filename.empty() || !FileExists(Filename))
        return;
    UseTokenTable(Filename, LoadFileToString(Filename, -1));
}

void TAMOSHandler::UseTokenTable(const std::string& Filename, std::string Bytes)
{
    TokenTable = std::move(Bytes);
    std::size_t Hit = TokenTable.find(ResumeNextName);
    if (Hit == std::string::npos) {
        TokenTableOffset = 0;
        TableLoaded = false;
        Out << "Error: Unable to find token table from " << Filename << '\n';
        return;
    }
    // Codes are byte distances in the table, so one known name fixes its base.
    TokenTableOffset = static_cast<uint32_t>(Hit + 1) - ResumeNextCode;
    TableLoaded = true;
    if (Verbose)
        Out << "Loaded token table from " << Filename << ", offset: 0x" << Hex(TokenTableOffset, 8) << '\n';
}

std::string TAMOSHandler::GetTableTokenName(int32_t ID) const
{
    std::string Name;
    if (!TableLoaded || ID > static_cast<int64_t>(TokenTable.size()))
        return Name;
    const uint64_t Start = static_cast<uint32_t>(static_cast<uint32_t>(ID) + TokenTableOffset);
    char Previous = ' ';
    for (uint64_t Pos = Start; Pos >= 1 && Pos <= TokenTable.size(); ++Pos) {
        const unsigned char Byte = static_cast<unsigned char>(TokenTable[Pos - 1]);
        const bool IsLast = (Byte & 0x80) != 0;
        const char C = static_cast<char>(Byte & 0x7F);
        if (C < 32 || Name.size() > 30)
            break;
        if (C == '!') {
            Previous = '!';
        } else {
            Previous = Previous == ' ' ? UpperAscii(C) : C;
            Name += Previous;
        }
        if (IsLast)
            break;
    }
    if (!Name.empty())
        Name[0] = UpperAscii(Name[0]);
    return Name;
}

namespace {

// A listing that goes to its file line by line, never held whole.
class TListingFile final : public TLineSink {
public:
    explicit TListingFile(const std::string& Name) : File(Name) {}
    void Add(std::string_view Text) override
    {
        File.Write(Text.data(), Text.size());
        File.Write("\r\n", 2);
    }
    void Commit() { File.Commit(); }

private:
    TReplacingFile File;
};

// The listing of a run that only shows it on the screen.
class TNoListing final : public TLineSink {
public:
    void Add(std::string_view) override {}
};

} // namespace

bool TAMOSHandler::SaveFile(const std::string& Filename)
{
    if (Filename.empty()) {
        TNoListing Listing;
        Detokenize(Listing);
        return true;
    }
    TListingFile Listing(Filename);
    Detokenize(Listing);
    Listing.Commit();
    return true;
}

TListing TAMOSHandler::Detokenize()
{
    TListing Listing;
    Detokenize(Listing);
    return Listing;
}

void TAMOSHandler::Detokenize(TLineSink& Listing)
{
    Done = false;
    for (int32_t Counter = 1;; ++Counter) {
        std::string_view Line = DecodeLine();
        if (LineNumbers)
            Line = NumberedLine(Counter);
        Listing.Add(Line);
        if (Verbose)
            Out << Line << '\n';
        if (Done)
            break;
    }
}

std::string_view TAMOSHandler::NumberedLine(int32_t Counter)
{
    // "%.5d  ": at least five digits, then two blanks.
    char Digits[24];
    const std::string_view Number(Digits, WriteDecimal(Digits, Counter));
    LineText.Prepend("  ");
    LineText.Prepend(Number);
    if (Number.size() < 5)
        LineText.Prepend(5 - Number.size(), '0');
    return LineText.View();
}

// ---------------------------------------------------------------- line decoder

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the line decoder reads eight bytes at a time as a little-endian number"
#endif

// The bytes of a name or string stay readable this far past its end, so
// that it is copied in whole blocks.
constexpr int32_t RunPadding = TLineText::ShortCopy;

// Reads a line's bytes with the checked readers: a position outside Data
// reads as zero and never wraps. For the lines near the end of the source.
struct TEdgeCursor {
    std::string_view Data;
    int32_t Pos;
    // A copy of the last run, with its padding.
    char Run[256 + RunPadding];

    int32_t Byte() { return ReadByte(Data, Pos); }
    int32_t WordBE() { return ReadWordBE(Data, Pos); }
    int32_t LongBE() { return ReadLongBE(Data, Pos); }
    void Skip(int32_t Count) { Pos = AdvancePosition(Pos, Count); }
    // Count is at most 256.
    std::string_view ZeroEndedRun(int32_t Count)
    {
        const std::string_view Bytes = TakeZeroEndedRun(Data, Pos, Count);
        std::memcpy(Run, Bytes.data(), Bytes.size());
        return std::string_view(Run, Bytes.size());
    }
};

// A line reaches at most this far past its start: 254 tokens (its length is
// one byte, counted in words, the first of them its header) of at most 262
// bytes each (a code and the longest payload, a name or a skipped run), and
// the padding of the last run.
constexpr int64_t LineReach = 2 + 254 * 262 + RunPadding;

// Reads a line that lies wholly inside Data, far from MaxPosition, where
// every read the checked readers would make succeeds: the same bytes and
// positions, without a check at every token.
struct TInsideCursor {
    const unsigned char* Base; // Base[Pos] is the byte at Pos
    int32_t Pos;

    static bool Covers(std::string_view Data, int32_t Pos)
    {
        return Pos >= 1 && Pos - 1 + LineReach <= static_cast<int64_t>(Data.size()) && Pos < MaxPosition - LineReach;
    }
    int32_t Byte() { return Base[Pos++]; }
    int32_t WordBE()
    {
        Pos += 2;
        return WordBEAt(Base + Pos - 2);
    }
    int32_t LongBE()
    {
        Pos += 4;
        return LongBEAt(Base + Pos - 4);
    }
    void Skip(int32_t Count) { Pos += Count; }
    std::string_view ZeroEndedRun(int32_t Count)
    {
        const char* const Begin = reinterpret_cast<const char*>(Base + Pos);
        const int32_t Kept = ZeroOffset(Begin, Count);
        Pos += Kept + (Kept < Count ? 1 : 0);
        return std::string_view(Begin, static_cast<std::size_t>(Kept));
    }
    // Offset of the first zero byte among the Count at Bytes, or Count; eight
    // bytes at a time, the padding making the last block readable. Most
    // names and strings fit two blocks, which are searched without a branch.
    static int32_t ZeroOffset(const char* Bytes, int32_t Count)
    {
        if (Count <= 16) {
            const uint64_t First = ZeroFlags(Bytes), Second = ZeroFlags(Bytes + 8);
            const int32_t Offset = First != 0 ? FirstFlagged(First) : Second != 0 ? 8 + FirstFlagged(Second) : 16;
            return std::min(Offset, Count);
        }
        for (int32_t At = 0; At < Count; At += 8) {
            if (const uint64_t Zeros = ZeroFlags(Bytes + At))
                return std::min(At + FirstFlagged(Zeros), Count);
        }
        return Count;
    }
    // The high bit of each zero byte among the eight at Bytes, and maybe of
    // bytes above the first zero.
    static uint64_t ZeroFlags(const char* Bytes)
    {
        uint64_t Block;
        std::memcpy(&Block, Bytes, 8);
        return (Block - 0x0101010101010101ull) & ~Block & 0x8080808080808080ull;
    }
    // The byte of the lowest flag, which marks the first zero: the first byte
    // in memory is the lowest in a block.
    static int32_t FirstFlagged(uint64_t Flags)
    {
        const uint64_t Lowest = (Flags & (0 - Flags)) >> 7;
        return static_cast<int32_t>((Lowest * 0x0001020304050607ull) >> 56);
    }
};

} // namespace

// Inline: names and strings are the most common tokens after keywords.
template <class TCursor>
inline std::string_view TAMOSHandler::ReadName(TLineState<TCursor>& State, bool WithFlags, int32_t& Flags)
{
    int32_t Length = State.In.Byte();
    Length += Length & 1;
    if (WithFlags) {
        Flags = State.In.Byte();
        State.WordCount += Length / 2 + 2;
    } else {
        State.WordCount += Length / 2 + 1;
    }
    return State.In.ZeroEndedRun(Length);
}

template <class TCursor>
inline void TAMOSHandler::DecodeName(TLineState<TCursor>& State, bool IsLabel)
{
    State.In.Skip(2);
    if (IsLabel)
        LineText.AppendSeparator(State.Separator);
    int32_t Flags = 0;
    const std::string_view Name = ReadName(State, true, Flags);
    LineText.AppendUpperPadded(Name.data(), Name.size());
    if (IsLabel) {
        LineText.Append(": ");
    } else {
        // "#" for a float, else "$" for a string, else nothing: written
        // whatever it is, kept only when it is one of them.
        const char Suffix = "\0#$#"[Flags & 3];
        *LineText.Free() = Suffix;
        LineText.Keep(Suffix != '\0');
    }
}

template <class TCursor>
inline void TAMOSHandler::DecodeQuoted(TLineState<TCursor>& State, char Quote)
{
    State.In.Skip(1);
    int32_t Flags = 0;
    LineText.Append(Quote);
    const std::string_view Text = ReadName(State, false, Flags);
    LineText.AppendPadded(Text.data(), Text.size());
    LineText.Append(Quote);
}

std::string_view TAMOSHandler::DecodeLine()
{
    // Built once the dictionary is complete, at the first line decoded after a registration.
    if (CodeTable.empty())
        BuildCodeTable();
    LineText.Start(LineFrontRoom, LineRoom);
    const std::string_view Separator("\r", Reformat ? 1 : 0);
    int32_t Indentation = 0;
    if (TInsideCursor::Covers(Data, ReadPos)) {
        TLineState<TInsideCursor> State{{reinterpret_cast<const unsigned char*>(Data.data()) - 1, ReadPos}, ReadPos, 1, Separator};
        Indentation = DecodeTokens(State);
        ReadPos = State.In.Pos;
    } else {
        TLineState<TEdgeCursor> State{{Data, ReadPos, {}}, ReadPos, 1, Separator};
        Indentation = DecodeTokens(State);
        ReadPos = State.In.Pos;
    }
    // The end of the source, or of the data when the stored length overstates it.
    if (static_cast<int64_t>(ReadPos) - 16 >= SourceSize || static_cast<int64_t>(ReadPos) > static_cast<int64_t>(Data.size())
        || ReadPos == MaxPosition)
        Done = true;
    FinishLine(Indentation);
    return LineText.View();
}

template <class TCursor>
int32_t TAMOSHandler::DecodeTokens(TLineState<TCursor>& State)
{
    const int32_t Length = State.In.Byte();
    const int32_t Indentation = State.In.Byte();
    bool Decoding = true;
    while (Decoding && State.WordCount < Length) {
        const int32_t Code = State.In.WordBE();
        ++State.WordCount;
        const TCodeEntry& Entry = CodeTable[static_cast<std::size_t>(Code)];
        // Keywords, the most common tokens, on a path of their own.
        if (Entry.Kind == KindKeyword) {
            LineText.AppendPadded(Entry.Text, Entry.Size);
            SkipInlineData(State, Entry.Increment, Entry.SkipBytes);
            continue;
        }
        switch (Entry.Kind) {
        case KindKeyword: // taken above
            break;
        case KindUnlisted:
            DecodeUnlistedKeyword(Code, State.StartPos);
            break;
        case KindEndOfLine:
            Decoding = false;
            break;
        case KindName:
            DecodeName(State, false);
            break;
        case KindLabel:
            DecodeName(State, true);
            break;
        case KindBinary:
            LineText.Append("<%>");
            LineText.Keep(WriteDecimal(LineText.Free(), State.In.LongBE()));
            State.WordCount += 2;
            break;
        case KindDoubleQuoted:
            DecodeQuoted(State, '"');
            break;
        case KindSingleQuoted:
            DecodeQuoted(State, '\'');
            break;
        case KindHexadecimal: {
            char HexBuffer[8];
            LineText.Append('$');
            LineText.Append(HexDigits(HexBuffer, static_cast<uint32_t>(State.In.LongBE()), 4));
            State.WordCount += 2;
            break;
        }
        case KindDecimal:
            LineText.Keep(WriteDecimal(LineText.Free(), State.In.LongBE()));
            State.WordCount += 2;
            break;
        case KindFloat:
            DecodeFloatConstant(State);
            break;
        case KindExtension:
            Decoding = DecodeExtension(State);
            break;
        case KindProcedure:
            // A 32-bit value, a 16-bit value and two bytes, none of them listed.
            State.In.Skip(8);
            State.WordCount += 4;
            LineText.AppendSeparator(State.Separator);
            LineText.Append("Procedure ");
            break;
        case KindComment:
            DecodeComment(State, Code);
            break;
        }
    }
    return Indentation;
}

void TAMOSHandler::FinishLine(int32_t Indentation)
{
    const char* Text = LineText.Text();
    std::size_t Size = LineText.Size();
    while (Size > 0 && IsBlankCode(Text[Size - 1]))
        --Size;
    if (Reformat)
        Size = TidyText(LineText.Text(), Size);
    LineText.Resize(Size);
    if (Indentation >= 2)
        LineText.Prepend(static_cast<std::size_t>(Indentation - 1), ' ');
}

template <class TCursor>
void TAMOSHandler::DecodeComment(TLineState<TCursor>& State, int32_t Code)
{
    if (const TAMOSToken* Token = FindToken(Code))
        LineText.Append(Token->Text);
    else
        LineText.Append(GetTableTokenName(Code));
    State.In.Skip(1);
    int32_t Flags = 0;
    LineText.Append(Trimmed(ReadName(State, false, Flags)));
}

template <class TCursor>
void TAMOSHandler::DecodeFloatConstant(TLineState<TCursor>& State)
{
    uint8_t Bytes[4];
    for (uint8_t& Byte : Bytes)
        Byte = static_cast<uint8_t>(State.In.Byte());
    LineText.Keep(WriteFloat(LineText.Free(), DecodeFloat(Bytes)));
    State.WordCount += 2;
}

template <class TCursor>
void TAMOSHandler::SkipInlineData(TLineState<TCursor>& State, uint8_t Increment, uint8_t SkipBytes)
{
    State.In.Skip(SkipBytes);
    State.WordCount += Increment;
}

void TAMOSHandler::DecodeUnlistedKeyword(int32_t Code, int32_t StartPos)
{
    const std::string Name = GetTableTokenName(Code);
    if (!Name.empty()) {
        // Table names carry no spacing of their own; keep words apart.
        if (Name.back() == ' ')
            LineText.Append(' ');
        LineText.Append(Name);
        if (Name.back() != ' ')
            LineText.Append(' ');
        return;
    }
    char Digits[8];
    LineText.Append("<Unknown Token ");
    LineText.Append(HexDigits(Digits, static_cast<uint32_t>(Code), 4));
    LineText.Append('>');
    ReportUnknown(StartPos);
}

template <class TCursor>
bool TAMOSHandler::DecodeExtension(TLineState<TCursor>& State)
{
    const int32_t Extension = State.In.Byte();
    State.In.Skip(1);
    const int32_t Key = Extension * 65536 + State.In.WordBE();
    if (Key == CompiledCodeKey) {
        Out << "<Compiled code>\n";
        Done = true;
        return false;
    }
    const TAMOSToken* Token = FindToken(Key);
    if (Token != nullptr && !Token->Text.empty()) {
        LineText.Append(Token->Text);
        SkipInlineData(State, Token->Increment, Token->SkipBytes);
        return true;
    }
    char Digits[8];
    LineText.Append("<Unknown Extended ");
    LineText.Append(HexDigits(Digits, static_cast<uint32_t>(Key), 6));
    LineText.Append('>');
    ReportUnknown(State.StartPos);
    return true;
}

void TAMOSHandler::ReportUnknown(int32_t StartPos)
{
    if (!BreakOnError)
        return;
    Out << LineText.View() << '\n' << "Error at file position $" << Hex(static_cast<uint32_t>(StartPos), 8) << '\n';
    Done = true;
}
