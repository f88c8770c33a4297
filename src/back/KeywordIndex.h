#pragma once
// The keywords a listing is read back by: every text the dictionary lists a
// key by, found at a place in a line by its longest match.
#include "AMOSHandler.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One text and every key a listing shows by it, the one to write first;
// that key's inline data and whether the built-in table knows it.
struct TKeywordText {
    // The first of Keys, kept here: a keyword read needs it at once.
    int32_t Key = 0;
    std::string Text;
    std::string Folded; // Text with its letters in small letters
    std::vector<int32_t> Keys;
    // With several keys, what each takes as its library says (TLibraryToken),
    // empty where no library says.
    std::vector<std::string> Takes;
    uint8_t SkipBytes = 0;
    bool BuiltIn = false;
};

// A line as the index reads it: its bytes, and the same bytes with their
// letters made small, each followed by at least WindowBytes zero bytes, so
// that a window of WindowBytes may be read at any place in the line. No
// text the index holds has a zero byte: a window matches no byte past the line.
class TIndexedLine {
public:
    static constexpr std::size_t WindowBytes = 16;

    // Takes a copy of Line; the copy, which the views below show.
    std::string_view Set(std::string_view Line);
    std::string_view Bytes() const { return {Buffer.data(), Size}; }
    std::string_view Folded() const { return {Buffer.data() + FoldedAt, Size}; }

private:
    std::vector<char> Buffer;
    std::size_t Size = 0;
    std::size_t FoldedAt = 0;
};

class TKeywordIndex {
public:
    // The index of what Handler's dictionary lists in the text's Form, as it
    // stands, with what the keys of one text take as Libraries say.
    TKeywordIndex(const TAMOSHandler& Handler, const std::vector<TLibraryNames>& Libraries, TTextForm Form = TTextForm::Listing);

    // The longest keyword standing at At of Line that takes fewer than Below
    // of its bytes, or null. Letters match in any case, but a keyword typed
    // otherwise than listed must end where a name does, and one typed in
    // capitals alone is a name; the blanks a keyword ends with may be cut off
    // by the end of the line, as a listing's line is trimmed. Size is what
    // it takes of the line.
    const TKeywordText* Match(const TIndexedLine& Line, std::size_t At, std::size_t& Size, std::size_t Below = SIZE_MAX) const
    {
        // Most places hold no text at all: told without the search.
        const unsigned char* const Place = reinterpret_cast<const unsigned char*>(Line.Bytes().data()) + At;
        const TRange Range = At + 1 == Line.Bytes().size() ? AtLineEnd[Place[0]] : ByPair[std::size_t{Place[0]} << 8 | Place[1]];
        Size = 0;
        if (Range.Begin == Range.End)
            return nullptr;
        // Many places hold one byte that is no letter, and only that text.
        if (Range.End - Range.Begin == 1 && Candidates[Range.Begin].Symbol) {
            if (Below <= 1)
                return nullptr;
            Size = 1;
            return &Texts[Candidates[Range.Begin].Index];
        }
        return Search(Line, At, Range, Size, Below);
    }
    // The bytes of inline data that follow the key's code.
    uint8_t SkipBytes(int32_t Key) const;
    // Whether the key is one of the built-in table's (or of every converter's).
    bool BuiltIn(int32_t Key) const;
    // The form of the texts read: a listing's or the editor's.
    TTextForm Form() const { return TextForm; }

private:
    static constexpr std::size_t WindowWords = TIndexedLine::WindowBytes / 8;

    // A text where it may stand, told by its first WindowBytes bytes read as
    // the line's window is (zeros past its end): with small letters and as
    // listed, and which bytes are its own and which stand before its last
    // blanks. A text of at most WindowBytes bytes, not all blanks, is told
    // by its window alone.
    struct TCandidate {
        uint64_t Folded[WindowWords];
        uint64_t Kept[WindowWords];
        uint32_t Size;
        uint32_t Index;
        uint64_t Listed[WindowWords];
        uint64_t Whole[WindowWords];
        uint8_t KeptSize;
        bool Windowed;
        // No text after it in its list is longer.
        bool Descends;
        // Its text is one byte, no letter: where its list is chosen, it stands.
        bool Symbol;
    };
    // A run of Candidates.
    struct TRange {
        uint32_t Begin = 0;
        uint32_t End = 0;
    };

    // Match's search of the texts in Range.
    const TKeywordText* Search(const TIndexedLine& Line, std::size_t At, TRange Range, std::size_t& Size, std::size_t Below) const;

    std::vector<TKeywordText> Texts;
    // The texts that may stand at a place, by the place's first two bytes as
    // they stand (the second past the line's end in AtLineEnd, by the first):
    // those of two bytes or more that begin with the same two letters in any
    // case, then those of one byte; at the line's end, those of one byte,
    // then those whose second byte is a blank that the trimming took. Each
    // list holds its longest texts first. A place that begins with two
    // capitals, as names are listed, holds only texts that begin so.
    std::vector<TCandidate> Candidates;
    std::vector<TRange> ByPair;
    std::vector<TRange> AtLineEnd;
    std::vector<std::pair<int32_t, uint8_t>> Skips;
    std::vector<int32_t> BuiltInKeys;
    TTextForm TextForm;
};

// A letter made lower case; every other byte as it is.
inline unsigned char FoldCase(unsigned char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<unsigned char>(C - 'A' + 'a') : C;
}

// A byte a name is made of.
inline bool IsNameByte(unsigned char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_';
}
