/*
 * Turns one line of listing text into a binary line record and appends it to the caller's string.
 * The text is first split into pieces (keywords, names, constants, strings and comments), and
 * later passes over that list settle which key a keyword stands for, count extension parameters
 * and tell labels and procedure calls from variables. The passes build on one another's codes, so
 * their order matters, and flags raised while splitting let a line skip those it does not need.
 * Pieces view the reader's own copy of the line and hold until the next line is read. A line that
 * cannot be stored throws before anything is appended.
 */
#include "LineReader.h"

#include "LineRecords.h"
#include "NumberBytes.h"
#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Codes the reading rules look at, found from real programs.
constexpr int32_t SeparatorCode = 0x0054; // " : "
constexpr int32_t CommaCode = 0x005C;
constexpr int32_t OpenBracketCode = 0x0084;
constexpr int32_t CloseBracketCode = 0x008C;
constexpr int32_t OpenRoundCode = 0x0074;
constexpr int32_t CloseRoundCode = 0x007C;
constexpr int32_t ToCode = 0x0094;
constexpr int32_t ThenCode = 0x02C6;
constexpr int32_t ElseCode = 0x02D0;
constexpr int32_t ProcCode = 0x0386;
constexpr int32_t DefFnCode = 0x00B0;
constexpr int32_t FnCode = 0x00BC;
// After these, and the commas of their lists, a name is a label.
constexpr int32_t LabelListCodes[] = {0x02A8 /* Goto */, 0x02B2 /* Gosub */, 0x0418 /* Restore */, 0x0330 /* Resume */,
                                      0x031E /* Resume Label */};
// What keys take whose libraries do not spell their parameters ("I"), as
// real programs hold them: Add of two parameters, and of four.
constexpr struct {
    int32_t Key;
    std::string_view Takes;
} UnspeltTakes[] = {{0x0458, "I0,0"}, {0x0462, "I0,0,0t0"}};
// Flags the editor gives a name by where it stands: a procedure's own name
// and a procedure call, and a function's name.
constexpr unsigned char ProcedureNameFlag = 0x80;
constexpr unsigned char FunctionNameFlag = 0x08;
// What a record and its length bytes hold.
constexpr std::size_t MostRecordBytes = 255 * 2;
// Strings and comments keep their length in a single byte, and unlike a name's it is the true
// length, so an odd 255 still fits.
constexpr std::size_t MostRunBytes = 255;
// A name's length is stored rounded up to even.
constexpr std::size_t MostNameBytes = 254;
// The record stores the indentation plus one in a byte: 254 blanks become 255, and one more would
// wrap to 0.
constexpr std::size_t MostIndent = 254;

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

bool IsHexDigit(char C)
{
    return IsDigit(C) || (FoldCase(static_cast<unsigned char>(C)) >= 'a' && FoldCase(static_cast<unsigned char>(C)) <= 'f');
}

bool IsUpper(char C)
{
    return C >= 'A' && C <= 'Z';
}

bool IsLower(char C)
{
    return C >= 'a' && C <= 'z';
}

// Behind these codes an apostrophe opens a comment and a bare name may be a procedure call. The
// same codes end the parameters of the instruction before them.
bool StartsStatement(int32_t Code)
{
    return Code == SeparatorCode || Code == ThenCode || Code == ElseCode;
}

bool IsLabelList(int32_t Code)
{
    return std::find(std::begin(LabelListCodes), std::end(LabelListCodes), Code) != std::end(LabelListCodes);
}

// A record's bytes as they are written, big-endian.
struct TRecordOut {
    // The next byte to write. Nothing here checks for room: WriteRecord supplies a buffer with
    // slack and tests the size after each piece.
    char* At;
    // Keeps the low eight bits alone, which is why Word can pass its value unmasked.
    void Byte(uint32_t Value) { *At++ = static_cast<char>(Value); }
    void Word(uint32_t Value)
    {
        Byte(Value >> 8);
        Byte(Value);
    }
    // Most keywords have no inline data: no call for them.
    void Zeros(std::size_t Count)
    {
        for (; Count > 0; --Count)
            *At++ = 0;
    }
    // A name's, string's or comment's bytes, padded to an even length.
    void Text(std::string_view Bytes)
    {
        // An empty view may hold a null pointer, which memcpy must not be given even for no bytes.
        if (!Bytes.empty()) {
            std::memcpy(At, Bytes.data(), Bytes.size());
            At += Bytes.size();
        }
        // Keeps what follows at an even place, as the record's length is counted in words: a text
        // of 5 bytes takes 6.
        if (Bytes.size() % 2 != 0)
            Byte(0);
    }
};

std::string HexByte(unsigned char C)
{
    return "0x" + Hex(C, 2);
}

} // namespace

TLineFacts TLineReader::Read(std::string_view Text, int64_t LineNumber, std::string& Source)
{
    // From here on Line views Indexed's copy, whose zero margin lets a keyword window be read even
    // at the line's last byte. The offsets in Line are also those in the folded copy.
    Line = Indexed.Set(Text);
    Number = LineNumber;
    Pieces.clear();
    // A line of blanks alone finds nothing, and the minimum turns that into the line's own size:
    // no piece is read, and a record with just its indentation is written.
    std::size_t Indent = std::min(Line.find_first_not_of(' '), Line.size());
    // A line's first token may begin with a blank of its own (" : ").
    if (Indent > 0 && Indent < Line.size() && !CanBegin(Indent))
        --Indent;
    if (Indent > MostIndent)
        Fail(MostIndent + 1, "indented deeper than a line record holds (254 blanks)");
    // One reader serves many lines, so what the last line raised must be taken back before the
    // pieces are read.
    SeveralKeys = false;
    Names = false;
    Extensions = false;
    ReadPieces(Indent);
    // Old programs' keys are chosen for every keyword, others' only for a text of several.
    if (SeveralKeys || Style == TLineStyle::OldBasic)
        ChooseKeys();
    // Comes after the choice of keys, which may put an extension's key in place of a core one and
    // raise Extensions itself.
    if (Extensions)
        CountParameters();
    // Looks at the codes of neighbouring keywords, so those must be final by now.
    if (Names)
        SetNameKinds();
    WriteRecord(Indent, Source);
    TLineFacts Facts;
    for (const TPiece& Piece : Pieces)
        Facts.BuiltInOnly = Facts.BuiltInOnly && Piece.BuiltIn;
    // Just the first piece counts: the same keyword behind a separator does not make the line a
    // header.
    Facts.ProcedureHeader = !Pieces.empty() && Pieces[0].Kind == PieceKeyword && Pieces[0].Code == ProcedureCode;
    Facts.EndProc = !Pieces.empty() && Pieces[0].Kind == PieceKeyword && Pieces[0].Code == EndProcCode;
    return Facts;
}

// Splits the line from At on. The order of the tests decides what a byte means: constants and
// markers go before keywords, so that their '$', '%' or '<' is not taken for an operator, and
// names come last, for words no keyword matches.
void TLineReader::ReadPieces(std::size_t At)
{
    bool StatementStart = true;
    while (At < Line.size()) {
        const char C = Line[At];
        // Each reader that moves on adds exactly one piece, so this is the index of the piece
        // about to be read.
        const std::size_t Before = Pieces.size();
        // Constants begin with a digit, '$', '%' or '<', markers with '<'.
        const bool Marked = C == '<';
        // At a statement's start an apostrophe falls through to ReadKeyword, which reads it as a
        // comment; elsewhere it opens a string.
        if (C == '"' || (C == '\'' && !StatementStart)) {
            At = ReadQuoted(At, C == '"' ? DoubleQuotedCode : SingleQuotedCode);
        } else if ((IsDigit(C) || C == '$' || C == '%' || Marked) && ConstantAt(At)) {
            At = ReadNumber(At);
        } else if (Marked && MarkerAt(At)) {
            At = ReadMarker(At);
        } else if (const std::size_t End = ReadKeyword(At, StatementStart); End != At) {
            At = End;
        } else if (IsNameByte(static_cast<unsigned char>(C))) {
            At = ReadName(At, StatementStart);
        } else if (C == ' ') {
            ++At; // a blank no token holds, as a person may type it
            // Skips the update below, so blanks typed before a statement leave it at its start.
            continue;
        } else if (static_cast<unsigned char>(C) < 32 || C == 127) {
            Fail(At, "a control byte (" + HexByte(static_cast<unsigned char>(C)) + ") outside strings and comments");
        } else {
            Fail(At, "no keyword, name or constant begins with '" + std::string(1, C) + "'");
        }
        Pieces[Before].StatementStart = StatementStart;
        const TPiece& Last = Pieces.back();
        // A label does not use up the statement's start: in "AGAIN: DRAW" the second name is still
        // the first word of a statement.
        StatementStart = Last.Kind == PieceLabel || (Last.Kind == PieceKeyword && StartsStatement(Last.Code));
    }
}

// Reads the keyword at At and returns the place behind it, or At itself when there is none, upon
// which the caller tries a name.
std::size_t TLineReader::ReadKeyword(std::size_t At, bool StatementStart)
{
    std::size_t Size = 0;
    const TKeywordText* Keyword = KeywordAt(At, Size);
    // A keyword whose blank belongs to the next token: "Cls" before " : ",
    // "Screen Height" before " Step ".
    std::size_t Shared = 0;
    if (Keyword != nullptr && Size > 1) {
        // The longest match may have taken a blank the next token needs. Two signs tell: nothing
        // can begin behind the match, or its last blank itself begins a keyword.
        const bool Stuck = !CanBegin(At + Size);
        const bool BlankLed = Line[At + Size - 1] == ' ' && BlankLedKeywordAt(At + Size - 1);
        if (Stuck || BlankLed) {
            std::size_t Shorter = 0;
            // Asks again for the longest keyword that takes fewer bytes than the first. With "Cls
            // " before ": ", Size is 4 and nothing begins at the colon; "Cls" takes 3 and leaves "
            // : " whole.
            const TKeywordText* Other = KeywordAt(At, Shorter, Size);
            // A stuck match gives way to any shorter one that lets the reading go on. One that is
            // not stuck gives up its blank alone, so that a different, shorter keyword does not
            // replace it.
            if (Other != nullptr && (Stuck ? CanBegin(At + Shorter) : Shorter + 1 == Size)) {
                Keyword = Other;
                Size = Shorter;
            } else if (Stuck && BlankLed) {
                // A blank typed once between two keywords that each have
                // one ("Print : End If"): it serves both.
                Shared = 1;
            }
        }
    }
    if (Keyword == nullptr)
        return At;
    const int32_t Key = Keyword->Key;
    if (Key == ApostropheCode && !StatementStart)
        return At;
    if (Key == RemCode || Key == ApostropheCode) {
        // The comment's code carries its text: the rest of the line.
        const std::string_view Comment = Line.substr(At + Size);
        if (Comment.size() > MostRunBytes)
            Fail(At + Size, "a comment longer than its length byte holds (255 bytes)");
        // Kept as a text and not as a keyword: it is written with its length byte, and
        // ListedParameters knows by it where the parameters end.
        Pieces.emplace_back(PieceText, Key, At, Comment);
        return Line.size();
    }
    TPiece& Piece = Pieces.emplace_back(PieceKeyword, Key, At);
    // The index fills Takes only for a text that several keys share, so this asks for ChooseKeys
    // just where there is a choice.
    SeveralKeys = SeveralKeys || !Keyword->Takes.empty();
    Extensions = Extensions || Key > 0xFFFF;
    Piece.Keyword = Keyword;
    Piece.SkipBytes = Keyword->SkipBytes;
    Piece.BuiltIn = Keyword->BuiltIn;
    // Shared is 1 only where Size is above 1, so the result lies past At and cannot be mistaken
    // for "no keyword".
    return At + Size - Shared;
}

std::size_t TLineReader::ReadName(std::size_t At, bool StatementStart)
{
    const std::size_t Start = At;
    // A name runs into a keyword after it where a capital and a small
    // letter begin one: names are listed in capitals, keywords capitalised.
    for (++At; At < Line.size() && IsNameByte(static_cast<unsigned char>(Line[At])); ++At) {
        std::size_t Size = 0;
        // Tests for the last byte first, as the small letter looked for stands one further on.
        if (!IsUpper(Line[At]) || At + 1 == Line.size() || !IsLower(Line[At + 1]))
            continue;
        // KeywordAt matches in any case, so the spelling is compared again: "APrint" splits into
        // the name A and a keyword, while "Aprint" stays one name. Only Size bytes are compared,
        // as a trimmed line may lack the keyword's last blank.
        if (const TKeywordText* Keyword = KeywordAt(At, Size); Keyword != nullptr && Line.compare(At, Size, Keyword->Text, 0, Size) == 0)
            break;
    }
    TPiece Piece(PieceName, VariableCode, Start, Line.substr(Start, At - Start));
    if (Piece.Text.size() > MostNameBytes)
        Fail(Start, "a name longer than its length byte holds (254 bytes)");
    // The '#' or '$' is taken from the line but left out of the name's text; the flag alone
    // records it.
    if (At < Line.size() && (Line[At] == '#' || Line[At] == '$'))
        Piece.Flags = Line[At++] == '#' ? FloatNameFlag : StringNameFlag;
    else if (StatementStart && Pieces.empty() && At < Line.size() && Line[At] == ':') {
        // Only a line's first piece can be a label, and the colon must touch it: "A:" is one, "A
        // :" is not. One blank behind the colon goes with it.
        Piece.Kind = PieceLabel;
        Piece.Code = LabelCode;
        At += At + 1 < Line.size() && Line[At + 1] == ' ' ? 2 : 1;
    }
    Names = Names || Piece.Kind == PieceName;
    Pieces.push_back(Piece);
    return At;
}

// Expects ConstantAt to have said yes, so '$' and '%' have at least one digit behind them and the
// conversion below is not given an empty run.
std::size_t TLineReader::ReadNumber(std::size_t At)
{
    const std::size_t Start = At;
    TPiece Piece(PieceConstant, DecimalCode, Start);
    const auto Digits = [this](std::size_t From, bool (*Is)(char)) {
        while (From < Line.size() && Is(Line[From]))
            ++From;
        return From;
    };
    // from_chars itself refuses what 64 bits cannot hold, and Most sets the narrower limit of the
    // form being read.
    const auto Value = [this, Start](std::size_t From, std::size_t To, int Base, uint64_t Most) {
        uint64_t Number = 0;
        const auto [End, Error] = std::from_chars(Line.data() + From, Line.data() + To, Number, Base);
        if (Error != std::errc() || End != Line.data() + To || Number > Most)
            Fail(Start, "a constant larger than 32 bits hold");
        return static_cast<uint32_t>(Number);
    };
    if (Line[At] == '$') {
        At = Digits(At + 1, IsHexDigit);
        Piece.Code = HexadecimalCode;
        Piece.Value = Value(Start + 1, At, 16, UINT32_MAX);
    } else if (Line[At] == '%') {
        At = Digits(At + 1, [](char C) { return C == '0' || C == '1'; });
        // Without this "%102" would be read as the constant %10 with a 2 behind it.
        if (At < Line.size() && IsDigit(Line[At]))
            Fail(At, "a binary constant with a digit other than 0 and 1");
        Piece.Code = BinaryCode;
        Piece.Value = Value(Start + 1, At, 2, UINT32_MAX);
    } else if (Line[At] == '<') {
        // The listing's own form of a binary constant: its value in decimal.
        At += 3;
        const bool Negative = At < Line.size() && Line[At] == '-';
        const std::size_t From = At + (Negative ? 1 : 0);
        At = Digits(From, IsDigit);
        if (At == From)
            Fail(Start, "a binary constant without its value");
        Piece.Code = BinaryCode;
        // The negative side reaches one further: -2147483648 is allowed, while 2147483648 would
        // come out as a negative number in 32 bits.
        const uint32_t Magnitude = Value(From, At, 10, Negative ? uint64_t{1} << 31 : INT32_MAX);
        // Unsigned subtraction wraps to the two's complement: -1 becomes 0xFFFFFFFF.
        Piece.Value = Negative ? 0 - Magnitude : Magnitude;
    } else {
        At = Digits(At, IsDigit);
        const std::size_t Whole = At;
        if (At + 1 < Line.size() && Line[At] == '.' && IsDigit(Line[At + 1]))
            At = Digits(At + 1, IsDigit);
        // An exponent, not a keyword glued to the number ("1Else").
        const auto ExponentAt = [this](std::size_t E) {
            return E < Line.size() && (Line[E] == 'E' || Line[E] == 'e')
                && ((E + 1 < Line.size() && IsDigit(Line[E + 1]))
                    || (E + 2 < Line.size() && (Line[E + 1] == '-' || Line[E + 1] == '+') && IsDigit(Line[E + 2])));
        };
        if (ExponentAt(At)) {
            // Skips the E and the byte behind it, a sign or the first digit: in "1E-5" the run
            // starts at the 5, and in "1E5" the 5 is already taken.
            At = Digits(At + 2, IsDigit);
            if (At + 1 < Line.size() && Line[At] == '.' && IsDigit(Line[At + 1]))
                At = Digits(At + 1, IsDigit);
        }
        // Neither a fraction nor an exponent was found, so this is a whole number.
        if (At == Whole) {
            // Nothing has been added to Pieces yet, so the same digits can be read again as a
            // name, which then takes the colon.
            if (Pieces.empty() && At < Line.size() && Line[At] == ':')
                return ReadName(Start, true); // a numeric label
            Piece.Value = Value(Start, At, 10, INT32_MAX);
        } else {
            const auto Bytes = FloatBytes(Line.substr(Start, At - Start));
            if (!Bytes)
                Fail(Start, "a float constant larger than four bytes hold");
            Piece.Code = FloatCode;
            // The first byte goes highest, so that the two words WriteRecord writes put the four
            // bytes back in their order.
            Piece.Value = uint32_t{(*Bytes)[0]} << 24 | uint32_t{(*Bytes)[1]} << 16 | uint32_t{(*Bytes)[2]} << 8 | (*Bytes)[3];
        }
    }
    Pieces.push_back(Piece);
    return At;
}

std::size_t TLineReader::ReadMarker(std::size_t At)
{
    const std::string_view Rest = Line.substr(At);
    if (Rest.compare(0, 11, "<Unreadable") == 0)
        Fail(At, "an <Unreadable ...> marker: the listing does not hold what the program held there");
    for (const auto& [Marker, Digits, Extended] : {std::make_tuple(UnknownTokenMarker, std::size_t{4}, false),
                                                    std::make_tuple(UnknownExtendedMarker, std::size_t{6}, true)}) {
        if (Rest.compare(0, Marker.size(), Marker) != 0)
            continue;
        const std::size_t From = Marker.size();
        // The size is tested first, as the closing '>' is read right behind the digits. Only
        // capital hex digits are accepted.
        const bool Formed = Rest.size() > From + Digits && Rest[From + Digits] == '>'
            && std::all_of(Rest.begin() + From, Rest.begin() + From + Digits, [](char C) { return IsDigit(C) || (C >= 'A' && C <= 'F'); });
        if (!Formed)
            break;
        uint32_t Key = 0;
        std::from_chars(Rest.data() + From, Rest.data() + From + Digits, Key, 16);
        // An extension's key of number 0 would be a core code.
        if (Extended && Key < 0x10000)
            break;
        // Such a piece has no Keyword: ChooseKeys leaves its code alone, and CountParameters
        // treats it as an instruction.
        TPiece& Piece = Pieces.emplace_back(PieceKeyword, static_cast<int32_t>(Key), At);
        Extensions = Extensions || Key > 0xFFFF;
        Piece.SkipBytes = Keywords.SkipBytes(Piece.Code);
        Piece.BuiltIn = Keywords.BuiltIn(Piece.Code);
        return At + From + Digits + 1;
    }
    Fail(At, "a malformed marker (<Unknown Token XXXX> or <Unknown Extended XXXXXX>)");
}

std::size_t TLineReader::ReadQuoted(std::size_t At, int32_t Code)
{
    // The first quote of the same kind closes the string. The other kind may stand inside, and
    // there is no way to write the same kind within.
    const std::size_t Close = Line.find(Line[At], At + 1);
    if (Close == std::string_view::npos)
        Fail(At, "a string without its closing quote");
    const std::string_view Text = Line.substr(At + 1, Close - At - 1);
    if (Text.size() > MostRunBytes)
        Fail(At, "a string longer than its length byte holds (255 bytes)");
    Pieces.emplace_back(PieceText, Code, At, Text);
    return Close + 1;
}

bool TLineReader::ConstantAt(std::size_t At) const
{
    const char C = Line[At];
    const char Next = At + 1 < Line.size() ? Line[At + 1] : '\0';
    return IsDigit(C) || (C == '$' && IsHexDigit(Next)) || (C == '%' && (Next == '0' || Next == '1'))
        || (C == '<' && Next == '%' && Line.compare(At, 3, "<%>") == 0);
}

// Looks at the opening word only, so a misspelt marker still reaches ReadMarker and gets its own
// message instead of being read as a "<".
bool TLineReader::MarkerAt(std::size_t At) const
{
    return Line[At] == '<' && (Line.compare(At, 8, "<Unknown") == 0 || Line.compare(At, 11, "<Unreadable") == 0);
}

bool TLineReader::BlankLedKeywordAt(std::size_t At) const
{
    std::size_t Size = 0;
    const TKeywordText* Keyword = KeywordAt(At, Size);
    return Keyword != nullptr && Size > 1 && Keyword->Text[0] == ' ' && Line.compare(At, Size, Keyword->Text, 0, Size) == 0;
}

// Tells whether ReadPieces could go on from At, without reading anything. It repeats the tests
// made there, so a new kind of piece must be added in both places.
bool TLineReader::CanBegin(std::size_t At) const
{
    // Blanks no token holds are passed by, as the reading passes them.
    std::size_t Size = 0;
    while (At < Line.size() && Line[At] == ' ' && KeywordAt(At, Size) == nullptr)
        ++At;
    // The line's end counts as a good place: a keyword that reaches it leaves nothing unread.
    if (At >= Line.size())
        return true;
    const char C = Line[At];
    return C == '"' || C == '\'' || IsNameByte(static_cast<unsigned char>(C)) || ConstantAt(At) || MarkerAt(At)
        || KeywordAt(At, Size) != nullptr;
}

// Picks, for a text that several keys share, the first key whose parameters agree with those in
// the line. When none agrees, the key ReadKeyword took stays.
void TLineReader::ChooseKeys()
{
    for (std::size_t Index = 0; Index < Pieces.size(); ++Index) {
        TPiece& Piece = Pieces[Index];
        if (Piece.Keyword != nullptr && Style == TLineStyle::OldBasic) {
            // Old programs hold a text's first code, whatever follows it.
            Piece.Code = *std::min_element(Piece.Keyword->Keys.begin(), Piece.Keyword->Keys.end());
            Extensions = Extensions || Piece.Code > 0xFFFF;
            // The inline data belongs to the key and not to the text: with the old count
            // WriteRecord would put the wrong number of zeros behind the new code.
            Piece.SkipBytes = Keywords.SkipBytes(Piece.Code);
            Piece.BuiltIn = Keywords.BuiltIn(Piece.Code);
            continue;
        }
        if (Piece.Keyword == nullptr || Piece.Keyword->Takes.empty())
            continue;
        const TKeywordText& Keyword = *Piece.Keyword;
        // What stands behind the keyword, as an instruction's parameters and
        // as a function's, each read once for all its keys.
        TListed Listed[2];
        for (std::size_t Key = 0; Key < Keyword.Keys.size(); ++Key) {
            std::string_view Takes = Keyword.Takes[Key];
            for (const auto& Unspelt : UnspeltTakes)
                if (Unspelt.Key == Keyword.Keys[Key] && Takes == "I")
                    Takes = Unspelt.Takes;
            if (Takes.empty())
                continue;
            // Slot 0 is for keys that take parameters as an instruction, slot 1 for the others,
            // read as a function's.
            TListed& Behind = Listed[Takes[0] != 'I'];
            if (!Behind.Read) {
                Behind.Some = ListedParameters(Index, Takes[0] != 'I', Behind.Separators);
                Behind.Read = true;
            }
            if (!TakesAsListed(Takes, Behind))
                continue;
            Piece.Code = Keyword.Keys[Key];
            Extensions = Extensions || Piece.Code > 0xFFFF;
            Piece.SkipBytes = Keywords.SkipBytes(Piece.Code);
            Piece.BuiltIn = Keywords.BuiltIn(Piece.Code);
            break;
        }
    }
}

// Takes starts with a letter for the kind, then has the parameters with their separators. "Add
// A,1" lists "," and agrees with "I0,0"; "Add A,1,0 To 9" lists ",,t", which fails there at the
// end and agrees with "I0,0,0t0".
bool TLineReader::TakesAsListed(std::string_view Takes, const TListed& Listed)
{
    // What a library says: any parameter at all, and the separators between them.
    const bool TakesSome = Takes.size() > 1;
    if (Listed.Some != TakesSome)
        return false;
    std::size_t At = 0;
    for (const char C : Takes.substr(1))
        if ((C == ',' || C == 't') && (At == Listed.Separators.size() || Listed.Separators[At++] != C))
            return false;
    // Separators left over mean the line has more parameters than this key takes.
    return At == Listed.Separators.size();
}

// Returns whether any parameter stands there and appends the separators between them to Listed,
// which the caller passes in empty.
bool TLineReader::ListedParameters(std::size_t Index, bool Function, std::string& Listed) const
{
    // An instruction's stand up to the statement's end, a function's inside
    // the brackets right behind it.
    std::size_t At = Index + 1;
    if (Function) {
        if (At == Pieces.size() || Pieces[At].Kind != PieceKeyword || Pieces[At].Code != OpenRoundCode)
            return false;
        ++At;
    }
    bool Some = false;
    int Depth = 0;
    for (; At < Pieces.size(); ++At) {
        const TPiece& Piece = Pieces[At];
        // Names, constants and texts get -1, so that their codes are not compared with those of
        // brackets and separators.
        const int32_t Code = Piece.Kind == PieceKeyword ? Piece.Code : -1;
        if (Piece.Kind == PieceText && (Piece.Code == RemCode || Piece.Code == ApostropheCode))
            break;
        // Tested before the depth changes, so a function's own closing bracket ends the run: "()"
        // has no parameters.
        if (Depth == 0 && (Function ? Code == CloseRoundCode : StartsStatement(Code)))
            break;
        if (Code == OpenRoundCode || Code == OpenBracketCode)
            ++Depth;
        else if (Code == CloseRoundCode || Code == CloseBracketCode)
            --Depth;
        // Separators inside brackets belong to what stands in there: "1,(2,3) To 4" gives ",t".
        if (Depth == 0 && (Code == CommaCode || Code == ToCode))
            Listed += Code == CommaCode ? ',' : 't';
        Some = true;
    }
    return Some;
}

void TLineReader::CountParameters()
{
    for (std::size_t Index = 0; Index < Pieces.size(); ++Index) {
        TPiece& Piece = Pieces[Index];
        if (Piece.Kind != PieceKeyword || Piece.Code <= 0xFFFF || Style == TLineStyle::OldBasic)
            continue;
        if (Style == TLineStyle::Professional) {
            // This style stores the same byte for every extension keyword, whatever parameters
            // follow.
            Piece.Value = 0xFF;
            continue;
        }
        // An instruction's text ends with its blank, a function's does not.
        const bool Function = Piece.Keyword != nullptr && !Piece.Keyword->Text.empty() && Piece.Keyword->Text.back() != ' ';
        std::string Listed;
        // One parameter more than separators: "A,B To C" lists ",t" and counts 3. With nothing
        // behind the keyword the count is 0.
        Piece.Value = ListedParameters(Index, Function, Listed) ? static_cast<uint32_t>(Listed.size() + 1) : 0;
    }
}

void TLineReader::SetNameKinds()
{
    enum { NoList, Labels, Procedures } List = NoList;
    for (std::size_t Index = 0; Index < Pieces.size(); ++Index) {
        TPiece& Piece = Pieces[Index];
        if (Piece.Kind == PieceKeyword) {
            // A comma carries the list on and any other keyword ends it: in "Goto L1,L2" both
            // names are labels.
            List = IsLabelList(Piece.Code) ? Labels : Piece.Code == ProcCode ? Procedures : Piece.Code == CommaCode ? List : NoList;
            continue;
        }
        if (Piece.Kind != PieceName) {
            List = NoList;
            continue;
        }
        const int32_t Before = Index > 0 && Pieces[Index - 1].Kind == PieceKeyword ? Pieces[Index - 1].Code : -1;
        const bool Last = Index + 1 == Pieces.size();
        const int32_t After = !Last && Pieces[Index + 1].Kind == PieceKeyword ? Pieces[Index + 1].Code : -1;
        // Must come before the test for a call: in "Procedure P[A]" the bracket behind P would
        // otherwise make it one.
        if (Before == ProcedureCode) {
            Piece.Flags |= ProcedureNameFlag;
        } else if (Before == DefFnCode || Before == FnCode) {
            Piece.Flags |= FunctionNameFlag;
        } else if (List == Labels && Piece.Flags == 0) {
            // A name with '#' or '$' has a flag set and so is not taken for a label.
            Piece.Code = LabelReferenceCode;
        } else if (List == Procedures || After == OpenBracketCode
                   || (Piece.StatementStart && (Last || After == SeparatorCode || After == ElseCode))) {
            // A name that makes up a whole statement, or has a bracket behind it, is a call; in
            // "A=1" the keyword behind A keeps it a variable.
            Piece.Code = ProcedureCallCode;
            Piece.Flags |= ProcedureNameFlag;
        }
    }
}

void TLineReader::WriteRecord(std::size_t Indent, std::string& Source) const
{
    // Room for a whole record and the one piece that may overflow it.
    char Record[MostRecordBytes + 2 * (4 + MostRunBytes + 1)];
    TRecordOut Out{Record};
    Out.Byte(0); // the length, once known
    Out.Byte(static_cast<uint32_t>(Indent + 1));
    for (const TPiece& Piece : Pieces) {
        switch (Piece.Kind) {
        case PieceKeyword:
            if (Piece.Code > 0xFFFF) {
                Out.Word(ExtensionCode);
                // Key 0x30012 with two parameters is written as the extension code, then 03, 02
                // and 00 12: number, count and offset.
                Out.Byte(static_cast<uint32_t>(Piece.Code) >> 16);
                Out.Byte(std::min<uint32_t>(Piece.Value, 0xFF));
                Out.Word(static_cast<uint32_t>(Piece.Code) & 0xFFFF);
            } else {
                Out.Word(static_cast<uint32_t>(Piece.Code));
            }
            Out.Zeros(Piece.Code == ProcedureCode ? ProcedureDataBytes : Piece.SkipBytes);
            break;
        case PieceName:
        case PieceLabel:
            // ABC is written as its code, a zero word, the length 4, the flags, then "abc" and a
            // zero byte.
            Out.Word(static_cast<uint32_t>(Piece.Code));
            Out.Word(0); // where the name lies, filled in when tested
            // A name's length is stored padded, a string's as it is.
            Out.Byte(static_cast<uint32_t>((Piece.Text.size() + 1) & ~std::size_t{1}));
            Out.Byte(Piece.Flags);
            // Names are stored in small letters: the line's folded copy has them so.
            Out.Text(Indexed.Folded().substr(static_cast<std::size_t>(Piece.Text.data() - Line.data()), Piece.Text.size()));
            break;
        case PieceConstant:
            Out.Word(static_cast<uint32_t>(Piece.Code));
            Out.Word(Piece.Value >> 16);
            Out.Word(Piece.Value);
            break;
        case PieceText:
            Out.Word(static_cast<uint32_t>(Piece.Code));
            Out.Byte(0);
            Out.Byte(static_cast<uint32_t>(Piece.Text.size()));
            Out.Text(Piece.Text);
            break;
        }
        // Checked once the piece is written, which the buffer's slack allows. The 2 keeps room for
        // the end code, so at most 508 bytes may stand before it.
        if (static_cast<std::size_t>(Out.At - Record) + 2 > MostRecordBytes)
            Fail(Piece.Column - 1, "a line longer than a line record holds (255 words)");
    }
    Out.Word(0);
    // Counted in words: the largest record, 510 bytes, gives 255, and an empty line's 4 bytes give
    // 2.
    Record[0] = static_cast<char>((Out.At - Record) / 2);
    Source.append(Record, static_cast<std::size_t>(Out.At - Record));
}

// At counts from 0 and the reported column from 1. It throws, so the callers need no way out
// behind it.
void TLineReader::Fail(std::size_t At, const std::string& What) const
{
    throw TListingError(Number, At + 1, What);
}
