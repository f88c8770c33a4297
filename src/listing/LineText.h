#pragma once
// The listing's text as it is built: the decoded lines one after another in
// one block, and what is done to a line once complete.
#include "AmigaText.h"
#include "ByteBlocks.h"
#include "ByteWindows.h"
#include "LineRoom.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

// The two forms of a listing's text: the listing, trimmed and tidied as its
// options say, with CR LF line ends; and the text the AMOS editor saves,
// every blank kept as the program holds it, with LF line ends.
enum class TTextForm : uint8_t { Listing, Editor };

// How the editor's text spaces a keyword from the text before it, told by
// the keyword's first character.
enum TLead : uint8_t {
    LeadNone,
    LeadWord,    // a letter: a blank keeps it apart from a word before it
    LeadColon,   // ":": a blank before it, unless one stands there
    LeadOpening, // "(": no blank before it
};

inline TLead LeadOf(std::string_view Text)
{
    if (Text.empty())
        return LeadNone;
    const char C = Text.front();
    if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'))
        return LeadWord;
    return C == ':' ? LeadColon : C == '(' ? LeadOpening : LeadNone;
}

// What the editor's spacing tells of the character before a keyword: a
// blank, the end of a word (a name with its type suffix, a number, a
// keyword's letter, a string's quote or a closing bracket), anything else,
// or the start of the line's text.
enum TBefore : uint8_t { BeforeBlank, BeforeWord, BeforeOther, BeforeStart, BeforeCount };

inline constexpr std::array<uint8_t, 256> BeforeOfCharacter = [] {
    std::array<uint8_t, 256> Table{};
    for (int C = 0; C < 256; ++C) {
        const bool Word = (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C == '$' || C == '#'
            || C == ')' || C == ']' || C == '"' || C == '\'';
        Table[static_cast<std::size_t>(C)] = C == ' ' ? BeforeBlank : Word ? BeforeWord : BeforeOther;
    }
    return Table;
}();

// How far a keyword moves from Out for its lead and what stands before it:
// one on for a blank put in front, one back for a blank taken away.
inline constexpr int8_t LeadShift[4][BeforeCount] = {
    {0, 0, 0, 0},  // LeadNone
    {0, 1, 0, 0},  // LeadWord: apart from a word
    {0, 1, 1, 0},  // LeadColon: after anything but a blank
    {-1, 0, 0, 0}, // LeadOpening: no blank before it
};

// How far a keyword with Lead that would be written at Out moves; the
// line's text begins at Start, and the start of a line takes no blank. A
// table rather than tests, as every keyword of the editor's text asks it.
inline int LeadShiftAt(TLead Lead, const char* Start, const char* Out)
{
    const uint8_t Before = Out == Start ? uint8_t{BeforeStart} : BeforeOfCharacter[static_cast<unsigned char>(Out[-1])];
    return LeadShift[Lead][Before];
}

// The blank that Lead asks for before a keyword written at Out, put there,
// or the one it refuses taken back. Gives where the keyword goes; writes a
// blank at Out whatever it gives, which the keyword then covers. Inline,
// so that a lead known where it is called picks its row of the table there.
inline char* SpaceForLead(TLead Lead, const char* Start, char* Out)
{
    const int Shift = LeadShiftAt(Lead, Start, Out);
    *Out = ' ';
    return Out + Shift;
}

// SpaceForLead for a keyword already written from Text to End: moved to
// where it goes; gives its end.
inline char* SpaceWritten(TLead Lead, const char* Start, char* Text, char* End)
{
    const int Shift = LeadShiftAt(Lead, Start, Text);
    if (Shift == 0)
        return End;
    std::memmove(Text + Shift, Text, static_cast<std::size_t>(End - Text));
    if (Shift > 0)
        *Text = ' ';
    return End + Shift;
}

// Reformat's tidying of a trimmed line: a line that is only "'" becomes empty;
// then " (", " -", " +", " ," and ", " are each replaced once over the line
// (left to right, the replaced text not scanned again), and "  " by " " until none is left.
// Tidies the Size bytes at From into To, which lies apart from them and has
// room for a chunk (TidyChunk) more; gives the tidied size. The TidyLead
// bytes before From are neither spaces nor commas, and a chunk of zeros
// follows the text.
std::size_t TidyText(const char* From, std::size_t Size, char* To);

// The appends of the line decoder, which keeps its place in the text in a
// local pointer: each writes at Out and gives the place after what it added.
// They are unchecked, the room for a whole line being made at its start.
inline char* Append(char* Out, const char* Bytes, std::size_t Size)
{
    std::memcpy(Out, Bytes, Size);
    return Out + Size;
}
inline char* Append(char* Out, std::string_view Bytes)
{
    return Append(Out, Bytes.data(), Bytes.size());
}
inline char* Append(char* Out, char C)
{
    *Out = C;
    return Out + 1;
}
// Append for bytes that may be read ShortCopy bytes far, whatever Size is:
// they are copied in whole blocks of that size, without a call (most runs
// are one block). Writes as far.
inline char* AppendPadded(char* Out, const char* Bytes, std::size_t Size)
{
    std::size_t At = 0;
    do
        std::memcpy(Out + At, Bytes + At, ShortCopy);
    while ((At += ShortCopy) < Size);
    return Out + Size;
}
// AppendPadded for bytes that may be read RunWindow bytes far: a text that
// fits the window is copied as one window, without a loop. Writes as far.
inline char* AppendWindowed(char* Out, const char* Bytes, std::size_t Size)
{
    if (Size > RunWindow)
        return AppendPadded(Out, Bytes, Size);
    std::memcpy(Out, Bytes, RunWindow);
    return Out + Size;
}
// AppendPadded that turns a to z into capitals, eight bytes at a time.
inline char* AppendUpperPadded(char* Out, const char* Bytes, std::size_t Size)
{
    for (std::size_t At = 0; At < Size; At += 8)
        CopyUpperEight(Out + At, Bytes + At);
    return Out + Size;
}
// AppendUpperPadded for at most ShortCopy bytes: one block, without a loop.
inline char* AppendUpperBlock(char* Out, const char* Bytes, std::size_t Size)
{
    CopyUpperBlock(Out, Bytes);
    return Out + Size;
}
// Append for a separator of at most one byte whose view points at that byte
// even when empty: it is written either way, without a branch.
inline char* AppendSeparator(char* Out, std::string_view Separator)
{
    *Out = *Separator.data();
    return Out + Separator.size();
}
// Count blanks, written in whole blocks of ShortPrefix bytes.
inline char* AppendBlanks(char* Out, std::size_t Count)
{
    std::size_t At = 0;
    do
        std::memset(Out + At, ' ', ShortPrefix);
    while ((At += ShortPrefix) < Count);
    return Out + Count;
}

// The line number in front of a numbered line: at least five digits, then
// two blanks. Kept as text and counted up in place, so that a line pays for
// one fixed-size copy.
class TLineNumber {
public:
    TLineNumber()
    {
        std::memset(Text, ' ', sizeof Text);
        std::memset(Text, '0', Digits);
        Text[Digits - 1] = '1';
    }
    // Writes the number and its blanks at Out; gives the place after them.
    char* Write(char* Out) const
    {
        std::memcpy(Out, &Text[First], NumberBlock);
        return Out + (Digits + 2 - First);
    }
    void Next()
    {
        std::size_t At = Digits;
        while (Text[--At] == '9')
            Text[At] = '0';
        ++Text[At];
        First = At < First ? At : First;
    }

private:
    // Digits enough for any count of lines: a line takes at least four
    // bytes of a source, which is shorter than 2^31.
    static constexpr std::size_t Digits = 10;
    static_assert(Digits + 2 <= NumberBlock, "a number and its blanks fit one block");
    char Text[Digits + 2 + NumberBlock];
    std::size_t First = Digits - 5;
};

// The listing's lines in one block, each followed by CR LF, built where they
// lie: a line is decoded at the block's end, then kept or dropped there.
class TLineBlock {
public:
    // A block grows to just over this size before it is handed on: more
    // than the listing file buffers (1 MB), so that the file takes it
    // without a copy.
    static constexpr std::size_t BlockSize = std::size_t(1) << 20;

    // Makes room for a full block and then one more line of LineSize bytes,
    // and for a draft of as many.
    void Reserve(std::size_t LineSize)
    {
        if (BlockSize + LineSize > Capacity) {
            Buffer.reset(new char[BlockSize + LineSize]);
            // With zero bytes in front of the draft, for tidying.
            DraftBuffer.reset(new char[TidyLead + LineSize]());
            Capacity = BlockSize + LineSize;
            End = 0;
        }
    }
    // Where a line's text is written first when it is to be tidied into
    // place: tidying reads the text while it writes the line.
    char* Draft() { return DraftBuffer.get() + TidyLead; }
    // Where the next line goes.
    char* Tail() { return &Buffer[End]; }
    // Keeps the line that runs from Tail to LineEnd, and its line end:
    // CR LF in the listing, LF in the editor's text.
    template <TTextForm Form>
    void Keep(char* LineEnd)
    {
        constexpr std::string_view Break = Form == TTextForm::Editor ? "\n" : "\r\n";
        std::memcpy(LineEnd, Break.data(), Break.size());
        End = static_cast<std::size_t>(LineEnd + Break.size() - Buffer.get());
    }
    bool Full() const { return End >= BlockSize; }
    std::string_view View() const { return std::string_view(Buffer.get(), End); }
    void Clear() { End = 0; }

private:
    std::unique_ptr<char[]> Buffer;
    std::unique_ptr<char[]> DraftBuffer;
    std::size_t Capacity = 0;
    std::size_t End = 0;
};
