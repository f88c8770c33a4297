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
        if (!FirstForCoreCode || Token.Text.empty())
            continue;
        CodeTable[static_cast<std::size_t>(Token.ID)]
            = TCodeEntry{KeywordTexts.data() + KeywordTexts.size(), static_cast<uint32_t>(Token.Text.size()), KindKeyword, Token.Increment, Token.SkipBytes};
        KeywordTexts += Token.Text;
    }
    KeywordTexts.append(ShortCopy, '\0');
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
}

std::string_view TAMOSHandler::DecodeLine()
{
    Lines.Clear();
    PrepareLines();
    char* const Line = Lines.Tail();
    return DecodeLineAt(Line, Line);
}

// ---------------------------------------------------------------- line decoder

// One line's decoding, over the cursor that reads its bytes. Its state is
// local to one call, the place in the text included, so that the compiler
// keeps it in registers: the bytes written through it touch nothing else.
template <class TCursor>
class TLineDecoder {
public:
    // Decodes the line at the handler's ReadPos into Out and moves ReadPos
    // past the line; gives the end of the finished text.
    static char* Decode(TAMOSHandler& Handler, const TCursor& In, char* Out)
    {
        TLineDecoder Decoder(Handler, In, Out);
        Decoder.DecodeTokens();
        Handler.ReadPos = Decoder.In.Pos;
        return Decoder.FinishLine();
    }

private:
    using TCodeEntry = TAMOSHandler::TCodeEntry;

    TLineDecoder(TAMOSHandler& Handler, const TCursor& In, char* Out)
        : Handler(Handler), Table(Handler.CodeTable.data()), In(In), StartPos(In.Pos),
          Separator("\r", Handler.Reformat ? 1 : 0), Out(Out)
    {
    }
    // The indentation, then the tokens of the line up to its stated length or its end.
    void DecodeTokens();
    // Trims the text and, with Reformat, tidies it into its place; gives its end.
    char* FinishLine();
    // The name or string at the cursor.
    std::string_view ReadName(bool WithFlags, int32_t& Flags);
    void DecodeName(bool IsLabel);
    void DecodeQuoted(char Quote);
    void DecodeComment(int32_t Code);
    void DecodeFloatConstant();
    // False when the line must end at once (compiled code).
    bool DecodeExtension();
    // Moves past a keyword's inline data, which is not listed.
    void SkipInlineData(uint8_t Increment, uint8_t SkipBytes);
    std::string_view TextSoFar() const { return std::string_view(Text, static_cast<std::size_t>(Out - Text)); }

    TAMOSHandler& Handler;
    const TCodeEntry* const Table;
    TCursor In;
    const int32_t StartPos;
    int32_t WordCount = 1;
    const std::string_view Separator;
    // The line's text goes at Place, after its indentation. It is written
    // from Text, which is Place or, with Reformat, the draft it is tidied
    // from; Out is where the next byte goes.
    char* Place = nullptr;
    char* Text = nullptr;
    char* Out;
};

// Inline: names and strings are the most common tokens after keywords.
template <class TCursor>
inline std::string_view TLineDecoder<TCursor>::ReadName(bool WithFlags, int32_t& Flags)
{
    int32_t Length = In.Byte();
    Length += Length & 1;
    if (WithFlags) {
        Flags = In.Byte();
        WordCount += Length / 2 + 2;
    } else {
        WordCount += Length / 2 + 1;
    }
    return In.ZeroEndedRun(Length);
}

template <class TCursor>
inline void TLineDecoder<TCursor>::DecodeName(bool IsLabel)
{
    In.Skip(2);
    if (IsLabel)
        Out = AppendSeparator(Out, Separator);
    int32_t Flags = 0;
    const std::string_view Name = ReadName(true, Flags);
    Out = AppendUpperPadded(Out, Name.data(), Name.size());
    if (IsLabel) {
        Out = Append(Out, ": ", 2);
    } else {
        // "#" for a float, else "$" for a string, else nothing: written
        // whatever it is, kept only when it is one of them.
        const char Suffix = "\0#$#"[Flags & 3];
        *Out = Suffix;
        Out += Suffix != '\0';
    }
}

template <class TCursor>
inline void TLineDecoder<TCursor>::DecodeQuoted(char Quote)
{
    In.Skip(1);
    int32_t Flags = 0;
    Out = Append(Out, Quote);
    const std::string_view Quoted = ReadName(false, Flags);
    Out = AppendPadded(Out, Quoted.data(), Quoted.size());
    Out = Append(Out, Quote);
}

template <class TCursor>
inline void TLineDecoder<TCursor>::DecodeTokens()
{
    const int32_t Length = In.Byte();
    const int32_t Indentation = In.Byte();
    if (Indentation >= 2)
        Out = AppendBlanks(Out, static_cast<std::size_t>(Indentation - 1));
    Place = Out;
    if (Handler.Reformat)
        Out = Handler.Lines.Draft();
    Text = Out;
    bool Decoding = true;
    while (Decoding && WordCount < Length) {
        const int32_t Code = In.WordBE();
        ++WordCount;
        const TCodeEntry& Entry = Table[Code];
        // Keywords, the most common tokens, on a path of their own.
        if (Entry.Kind == KindKeyword) {
            Out = AppendPadded(Out, Entry.Text, Entry.Size);
            SkipInlineData(Entry.Increment, Entry.SkipBytes);
            continue;
        }
        switch (Entry.Kind) {
        case KindKeyword: // taken above
            break;
        case KindUnlisted:
            Out = Handler.DecodeUnlistedKeyword(Code, StartPos, Text, Out);
            break;
        case KindEndOfLine:
            Decoding = false;
            break;
        case KindName:
            DecodeName(false);
            break;
        case KindLabel:
            DecodeName(true);
            break;
        case KindBinary:
            Out = Append(Out, "<%>", 3);
            Out += WriteDecimal(Out, In.LongBE());
            WordCount += 2;
            break;
        case KindDoubleQuoted:
            DecodeQuoted('"');
            break;
        case KindSingleQuoted:
            DecodeQuoted('\'');
            break;
        case KindHexadecimal: {
            char HexBuffer[8];
            Out = Append(Out, '$');
            Out = Append(Out, HexDigits(HexBuffer, static_cast<uint32_t>(In.LongBE()), 4));
            WordCount += 2;
            break;
        }
        case KindDecimal:
            Out += WriteDecimal(Out, In.LongBE());
            WordCount += 2;
            break;
        case KindFloat:
            DecodeFloatConstant();
            break;
        case KindExtension:
            Decoding = DecodeExtension();
            break;
        case KindProcedure:
            // A 32-bit value, a 16-bit value and two bytes, none of them listed.
            In.Skip(8);
            WordCount += 4;
            Out = AppendSeparator(Out, Separator);
            Out = Append(Out, "Procedure ", 10);
            break;
        case KindComment:
            DecodeComment(Code);
            break;
        }
    }
}

template <class TCursor>
inline char* TLineDecoder<TCursor>::FinishLine()
{
    while (Out > Text && IsBlankCode(Out[-1]))
        --Out;
    if (Handler.Reformat)
        return Place + TidyText(Text, static_cast<std::size_t>(Out - Text), Place);
    return Out;
}

std::string_view TAMOSHandler::DecodeLineAt(char* const Line, char* const Text)
{
    const char* const End = TInsideCursor::Covers(Data, ReadPos)
        ? TLineDecoder<TInsideCursor>::Decode(*this, {reinterpret_cast<const unsigned char*>(Data.data()) - 1, ReadPos}, Text)
        : TLineDecoder<TEdgeCursor>::Decode(*this, {Data, ReadPos, {}}, Text);
    // The end of the source, or of the data when the stored length overstates it.
    if (static_cast<int64_t>(ReadPos) - 16 >= SourceSize || static_cast<int64_t>(ReadPos) > static_cast<int64_t>(Data.size())
        || ReadPos == MaxPosition)
        Done = true;
    return std::string_view(Line, static_cast<std::size_t>(End - Line));
}

template <class TCursor>
void TLineDecoder<TCursor>::DecodeComment(int32_t Code)
{
    if (const TAMOSToken* Token = Handler.FindToken(Code))
        Out = Append(Out, Token->Text);
    else
        Out = Append(Out, Handler.GetTableTokenName(Code));
    In.Skip(1);
    int32_t Flags = 0;
    Out = Append(Out, Trimmed(ReadName(false, Flags)));
}

template <class TCursor>
void TLineDecoder<TCursor>::DecodeFloatConstant()
{
    uint8_t Bytes[4];
    for (uint8_t& Byte : Bytes)
        Byte = static_cast<uint8_t>(In.Byte());
    Out += WriteFloat(Out, Bytes);
    WordCount += 2;
}

template <class TCursor>
void TLineDecoder<TCursor>::SkipInlineData(uint8_t Increment, uint8_t SkipBytes)
{
    In.Skip(SkipBytes);
    WordCount += Increment;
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

template <class TCursor>
bool TLineDecoder<TCursor>::DecodeExtension()
{
    const int32_t Extension = In.Byte();
    In.Skip(1);
    const int32_t Key = Extension * 65536 + In.WordBE();
    if (Key == CompiledCodeKey) {
        Handler.Out << "<Compiled code>\n";
        Handler.Done = true;
        return false;
    }
    const TAMOSToken* Token = Handler.FindToken(Key);
    if (Token != nullptr && !Token->Text.empty()) {
        Out = Append(Out, Token->Text);
        SkipInlineData(Token->Increment, Token->SkipBytes);
        return true;
    }
    char Digits[8];
    Out = Append(Out, "<Unknown Extended ", 18);
    Out = Append(Out, HexDigits(Digits, static_cast<uint32_t>(Key), 6));
    Out = Append(Out, '>');
    Handler.ReportUnknown(StartPos, TextSoFar());
    return true;
}

void TAMOSHandler::ReportUnknown(int32_t StartPos, std::string_view Text)
{
    if (!BreakOnError)
        return;
    Out << Text << '\n' << "Error at file position $" << Hex(static_cast<uint32_t>(StartPos), 8) << '\n';
    Done = true;
}
