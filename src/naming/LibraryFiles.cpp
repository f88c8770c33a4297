#include "LibraryFiles.h"

#include "FieldCursor.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr uint32_t HunkHeader = 0x3F3;
constexpr uint32_t HunkCode = 0x3E9;
// Hunk types and sizes carry memory flags in their top two bits.
constexpr uint32_t HunkValueMask = 0x3FFFFFFF;
// A library's code opens with four 32-bit sizes; the first is that of the
// block behind them, and the token table's area follows that block.
constexpr int64_t LibraryHead = 16;
// The table's first entry stands this far into its area.
constexpr int64_t TableLead = 6;
// An entry: a 4-byte header, the name (bit 7 set on its last character), the
// parameter characters and one of these end bytes, the next entry at an even distance.
constexpr unsigned char FirstEndByte = 0xFD;
constexpr unsigned char LastCharacter = 0x80;
// The config's chunk of texts, among its chunks of a tag and a 32-bit length.
constexpr std::string_view TextChunk = "PIt1";
// AMOS has this many extension slots.
constexpr std::size_t ExtensionSlots = 26;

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
    TFieldCursor In(Bytes);
    if (In.Long() != HunkHeader) {
        (void)In.TakeError();
        return {};
    }
    // Resident library names: counted runs of longs, up to a zero count.
    for (uint32_t Longs = In.Long(); Longs != 0; Longs = In.Long())
        In.Skip(uint64_t{4} * Longs);
    In.Skip(4); // the number of hunks
    const int32_t First = static_cast<int32_t>(In.Long());
    const int32_t Last = static_cast<int32_t>(In.Long());
    if (First < 0 || Last < First) {
        (void)In.TakeError();
        return {};
    }
    In.Skip((uint64_t(Last) - First + 1) * 4); // the hunks' sizes
    const bool Code = (In.Long() & HunkValueMask) == HunkCode;
    const uint64_t Size = uint64_t{In.Long() & HunkValueMask} * 4;
    if (In.TakeError() || !Code)
        return {};
    return In.TakeUpTo(Size);
}

} // namespace

std::string ListedText(std::string_view StoredName, std::string_view Parameters)
{
    for (char C : StoredName)
        if (static_cast<unsigned char>(C) < 32 || static_cast<unsigned char>(C) > 126)
            return {};
    std::string Text = WrittenName(StoredName);
    // An instruction's parameters start with "I"; what it takes follows.
    if (!Text.empty() && Parameters.size() > 1 && IsInstruction(Parameters) && Text.back() != ' ')
        Text += ' ';
    return Text;
}

std::vector<TLibraryToken> ReadLibraryTokens(std::string_view Bytes, std::vector<uint16_t>* TooLong)
{
    std::vector<TLibraryToken> Tokens;
    const std::string_view Code = CodeHunk(Bytes);
    const auto At = [Code](int64_t Offset) { return static_cast<unsigned char>(Code[static_cast<std::size_t>(Offset)]); };
    TFieldCursor Head(Code);
    const int64_t Area = LibraryHead + Head.Long();
    const int64_t AreaEnd = std::min<int64_t>(Area + Head.Long(), Code.size());
    // A code hunk too short for its sizes is too short for a table.
    if (Head.TakeError())
        return Tokens;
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
            Tokens.push_back({static_cast<uint16_t>(Entry - First), std::move(Text), std::string(Takes)});
        Entry = Pos + 1;
        Entry += (Entry - First) & 1;
    }
    return Tokens;
}

TConfigLibraries ReadConfigLibraries(std::string_view Bytes)
{
    TConfigLibraries Config;
    std::vector<std::string> Texts;
    TFieldCursor In(Bytes);
    while (In.Left() >= 8) {
        const std::string_view Tag = In.Take(4);
        TFieldCursor Chunk(In.TakeUpTo(In.Long()));
        if (Tag == TextChunk) {
            // Texts of a 16-bit length each, up to the chunk's end.
            while (Chunk.Left() >= 2) {
                const uint32_t TextSize = Chunk.Word();
                if (TextSize > Chunk.Left())
                    break;
                Texts.emplace_back(Chunk.Take(TextSize));
            }
            break;
        }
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
