#include "AMOSLibraries.h"

#include "FileUtils.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int32_t HunkHeader = 0x3F3;
constexpr int32_t HunkCode = 0x3E9;
// Hunk types and sizes carry memory flags in their top two bits.
constexpr uint32_t HunkValueMask = 0x3FFFFFFF;
// A library's code opens with four 32-bit sizes; the first is that of the
// block behind them, and the token table's area follows that block.
constexpr int32_t LibraryHead = 16;
// The table's first entry stands this far into its area.
constexpr int32_t TableLead = 6;
// An entry: a 4-byte header, the name (bit 7 set on its last character), the
// parameter characters and one of these end bytes, the next entry at an even distance.
constexpr unsigned char FirstEndByte = 0xFD;
constexpr unsigned char LastCharacter = 0x80;
// The config's chunk of texts, among its chunks of a tag and a 32-bit length.
constexpr std::string_view TextChunk = "PIt1";
// AMOS has this many extension slots.
constexpr std::size_t ExtensionSlots = 26;
// How the /t= table's base is found: a name stored at a known code.
constexpr uint32_t ResumeNextCode = 0xE0;
constexpr std::string_view ResumeNextName = "resume ne";
// A stored name holds 31 characters at most, "!" not counted.
constexpr std::size_t StoredNameLength = 31;

// The bytes at Offset of Bytes, for the readers of big-endian values at a
// pointer, which need no position of 32 bits.
const unsigned char* BytesAt(std::string_view Bytes, std::size_t Offset)
{
    return reinterpret_cast<const unsigned char*>(Bytes.data()) + Offset;
}

bool EndsWithLib(const std::string& Name)
{
    const std::string_view Suffix = ".lib";
    if (Name.size() < Suffix.size())
        return false;
    return std::equal(Suffix.rbegin(), Suffix.rend(), Name.rbegin(),
                      [](char A, char B) { return A == std::tolower(static_cast<unsigned char>(B)); });
}

// The bytes of the library's first code hunk; empty when Bytes is no hunk file.
std::string_view CodeHunk(std::string_view Bytes)
{
    int32_t Pos = 1;
    if (ReadLongBE(Bytes, Pos) != HunkHeader)
        return {};
    // Resident library names: counted runs of longs, up to a zero count.
    for (int32_t Longs = ReadLongBE(Bytes, Pos); Longs != 0; Longs = ReadLongBE(Bytes, Pos)) {
        if (Longs < 0 || Pos > static_cast<int64_t>(Bytes.size()))
            return {};
        Pos = AdvancePosition(Pos, int64_t{4} * Longs);
    }
    ReadLongBE(Bytes, Pos); // the number of hunks
    const int32_t First = ReadLongBE(Bytes, Pos);
    const int32_t Last = ReadLongBE(Bytes, Pos);
    if (First < 0 || Last < First)
        return {};
    Pos = AdvancePosition(Pos, (int64_t{Last} - First + 1) * 4);
    if ((static_cast<uint32_t>(ReadLongBE(Bytes, Pos)) & HunkValueMask) != HunkCode)
        return {};
    const int64_t Size = int64_t{static_cast<uint32_t>(ReadLongBE(Bytes, Pos)) & HunkValueMask} * 4;
    if (Pos > static_cast<int64_t>(Bytes.size()))
        return {};
    return Bytes.substr(static_cast<std::size_t>(Pos - 1), static_cast<std::size_t>(std::min<int64_t>(Size, Bytes.size() - (Pos - 1))));
}

} // namespace

std::string WrittenName(std::string_view StoredName)
{
    const auto Upper = [](char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; };
    std::string Text;
    char Previous = ' ';
    for (char C : StoredName) {
        if (C == '!') {
            Previous = '!';
            continue;
        }
        Previous = Previous == ' ' ? Upper(C) : C;
        Text += Previous;
    }
    if (!Text.empty())
        Text[0] = Upper(Text[0]);
    return Text;
}

std::string ListedText(std::string_view StoredName, std::string_view Parameters)
{
    for (char C : StoredName)
        if (static_cast<unsigned char>(C) < 32 || static_cast<unsigned char>(C) > 126)
            return {};
    std::string Text = WrittenName(StoredName);
    // What an instruction takes follows its "I".
    if (!Text.empty() && Parameters.size() > 1 && IsInstruction(Parameters) && Text.back() != ' ')
        Text += ' ';
    return Text;
}

bool IsInstruction(std::string_view Parameters)
{
    return !Parameters.empty() && Parameters[0] == 'I';
}

bool TTableNames::Use(std::string NewBytes)
{
    Bytes = std::move(NewBytes);
    const std::size_t Hit = Bytes.find(ResumeNextName);
    IsLoaded = Hit != std::string::npos;
    // Codes are byte distances in the table, so one known name fixes its base.
    TableOffset = IsLoaded ? static_cast<uint32_t>(Hit + 1) - ResumeNextCode : 0;
    return IsLoaded;
}

std::string TTableNames::Name(int32_t ID) const
{
    if (!IsLoaded || ID > static_cast<int64_t>(Bytes.size()))
        return {};
    const uint64_t Start = static_cast<uint32_t>(static_cast<uint32_t>(ID) + TableOffset);
    std::string Stored;
    // The name's characters so far: all but "!".
    std::size_t Kept = 0;
    for (uint64_t Pos = Start; Pos >= 1 && Pos <= Bytes.size(); ++Pos) {
        const unsigned char Byte = static_cast<unsigned char>(Bytes[Pos - 1]);
        const char C = static_cast<char>(Byte & 0x7F);
        if (C < 32 || Kept >= StoredNameLength)
            break;
        Stored += C;
        Kept += C != '!';
        if ((Byte & 0x80) != 0)
            break;
    }
    return WrittenName(Stored);
}

std::vector<TLibraryToken> ReadLibraryTokens(std::string_view Bytes, std::vector<uint16_t>* TooLong)
{
    std::vector<TLibraryToken> Tokens;
    const std::string_view Code = CodeHunk(Bytes);
    const auto At = [Code](int64_t Offset) { return static_cast<unsigned char>(Code[static_cast<std::size_t>(Offset)]); };
    int32_t Head = 1;
    const int64_t Area = int64_t{LibraryHead} + static_cast<uint32_t>(ReadLongBE(Code, Head));
    const int64_t AreaEnd = std::min<int64_t>(Area + static_cast<uint32_t>(ReadLongBE(Code, Head)), Code.size());
    // Offsets count from the first entry, as the core's codes do.
    const int64_t First = Area + TableLead;
    // The last name stored, which the further forms behind it share.
    std::string Named;
    for (int64_t Entry = First; Entry + 4 < AreaEnd && Entry - First <= 0xFFFF;) {
        if (At(Entry) == 0 && At(Entry + 1) == 0)
            break; // the table's end
        int64_t Pos = Entry + 4;
        std::string Name;
        // A name is kept only up to one character past the longest listed.
        for (unsigned char C = 0; (C & LastCharacter) == 0;) {
            if (Pos >= AreaEnd)
                return Tokens;
            C = At(Pos++);
            if (Name.size() <= LongestTokenName)
                Name += static_cast<char>(C & ~LastCharacter);
        }
        if (Name.size() == 1 && Name[0] == 0)
            Name.clear(); // a further form of the keyword before it
        const int64_t Parameters = Pos;
        while (Pos < AreaEnd && At(Pos) < FirstEndByte)
            ++Pos;
        if (Pos >= AreaEnd)
            return Tokens;
        if (!Name.empty())
            Named = Name;
        const std::string_view Takes = Code.substr(static_cast<std::size_t>(Parameters), static_cast<std::size_t>(Pos - Parameters));
        std::string Text = ListedText(Named, Takes);
        if (Text.size() > LongestTokenName) {
            if (TooLong != nullptr)
                TooLong->push_back(static_cast<uint16_t>(Entry - First));
        } else if (!Text.empty())
            Tokens.push_back({static_cast<uint16_t>(Entry - First), std::move(Text), IsInstruction(Takes)});
        Entry = Pos + 1;
        Entry += (Entry - First) & 1;
    }
    return Tokens;
}

TConfigLibraries ReadConfigLibraries(std::string_view Bytes)
{
    TConfigLibraries Config;
    std::vector<std::string> Texts;
    // Offsets from the start, which a config of any size keeps apart.
    const std::size_t Size = Bytes.size();
    std::size_t At = 0;
    while (Size - At >= 8) {
        const std::string_view Tag = Bytes.substr(At, 4);
        const uint32_t Length = static_cast<uint32_t>(LongBEAt(BytesAt(Bytes, At + 4)));
        At += 8;
        const std::size_t End = At + static_cast<std::size_t>(std::min<uint64_t>(Length, Size - At));
        if (Tag == TextChunk) {
            // Texts of a 16-bit length each, up to the chunk's end.
            while (End - At >= 2) {
                const std::size_t TextSize = static_cast<std::size_t>(WordBEAt(BytesAt(Bytes, At)));
                if (TextSize > End - At - 2)
                    break;
                Texts.emplace_back(Bytes.substr(At + 2, TextSize));
                At += 2 + TextSize;
            }
            break;
        }
        At = End;
    }
    // The core library is the first library named; the extension slots follow
    // it, behind one text of their own.
    const auto Core = std::find_if(Texts.begin(), Texts.end(), EndsWithLib);
    if (Core == Texts.end())
        return Config;
    Config.SystemFolder = Texts.front();
    Config.Libraries.push_back(*Core);
    const auto First = static_cast<std::size_t>(Core - Texts.begin()) + 2;
    for (std::size_t Slot = 0; Slot < ExtensionSlots; ++Slot)
        Config.Libraries.push_back(First + Slot < Texts.size() ? Texts[First + Slot] : std::string());
    Config.CutShort = First + ExtensionSlots > Texts.size();
    return Config;
}
