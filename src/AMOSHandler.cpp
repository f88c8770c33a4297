#include "AMOSHandler.h"

#include "FileUtils.h"
#include "KeywordTables.h"
#include "LineCursors.h"
#include "ListingSinks.h"
#include "NumberText.h"
#include "Platform.h"

#include <algorithm>
#include <cstring>

namespace {

// What the line decoder does with a core code.
enum TCodeKind : uint8_t {
    KindUnlisted, // no dictionary text: the token table's name, or unknown
    KindKeyword,  // the dictionary's text and inline data
    KindLongKeyword, // the same, for a text longer than ShortCopy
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
    KindCount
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

char UpperAscii(char C)
{
    return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

} // namespace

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
    std::size_t Room = ShortCopy;
    std::size_t LongestText = 0;
    for (const TAMOSToken& Token : Tokens) {
        Room += Token.Text.size();
        LongestText = std::max(LongestText, Token.Text.size());
    }
    LineRoom = ::LineRoom(LongestText);
    KeywordTexts.clear();
    KeywordTexts.reserve(Room);
    CodeTable.assign(CoreCodeCount, TCodeEntry{});
    for (std::size_t Index = 0; Index < Tokens.size(); ++Index) {
        const TAMOSToken& Token = Tokens[Index];
        const bool FirstForCoreCode = Token.ID >= 0 && Token.ID < CoreCodeCount
            && CoreIndex[static_cast<std::size_t>(Token.ID)] == static_cast<int32_t>(Index + 1);
        if (!FirstForCoreCode)
            continue;
        // An empty text lists nothing: the code is treated as unlisted, but
        // a comment keyword still has its (empty) text.
        const TCodeKind Kind = Token.Text.empty() ? KindUnlisted : Token.Text.size() <= ShortCopy ? KindKeyword : KindLongKeyword;
        CodeTable[static_cast<std::size_t>(Token.ID)]
            = TCodeEntry{KeywordTexts.data() + KeywordTexts.size(), static_cast<uint32_t>(Token.Text.size()), Kind, Token.Increment, Token.SkipBytes};
        KeywordTexts += Token.Text;
    }
    KeywordTexts.append(ShortCopy, '\0');
    // The decoder's own codes keep the dictionary's text, which only comments use.
    for (const auto& Entry : DecoderCodes) {
        TCodeEntry& Code = CodeTable[static_cast<std::size_t>(Entry.Code)];
        Code = TCodeEntry{Code.Text, Code.Size, Entry.Kind, 0, 0};
    }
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

std::vector<std::string> TAMOSHandler::Detokenize()
{
    TLineList Listing;
    Detokenize(Listing);
    return std::move(Listing.Lines);
}

template <class TSink>
void TAMOSHandler::Detokenize(TSink& Listing)
{
    Done = false;
    Lines.Clear();
    TLineNumber Number;
    PrepareLines();
    do {
        char* const Line = Lines.Tail();
        const std::string_view Text = DecodeLineAt(Line, LineNumbers ? Number.Write(Line) : Line);
        Listing.Add(Text);
        if (Verbose)
            Out << Text << '\n';
        Lines.Keep(Line + Text.size());
        if (Lines.Full()) {
            Listing.AddBytes(Lines.View());
            Lines.Clear();
        }
        if (LineNumbers)
            Number.Next();
    } while (!Done);
    Listing.AddBytes(Lines.View());
    Lines.Clear();
}

void TAMOSHandler::PrepareLines()
{
    // Built once the dictionary is complete, at the first line decoded after a registration.
    if (CodeTable.empty())
        BuildCodeTable();
    Lines.Reserve(LineFrontRoom + LineRoom + 2);
    LastInside = TInsideCursor::LastCovered(Data);
    // The end of the source, or of the data when the stored length overstates it.
    EndFrom = std::min<int64_t>({static_cast<int64_t>(SourceSize) + 16, static_cast<int64_t>(Data.size()) + 1, MaxPosition});
}

std::string_view TAMOSHandler::DecodeLine()
{
    Lines.Clear();
    PrepareLines();
    char* const Line = Lines.Tail();
    return DecodeLineAt(Line, Line);
}

// ---------------------------------------------------------------- line decoder

// One line's decoding, over the cursor that reads its bytes. Each kind of
// token has a rule of its own, which appends the token's text and hands the
// next token to its rule: the jump to a rule is made from the end of each
// rule, where it is foreseen better than from one place for all. The state
// of the line travels in the rules' arguments, so that it stays in registers:
// the bytes written through Out touch nothing else.
template <class TCursor>
class TLineDecoder {
public:
    // Decodes the line at In into Out: the indentation, the tokens up to the
    // line's stated length or its end, then the trimmed and, with Reformat,
    // tidied text. Gives the end of the text; In is left where the line ends.
    static char* Decode(TAMOSHandler& Handler, TCursor& In, char* Out);

private:
    using TCodeEntry = TAMOSHandler::TCodeEntry;
    // What the rules of one line share.
    struct TLine {
        TAMOSHandler& Handler;
        const TCodeEntry* Table;
        int32_t StartPos;
        std::string_view Separator;
        // The line's text so far begins here.
        const char* Text;
        // Where the cursor stands once the line has ended.
        TCursor End;
    };
    // A token's rule: the code has been read, Left words of the line are
    // left. Gives the end of the line's text. A rule returns only what its
    // last call gives, which the compiler makes a jump.
    using TRule = char* (*)(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);

    // The next token, while the line has words left.
    static char* Next(TLine& Line, TCursor In, char* Out, int32_t Left)
    {
        if (Left <= 0)
            return Stop(Line, In, Out);
        const int32_t Code = In.WordBE();
        return Rules[Line.Table[Code].Kind](Line, In, Out, Left - 1, Code);
    }
    static char* Stop(TLine& Line, TCursor In, char* Out)
    {
        Line.End = In;
        return Out;
    }

    static char* Keyword(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* LongKeyword(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Unlisted(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* EndOfLine(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Name(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Label(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Binary(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* DoubleQuoted(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* SingleQuoted(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Hexadecimal(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Decimal(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Float(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Extension(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Procedure(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);
    static char* Comment(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code);

    // The rule for each kind, in the order of TCodeKind.
    static constexpr TRule Rules[KindCount] = {Unlisted,     Keyword,      LongKeyword, EndOfLine, Name,      Label,     Binary,
                                               DoubleQuoted, SingleQuoted, Hexadecimal, Decimal,   Float,     Extension, Procedure,
                                               Comment};

    // The name or string at the cursor, which moves past it; its words are taken from Left.
    static std::string_view ReadName(TCursor& In, int32_t& Left, bool WithFlags, int32_t& Flags);
    static char* Quoted(TCursor& In, char* Out, int32_t& Left, char Quote);
    // Trims the text that runs from Line.Text to End and, with Reformat,
    // tidies it to Place; gives its end.
    static char* FinishLine(const TLine& Line, char* End, char* Place);
};

template <class TCursor>
char* TLineDecoder<TCursor>::Decode(TAMOSHandler& Handler, TCursor& In, char* Out)
{
    const int32_t StartPos = Handler.ReadPos;
    const int32_t Length = In.Byte();
    const int32_t Indentation = In.Byte();
    if (Indentation >= 2)
        Out = AppendBlanks(Out, static_cast<std::size_t>(Indentation - 1));
    char* const Text = Handler.Reformat ? Handler.Lines.Draft() : Out;
    TLine Line{Handler, Handler.CodeTable.data(), StartPos, std::string_view("\r", Handler.Reformat ? 1 : 0), Text, In};
    // The header is the first word.
    char* const End = Next(Line, In, Text, Length - 1);
    In = Line.End;
    return FinishLine(Line, End, Out);
}

template <class TCursor>
char* TLineDecoder<TCursor>::FinishLine(const TLine& Line, char* End, char* Place)
{
    while (End > Line.Text && IsBlankCode(End[-1]))
        --End;
    if (Line.Text == Place)
        return End;
    std::memset(End, 0, TidyBlock);
    return Place + TidyText(Line.Text, static_cast<std::size_t>(End - Line.Text), Place);
}

// Keywords, the most common tokens: the dictionary's text, the inline data
// skipped. A short text is copied as one block, without a call, so that the
// rule keeps nothing across one.
template <class TCursor>
char* TLineDecoder<TCursor>::Keyword(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code)
{
    const TCodeEntry& Entry = Line.Table[Code];
    std::memcpy(Out, Entry.Text, ShortCopy);
    In.Skip(Entry.SkipBytes);
    return Next(Line, In, Out + Entry.Size, Left - Entry.Increment);
}

template <class TCursor>
char* TLineDecoder<TCursor>::LongKeyword(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code)
{
    const TCodeEntry& Entry = Line.Table[Code];
    Out = Append(Out, Entry.Text, Entry.Size);
    In.Skip(Entry.SkipBytes);
    return Next(Line, In, Out, Left - Entry.Increment);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Unlisted(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code)
{
    Out = Line.Handler.DecodeUnlistedKeyword(Code, Line.StartPos, Line.Text, Out);
    return Next(Line, In, Out, Left);
}

template <class TCursor>
char* TLineDecoder<TCursor>::EndOfLine(TLine& Line, TCursor In, char* Out, int32_t, int32_t)
{
    return Stop(Line, In, Out);
}

// Inline: names and strings are the most common tokens after keywords.
template <class TCursor>
inline std::string_view TLineDecoder<TCursor>::ReadName(TCursor& In, int32_t& Left, bool WithFlags, int32_t& Flags)
{
    int32_t Length = In.Byte();
    Length += Length & 1;
    if (WithFlags) {
        Flags = In.Byte();
        Left -= Length / 2 + 2;
    } else {
        Left -= Length / 2 + 1;
    }
    return In.ZeroEndedRun(Length);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Name(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    In.Skip(2);
    int32_t Flags = 0;
    const std::string_view Name = ReadName(In, Left, true, Flags);
    Out = AppendUpperPadded(Out, Name.data(), Name.size());
    // "#" for a float, else "$" for a string, else nothing: written whatever
    // it is, kept only when it is one of them.
    const char Suffix = "\0#$#"[Flags & 3];
    *Out = Suffix;
    Out += Suffix != '\0';
    return Next(Line, In, Out, Left);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Label(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    In.Skip(2);
    Out = AppendSeparator(Out, Line.Separator);
    int32_t Flags = 0;
    const std::string_view Name = ReadName(In, Left, true, Flags);
    Out = AppendUpperPadded(Out, Name.data(), Name.size());
    Out = Append(Out, ": ", 2);
    return Next(Line, In, Out, Left);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Binary(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    Out = Append(Out, "<%>", 3);
    Out += WriteDecimal(Out, In.LongBE());
    return Next(Line, In, Out, Left - 2);
}

template <class TCursor>
inline char* TLineDecoder<TCursor>::Quoted(TCursor& In, char* Out, int32_t& Left, char Quote)
{
    In.Skip(1);
    int32_t Flags = 0;
    Out = Append(Out, Quote);
    const std::string_view Text = ReadName(In, Left, false, Flags);
    Out = AppendPadded(Out, Text.data(), Text.size());
    return Append(Out, Quote);
}

template <class TCursor>
char* TLineDecoder<TCursor>::DoubleQuoted(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    Out = Quoted(In, Out, Left, '"');
    return Next(Line, In, Out, Left);
}

template <class TCursor>
char* TLineDecoder<TCursor>::SingleQuoted(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    Out = Quoted(In, Out, Left, '\'');
    return Next(Line, In, Out, Left);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Hexadecimal(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    char Digits[8];
    Out = Append(Out, '$');
    Out = Append(Out, HexDigits(Digits, static_cast<uint32_t>(In.LongBE()), 4));
    return Next(Line, In, Out, Left - 2);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Decimal(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    Out += WriteDecimal(Out, In.LongBE());
    return Next(Line, In, Out, Left - 2);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Float(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    uint8_t Bytes[4];
    for (uint8_t& Byte : Bytes)
        Byte = static_cast<uint8_t>(In.Byte());
    Out += WriteFloat(Out, Bytes);
    return Next(Line, In, Out, Left - 2);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Extension(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    TAMOSHandler& Handler = Line.Handler;
    const int32_t Number = In.Byte();
    In.Skip(1);
    const int32_t Key = Number * 65536 + In.WordBE();
    if (Key == CompiledCodeKey) {
        // The line ends here, and the listing with it.
        Handler.Out << "<Compiled code>\n";
        Handler.Done = true;
        return Stop(Line, In, Out);
    }
    const TAMOSToken* Token = Handler.FindToken(Key);
    if (Token != nullptr && !Token->Text.empty()) {
        Out = Append(Out, Token->Text);
        In.Skip(Token->SkipBytes);
        return Next(Line, In, Out, Left - Token->Increment);
    }
    char Digits[8];
    Out = Append(Out, "<Unknown Extended ", 18);
    Out = Append(Out, HexDigits(Digits, static_cast<uint32_t>(Key), 6));
    Out = Append(Out, '>');
    Handler.ReportUnknown(Line.StartPos, std::string_view(Line.Text, static_cast<std::size_t>(Out - Line.Text)));
    return Next(Line, In, Out, Left);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Procedure(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t)
{
    // A 32-bit value, a 16-bit value and two bytes, none of them listed.
    In.Skip(8);
    Out = AppendSeparator(Out, Line.Separator);
    Out = Append(Out, "Procedure ", 10);
    return Next(Line, In, Out, Left - 4);
}

template <class TCursor>
char* TLineDecoder<TCursor>::Comment(TLine& Line, TCursor In, char* Out, int32_t Left, int32_t Code)
{
    const TCodeEntry& Entry = Line.Table[Code];
    if (Entry.Text != nullptr)
        Out = AppendPadded(Out, Entry.Text, Entry.Size);
    else
        Out = Append(Out, Line.Handler.GetTableTokenName(Code));
    In.Skip(1);
    int32_t Flags = 0;
    const std::string_view Text = Trimmed(ReadName(In, Left, false, Flags));
    Out = AppendPadded(Out, Text.data(), Text.size());
    return Next(Line, In, Out, Left);
}

std::string_view TAMOSHandler::DecodeLineAt(char* const Line, char* const Text)
{
    const char* End;
    if (ReadPos >= 1 && ReadPos <= LastInside) {
        const unsigned char* const Base = reinterpret_cast<const unsigned char*>(Data.data()) - 1; // Base[Pos] is the byte at Pos
        TInsideCursor In{Base + ReadPos};
        End = TLineDecoder<TInsideCursor>::Decode(*this, In, Text);
        ReadPos = static_cast<int32_t>(In.At - Base);
    } else {
        TEdgeReading Reading{Data, ReadPos, {}};
        TEdgeCursor In{&Reading};
        End = TLineDecoder<TEdgeCursor>::Decode(*this, In, Text);
        ReadPos = Reading.Pos;
    }
    if (ReadPos >= EndFrom)
        Done = true;
    return std::string_view(Line, static_cast<std::size_t>(End - Line));
}

char* TAMOSHandler::DecodeUnlistedKeyword(int32_t Code, int32_t StartPos, const char* Text, char* Out)
{
    const std::string Name = GetTableTokenName(Code);
    if (!Name.empty()) {
        // Table names carry no spacing of their own; keep words apart.
        if (Name.back() == ' ')
            Out = Append(Out, ' ');
        Out = Append(Out, Name);
        if (Name.back() != ' ')
            Out = Append(Out, ' ');
        return Out;
    }
    char Digits[8];
    Out = Append(Out, "<Unknown Token ", 15);
    Out = Append(Out, HexDigits(Digits, static_cast<uint32_t>(Code), 4));
    Out = Append(Out, '>');
    ReportUnknown(StartPos, std::string_view(Text, static_cast<std::size_t>(Out - Text)));
    return Out;
}

void TAMOSHandler::ReportUnknown(int32_t StartPos, std::string_view Text)
{
    if (!BreakOnError)
        return;
    Out << Text << '\n' << "Error at file position $" << Hex(static_cast<uint32_t>(StartPos), 8) << '\n';
    Done = true;
}
