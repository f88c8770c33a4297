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
    std::string Text;
    std::string Folded; // Text with its letters in small letters
    std::vector<int32_t> Keys;
    // With several keys, what each takes as its library says (TLibraryToken),
    // empty where no library says.
    std::vector<std::string> Takes;
    uint8_t SkipBytes = 0;
    bool BuiltIn = false;
};

class TKeywordIndex {
public:
    static constexpr std::size_t PrefixBytes = 8;

    // The index of what Handler's dictionary lists in the text's Form, as it
    // stands, with what the keys of one text take as Libraries say.
    TKeywordIndex(const TAMOSHandler& Handler, const std::vector<TLibraryNames>& Libraries, TTextForm Form = TTextForm::Listing);

    // The longest keyword standing at At of Line that takes fewer than Below
    // of its bytes, or null. Letters match in any case, but a keyword typed
    // otherwise than listed must end where a name does, and one typed in
    // capitals alone is a name; the blanks a keyword ends with may be cut off
    // by the end of the line, as a listing's line is trimmed. Size is what
    // it takes of the line.
    // Folded is Line with its letters made small (FoldCase), followed by
    // PrefixBytes bytes of room that may be read.
    const TKeywordText* Match(std::string_view Line, std::string_view Folded, std::size_t At, std::size_t& Size,
                              std::size_t Below = SIZE_MAX) const;
    // The bytes of inline data that follow the key's code.
    uint8_t SkipBytes(int32_t Key) const;
    // Whether the key is one of the built-in table's (or of every converter's).
    bool BuiltIn(int32_t Key) const;
    // The form of the texts read: a listing's or the editor's.
    TTextForm Form() const { return TextForm; }

private:
    static std::size_t Bucket(unsigned char First, unsigned char Second);

    // A text in its bucket: its first eight folded bytes (zeros past its
    // end) as one number, and which of them it has, so that most texts that
    // do not stand at a place are passed by in one compare.
    struct TCandidate {
        uint64_t Prefix;
        uint64_t Mask;
        uint32_t Index;
        uint32_t Size;
    };

    std::vector<TKeywordText> Texts;
    // For each folded pair of first bytes (the second 0 for a text of one
    // byte), the texts that begin so, the longest first.
    std::vector<std::vector<TCandidate>> Buckets;
    // The buckets that hold a text beginning with two capitals: the only
    // texts a place beginning so can hold, as the texts are listed.
    std::vector<bool> CapitalPairs;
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
