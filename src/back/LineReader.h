#pragma once
// One line of a listing read back into its line record: the rules by which
// its text becomes keywords, names, constants, strings and comments again.
#include "KeywordIndex.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A listing that cannot be a program: what is wrong, and where (1-based).
class TListingError : public std::runtime_error {
public:
    TListingError(int64_t Line, std::size_t Column, const std::string& What)
        : std::runtime_error(What), Line(Line), Column(Column) {}
    int64_t Line;
    std::size_t Column;
};

// The line of Listing that begins at At, without its line end (LF or CR LF);
// At moves on to the next line.
inline std::string_view TakeListingLine(std::string_view Listing, std::size_t& At)
{
    const std::size_t End = std::min(Listing.find('\n', At), Listing.size());
    std::string_view Line = Listing.substr(At, End - At);
    if (!Line.empty() && Line.back() == '\r' && End < Listing.size())
        Line.remove_suffix(1);
    At = End + 1;
    return Line;
}

// How a program holds what its listing does not show, by the editor that
// saved it: each extension keyword's count of parameters behind its number;
// 0xFF there, as AMOS Professional 1.01 leaves it; or, as AMOS Basic v1.34
// programs hold them, each keyword the first code of its text and 0 there.
enum class TLineStyle : uint8_t { Counted, Professional, OldBasic };

// What a line read back holds that the lines around it need to know.
struct TLineFacts {
    bool ProcedureHeader = false;
    bool EndProc = false;
    // Every keyword of the line is one the built-in table knows.
    bool BuiltInOnly = true;
};

class TLineReader {
public:
    explicit TLineReader(const TKeywordIndex& Keywords, TLineStyle Style = TLineStyle::Counted) : Keywords(Keywords), Style(Style) {}

    // Appends the record of Line, the listing's line Number without its line
    // end, to Source. Throws TListingError where the line cannot be a record.
    TLineFacts Read(std::string_view Line, int64_t Number, std::string& Source);

private:
    enum TPieceKind : uint8_t { PieceKeyword, PieceName, PieceLabel, PieceConstant, PieceText };
    // One token of the line as read, before it is written.
    struct TPiece {
        TPiece(TPieceKind Kind, int32_t Code, std::size_t At, std::string_view Text = {})
            : Kind(Kind), Code(Code), Text(Text), Column(At + 1) {}
        TPieceKind Kind;
        int32_t Code; // a keyword's key, or the code of a name, constant or text
        uint32_t Value = 0; // a constant's, or the count of an extension keyword's parameters
        std::string_view Text; // a name's, a string's or a comment's bytes
        unsigned char Flags = 0; // a name's
        const TKeywordText* Keyword = nullptr; // a keyword's text, when read from one
        uint8_t SkipBytes = 0;   // a keyword's inline data
        bool BuiltIn = true;     // a keyword the built-in table knows
        bool StatementStart = false;
        std::size_t Column;
    };

    // The pieces of Line from At on.
    void ReadPieces(std::size_t At);
    std::size_t ReadKeyword(std::size_t At, bool StatementStart);
    std::size_t ReadName(std::size_t At, bool StatementStart);
    std::size_t ReadNumber(std::size_t At);
    std::size_t ReadMarker(std::size_t At);
    std::size_t ReadQuoted(std::size_t At, int32_t Code);
    // Whether a token may begin at At of the line (or the line ends there).
    bool CanBegin(std::size_t At) const;
    bool ConstantAt(std::size_t At) const;
    bool MarkerAt(std::size_t At) const;
    // Whether a keyword that begins with a blank stands at At as listed.
    bool BlankLedKeywordAt(std::size_t At) const;
    // Each name's code and flags, from the pieces around it.
    void SetNameKinds();
    // Of a text's several keys, the one that takes what the keyword at Index has behind it.
    void ChooseKeys();
    // What stands behind a keyword: whether any parameter, and the separators between them.
    struct TListed {
        bool Read = false;
        bool Some = false;
        std::string Separators;
    };
    static bool TakesAsListed(std::string_view Takes, const TListed& Listed);
    // Whether the keyword at Index has parameters behind it, as an instruction
    // or as a function; Listed gets the separators between them (',', 't' for To).
    bool ListedParameters(std::size_t Index, bool Function, std::string& Listed) const;
    // What each extension keyword holds behind its number, by the Style.
    void CountParameters();
    void WriteRecord(std::size_t Indent, std::string& Source) const;
    // The longest keyword at At taking fewer than Below bytes, or null.
    const TKeywordText* KeywordAt(std::size_t At, std::size_t& Size, std::size_t Below = SIZE_MAX) const
    {
        return Keywords.Match(Indexed, At, Size, Below);
    }
    [[noreturn]] void Fail(std::size_t At, const std::string& What) const;

    const TKeywordIndex& Keywords;
    const TLineStyle Style;
    std::string_view Line; // the line's copy in Indexed
    TIndexedLine Indexed;
    int64_t Number = 0;
    std::vector<TPiece> Pieces;
    // A keyword of the line has a text of several keys, for ChooseKeys.
    bool SeveralKeys = false;
    // The line has a name, for SetNameKinds.
    bool Names = false;
    // The line has an extension's keyword, for CountParameters.
    bool Extensions = false;
};
