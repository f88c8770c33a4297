#pragma once
// The text of the line being decoded, and what is done to it once complete.
#include "LineRoom.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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

// Reformat's tidying of a trimmed line: a line that is only "'" becomes empty;
// then " (", " -", " +", " ," and ", " are each replaced once over the line
// (left to right, the replaced text not scanned again), and "  " by " " until none is left.
// Works in place on the Size bytes at Text; gives the tidied size.
std::size_t TidyText(char* Text, std::size_t Size);

// The text of the line being decoded, in one buffer that keeps room in front
// of it, so that the line number and the indentation, known only as prefixes,
// are written without moving the text. Appends are inline and unchecked, the
// room for a whole line being made at its start: the decoder makes several
// per token.
class TLineText {
public:
    // Empties the text, which starts after Front bytes of room and may then
    // grow by Room bytes, whatever the appends read or write past their ends.
    void Start(std::size_t Front, std::size_t Room)
    {
        if (Front + Room > Capacity)
            Reserve(Front + Room);
        Begin = End = Front;
    }
    // The room after the text: bytes written there join it through Keep.
    char* RoomAfter() { return &Buffer[End]; }
    void Keep(std::size_t Size) { End += Size; }
    // Room for Size more bytes of text, which the caller fills.
    char* Extend(std::size_t Size)
    {
        End += Size;
        return &Buffer[End - Size];
    }
    void Append(const char* Bytes, std::size_t Size) { std::memcpy(Extend(Size), Bytes, Size); }
    // Append for bytes that may be read ShortCopy bytes far, whatever Size is:
    // a short run is then copied as one fixed block, without a call. Writes
    // as far.
    void AppendPadded(const char* Bytes, std::size_t Size)
    {
        if (Size <= ShortCopy)
            std::memcpy(&Buffer[End], Bytes, ShortCopy);
        else
            std::memcpy(&Buffer[End], Bytes, Size);
        End += Size;
    }
    // AppendPadded that turns a to z into capitals, eight bytes at a time.
    void AppendUpperPadded(const char* Bytes, std::size_t Size)
    {
        for (std::size_t At = 0; At < Size; At += 8) {
            uint64_t Block;
            std::memcpy(&Block, Bytes + At, 8);
            // Per byte: the high bit of Lower is set for a to z only (no
            // carry crosses a byte: each sum stays below 0x100).
            const uint64_t Low7 = Block & 0x7F7F7F7F7F7F7F7Full;
            const uint64_t Lower = (Low7 + 0x1F1F1F1F1F1F1F1Full) & ~(Low7 + 0x0505050505050505ull) & ~Block & 0x8080808080808080ull;
            Block ^= Lower >> 2;
            std::memcpy(&Buffer[End + At], &Block, 8);
        }
        End += Size;
    }
    void Append(std::string_view Bytes) { Append(Bytes.data(), Bytes.size()); }
    // Append for a separator of at most one byte whose view points at that
    // byte even when empty: it is written either way, without a branch.
    void AppendSeparator(std::string_view Separator)
    {
        Buffer[End] = *Separator.data();
        End += Separator.size();
    }
    void Append(char C) { Append(&C, 1); }
    // Count bytes of C in front of the text; at most the room left there.
    void Prepend(std::size_t Count, char C)
    {
        // A short run as one fixed block that ends at the text, the room in front taking the rest.
        if (Count <= ShortPrefix && Begin >= ShortPrefix)
            std::memset(&Buffer[Begin - ShortPrefix], C, ShortPrefix);
        else
            std::memset(&Buffer[Begin - Count], C, Count);
        Begin -= Count;
    }
    // Bytes in front of the text; at most the room left there.
    void Prepend(std::string_view Bytes)
    {
        Begin -= Bytes.size();
        std::memcpy(&Buffer[Begin], Bytes.data(), Bytes.size());
    }
    char* Text() { return &Buffer[Begin]; }
    std::size_t Size() const { return End - Begin; }
    // Cuts the text to its first Size bytes.
    void Resize(std::size_t Size) { End = Begin + Size; }
    std::string_view View() const { return std::string_view(&Buffer[Begin], End - Begin); }

private:
    void Reserve(std::size_t Size);

    std::unique_ptr<char[]> Buffer;
    std::size_t Capacity = 0;
    std::size_t Begin = 0;
    std::size_t End = 0;
};
