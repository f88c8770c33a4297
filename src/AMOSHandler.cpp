#include "AMOSHandler.h"

#include "FileUtils.h"
#include "KeywordTables.h"
#include "LineCursors.h"
#include "LineDecoder.h"
#include "ListingSinks.h"
#include "NumberText.h"
#include "Platform.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t CoreCodeCount = 0x10000;
constexpr uint32_t ResumeNextCode = 0xE0;
const std::string ResumeNextName = "resume ne";
// What the naming switch lists for what it cannot read.
constexpr std::string_view UnreadableLine = "<Unreadable Line>";
constexpr std::string_view UnreadableBody = "<Unreadable Procedure Body>";
constexpr int32_t ProcedureCode = 0x0376;
constexpr int32_t EndProcCode = 0x0390;
// A procedure header's flags that say its body is stored as something else than tokens.
constexpr int32_t UntokenisedBody = 0x50;

// A token table's name as listed: table names carry no spacing of their
// own, so a blank keeps words apart.
std::string TableNameText(const std::string& Name)
{
    return Name.back() == ' ' ? ' ' + Name : Name + ' ';
}

// The most bytes a word of a line moves the line decoder on by, but for the
// line's last token. An extension token takes the most: its code, number
// and key (six bytes) for one word and its inline data; every other token
// takes two bytes a word, or its code and inline data.
int32_t MostBytesPerWordOf(const std::vector<TAMOSToken>& Tokens)
{
    int32_t Most = 6;
    for (const TAMOSToken& Token : Tokens) {
        const int32_t Words = 1 + Token.Increment;
        Most = std::max(Most, (6 + Token.SkipBytes + Words - 1) / Words);
    }
    return Most;
}

// A code's rules, for both of the line decoder's cursors, from its kind (for
// the converter's own entry type).
template <class TEntry>
void SetRules(TEntry& Entry, TCodeKind Kind)
{
    Entry.Rules[TLineDecoder<TEdgeCursor>::RuleSlot] = TLineDecoder<TEdgeCursor>::RuleAddress(Kind);
    Entry.Rules[TLineDecoder<TInsideCursor>::RuleSlot] = TLineDecoder<TInsideCursor>::RuleAddress(Kind);
}

// The kind of a code listed by a text of Size bytes.
TCodeKind KeywordKind(std::size_t Size, bool WithData)
{
    return Size > ShortCopy ? KindLongKeyword : WithData ? KindKeywordWithData : KindKeyword;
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
    MostBytesPerWord = MostBytesPerWordOf(Tokens);
    KeywordTexts.clear();
    KeywordTexts.reserve(Room);
    LearnedTexts.clear();
    TCodeEntry Unlisted;
    SetRules(Unlisted, KindUnlisted);
    CodeTable.assign(CoreCodeCount, Unlisted);
    for (std::size_t Index = 0; Index < Tokens.size(); ++Index) {
        const TAMOSToken& Token = Tokens[Index];
        const bool FirstForCoreCode = Token.ID >= 0 && Token.ID < CoreCodeCount
            && CoreIndex[static_cast<std::size_t>(Token.ID)] == static_cast<int32_t>(Index + 1);
        if (!FirstForCoreCode)
            continue;
        // An empty text lists nothing: the code is treated as unlisted, but
        // a comment keyword still has its (empty) text.
        const bool WithData = Token.Increment != 0 || Token.SkipBytes != 0;
        const TCodeKind Kind = Token.Text.empty() ? KindUnlisted : KeywordKind(Token.Text.size(), WithData);
        TCodeEntry& Code = CodeTable[static_cast<std::size_t>(Token.ID)];
        Code = TCodeEntry{KeywordTexts.data() + KeywordTexts.size(), static_cast<uint32_t>(Token.Text.size()), Token.Increment, Token.SkipBytes};
        SetRules(Code, Kind);
        KeywordTexts += Token.Text;
    }
    KeywordTexts.append(ShortCopy, '\0');
    // The decoder's own codes keep the dictionary's text, which only comments use.
    for (const auto& Entry : DecoderCodes) {
        TCodeEntry& Code = CodeTable[static_cast<std::size_t>(Entry.Code)];
        Code = TCodeEntry{Code.Text, Code.Size, 0, 0};
        SetRules(Code, Entry.Kind);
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

void TAMOSHandler::NameTokens(const std::vector<TLibraryNames>& Libraries)
{
    Naming = true;
    for (const TTokenDefinition& Entry : NamingTokens)
        AddToken(Entry.ID, Entry.Text, Entry.Increment, Entry.SkipBytes);
    for (const TLibraryNames& Library : Libraries) {
        for (const TLibraryToken& Token : Library.Tokens) {
            const int32_t Key = Library.Number * 65536 + Token.Offset;
            if (FindToken(Key) != nullptr)
                continue;
            const std::string TableName = Library.Number == 0 ? GetTableTokenName(Key) : std::string();
            AddToken(Key, TableName.empty() ? Token.Text : TableNameText(TableName), 0, 0);
        }
    }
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
    // The code table keeps the names it has learned from the table before.
    CodeTable.clear();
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
    if (!TableLoaded || ID > static_cast<int64_t>(TokenTable.size()))
        return {};
    const uint64_t Start = static_cast<uint32_t>(static_cast<uint32_t>(ID) + TokenTableOffset);
    std::string Stored;
    // The name's characters so far: all but "!"; it holds 31 at most.
    std::size_t Kept = 0;
    for (uint64_t Pos = Start; Pos >= 1 && Pos <= TokenTable.size(); ++Pos) {
        const unsigned char Byte = static_cast<unsigned char>(TokenTable[Pos - 1]);
        const char C = static_cast<char>(Byte & 0x7F);
        if (C < 32 || Kept > 30)
            break;
        Stored += C;
        Kept += C != '!';
        if ((Byte & 0x80) != 0)
            break;
    }
    return WrittenName(Stored);
}

bool TAMOSHandler::SaveFile(const std::string& Filename)
{
    if (Filename.empty()) {
        TNoListing Listing;
        DetokenizeShown(Listing);
        return true;
    }
    TListingFile Listing(Filename, Data.size(), Utf8);
    DetokenizeShown(Listing);
    Listing.Commit();
    return true;
}

void TAMOSHandler::ShowFile(std::ostream& Screen)
{
    TNoListing Listing;
    TShownListing<TNoListing> Shown(Listing, Screen, Utf8);
    Detokenize(Shown);
}

std::vector<std::string> TAMOSHandler::Detokenize()
{
    TLineList Listing;
    DetokenizeShown(Listing);
    return std::move(Listing.Lines);
}

template <class TSink>
void TAMOSHandler::DetokenizeShown(TSink& Listing)
{
    if (!Verbose) {
        Detokenize(Listing);
        return;
    }
    TShownListing<TSink> Shown(Listing, Out, Utf8);
    Detokenize(Shown);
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

inline char* TAMOSHandler::DecodeTokensAt(char* const Text)
{
    if (ReadPos >= 1 && ReadPos <= LastInside && TInsideCursor::Covers(Data, ReadPos, MostBytesPerWord)) {
        const unsigned char* const Base = reinterpret_cast<const unsigned char*>(Data.data()) - 1; // Base[Pos] is the byte at Pos
        TInsideCursor In{Base + ReadPos};
        char* const End = TLineDecoder<TInsideCursor>::Decode(*this, In, Text);
        ReadPos = static_cast<int32_t>(In.At - Base);
        return End;
    }
    return DecodeLineAtEdge(Text);
}

inline std::string_view TAMOSHandler::DecodeLineAt(char* const Line, char* const Text)
{
    const char* const End = Naming ? DecodeInStep(Text) : DecodeTokensAt(Text);
    if (ReadPos >= EndFrom)
        Done = true;
    return std::string_view(Line, static_cast<std::size_t>(End - Line));
}

char* TAMOSHandler::DecodeInStep(char* const Text)
{
    const int32_t Start = ReadPos;
    if (BodyEnd > Start) {
        ReadPos = static_cast<int32_t>(BodyEnd);
        BodyEnd = 0;
        return Append(Text, UnreadableBody);
    }
    BodyEnd = 0;
    const int32_t Length = ByteAt(Start);
    const int32_t LineEnd = AdvancePosition(Start, int64_t{2} * Length);
    // Unknown tokens are reported only once the line is known to be read in
    // step: a line read out of step would report what it is not.
    const bool Break = BreakOnError;
    BreakOnError = false;
    char* End = DecodeTokensAt(Text);
    bool WholeRuns = false;
    // The listing ends inside this line (compiled code), or the source ends
    // in zeros, which are no line to mark.
    if (!Done && Length != 0 && !InStep(Start, LineEnd)) {
        // A string may hold binary data, zero bytes included: read each run
        // by its length, as the editor does.
        WholeRuns = true;
        ReadPos = Start;
        End = DecodeLineAtEdge(Text, true);
        if (!InStep(Start, LineEnd)) {
            BreakOnError = Break;
            ReadPos = LineEnd;
            return Append(Text, UnreadableLine);
        }
    }
    BreakOnError = Break;
    if (Done)
        return End;
    if (BreakOnError) {
        ReadPos = Start;
        End = WholeRuns ? DecodeLineAtEdge(Text, true) : DecodeTokensAt(Text);
    }
    if (ByteAt(int64_t{Start} + 2) == (ProcedureCode >> 8) && ByteAt(int64_t{Start} + 3) == (ProcedureCode & 0xFF))
        BodyEnd = UnreadableBodyEnd(Start);
    return End;
}

bool TAMOSHandler::InStep(int32_t Start, int32_t LineEnd) const
{
    return ReadPos == LineEnd && LineEnd - Start >= 4 && ByteAt(int64_t{LineEnd} - 2) == 0 && ByteAt(int64_t{LineEnd} - 1) == 0;
}

int64_t TAMOSHandler::UnreadableBodyEnd(int32_t Start) const
{
    int32_t Pos = AdvancePosition(Start, 4);
    // The header's data: the distance from behind itself to the End Proc
    // line, a 16-bit value, the flags and one byte more.
    const uint32_t Distance = static_cast<uint32_t>(ReadLongBE(Data, Pos));
    const int64_t End = int64_t{Pos} + Distance;
    Pos = AdvancePosition(Pos, 2);
    if ((ReadByte(Data, Pos) & UntokenisedBody) == 0 || End <= ReadPos || End >= EndFrom)
        return 0;
    Pos = static_cast<int32_t>(End) + 2;
    return ReadWordBE(Data, Pos) == EndProcCode ? End : 0;
}

char* TAMOSHandler::DecodeLineAtEdge(char* const Text, bool WholeRuns)
{
    TEdgeReading Reading{Data, ReadPos, WholeRuns, {}};
    TEdgeCursor In{&Reading};
    char* const End = TLineDecoder<TEdgeCursor>::Decode(*this, In, Text);
    ReadPos = Reading.Pos;
    return End;
}

char* TAMOSHandler::DecodeUnlistedKeyword(int32_t Code, int32_t StartPos, const char* Text, char* Out)
{
    char* const Start = Out;
    const std::string Name = GetTableTokenName(Code);
    if (!Name.empty()) {
        Out = Append(Out, TableNameText(Name));
        LearnCodeText(Code, std::string_view(Start, static_cast<std::size_t>(Out - Start)), false);
        return Out;
    }
    char Digits[8];
    Out = Append(Out, "<Unknown Token ", 15);
    Out = Append(Out, HexDigits(Digits, static_cast<uint32_t>(Code), 4));
    Out = Append(Out, '>');
    LearnCodeText(Code, std::string_view(Start, static_cast<std::size_t>(Out - Start)), true);
    ReportUnknown(StartPos, std::string_view(Text, static_cast<std::size_t>(Out - Text)));
    return Out;
}

void TAMOSHandler::LearnCodeText(int32_t Code, std::string_view Listed, bool Unknown)
{
    // With room behind it, as the keywords' texts have.
    LearnedTexts.emplace_back(Listed);
    LearnedTexts.back().append(ShortCopy, '\0');
    TCodeEntry& Entry = CodeTable[static_cast<std::size_t>(Code)];
    Entry = TCodeEntry{LearnedTexts.back().data(), static_cast<uint32_t>(Listed.size()), 0, 0};
    SetRules(Entry, Unknown ? KindMarker : KeywordKind(Listed.size(), false));
}

void TAMOSHandler::ReportUnknown(int32_t StartPos, std::string_view Text)
{
    if (!BreakOnError)
        return;
    Out << Text << '\n' << "Error at file position $" << Hex(static_cast<uint32_t>(StartPos), 8) << '\n';
    Done = true;
}
