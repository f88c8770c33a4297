#include "AMOSHandler.h"

#include "FileUtils.h"
#include "KeywordTables.h"
#include "LineCursors.h"
#include "LineRecords.h"
#include "ListingSinks.h"
#include "NumberText.h"
#include "Platform.h"
#include "ProgramLayout.h"

#include <algorithm>
#include <cstring>

#include "AMOSHandlerRules.inc"
#include "AMOSHandlerLines.inc"

// The listing's form is compiled here, the editor's in EditorText.cpp: the
// rules of each form are compiled as they would be alone.
#define LYSTREL_EDITOR_FORM_ELSEWHERE(Sink) extern template void TAMOSHandler::DetokenizeAs<TTextForm::Editor>(Sink&);
LYSTREL_FOR_EACH_SINK(LYSTREL_EDITOR_FORM_ELSEWHERE)

namespace {

constexpr int32_t CoreCodeCount = 0x10000;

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

// The kind of a code listed by a text of Size bytes, which the editor's
// text spaces by its lead.
TCodeKind KeywordKind(std::size_t Size, bool WithData, TLead Lead)
{
    if (Size > ShortCopy)
        return KindLongKeyword;
    if (WithData)
        return KindKeywordWithData;
    switch (Lead) {
    case LeadWord:
        return KindWordKeyword;
    case LeadColon:
        return KindColonKeyword;
    case LeadOpening:
        return KindOpeningKeyword;
    default:
        return KindKeyword;
    }
}

} // namespace

// The editor's rules come from the file that compiles them.
void TAMOSHandler::SetRules(TCodeEntry& Entry, uint8_t Kind, TTextForm Form)
{
    if (Form == TTextForm::Editor)
        SetEditorRules(Entry, Kind);
    else
        SetFormRules<TTextForm::Listing>(Entry, static_cast<TCodeKind>(Kind));
}

// ---------------------------------------------------------------- converter

TAMOSHandler::TAMOSHandler(std::ostream& Out, const TListingOptions& Options)
    : Out(Out), Options(Options), CoreIndex(CoreCodeCount, 0)
{
    AddTokens(FixedTokens, FixedNames);
}

void TAMOSHandler::AddTokens(const TTokenEntries& Entries, TNameSource Source)
{
    for (const TTokenDefinition& Entry : Entries)
        AddToken(Entry.ID, Entry.Text, Entry.Increment, Entry.SkipBytes, Source);
}

void TAMOSHandler::AddToken(int32_t ID, const std::string& Text, uint8_t Increment, uint8_t SkipBytes, TNameSource Source, bool Instruction)
{
    Tokens.push_back(TAMOSToken{ID, Text, Increment, SkipBytes, Source, Instruction});
    CodeTable.clear();
    const int32_t Index = static_cast<int32_t>(Tokens.size());
    const auto Wins = [this, Source](int32_t Held) { return Held == 0 || Tokens[static_cast<std::size_t>(Held - 1)].Source > Source; };
    // The entry of the earliest source, and of those the first registered,
    // is the one every lookup finds.
    if (ID >= 0 && ID < CoreCodeCount) {
        int32_t& Held = CoreIndex[static_cast<std::size_t>(ID)];
        if (Wins(Held))
            Held = Index;
    } else if (auto [Held, New] = ExtensionIndex.emplace(ID, Index); !New && Wins(Held->second)) {
        Held->second = Index;
    }
}

std::string TAMOSHandler::ListedText(const TAMOSToken& Token) const
{
    if (Token.Source != LibraryNames)
        return Token.Text;
    const std::string TableName = GetTableTokenName(Token.ID);
    return TableName.empty() ? Token.Text : TableNameText(TableName);
}

std::vector<std::string> TAMOSHandler::EditorTextsOfTokens() const
{
    // The first library entry of each code and key.
    std::unordered_map<int32_t, const TAMOSToken*> Spelled;
    for (const TAMOSToken& Token : Tokens)
        if (Token.Source == LibraryNames)
            Spelled.emplace(Token.ID, &Token);
    std::vector<std::string> Texts;
    Texts.reserve(Tokens.size());
    for (const TAMOSToken& Token : Tokens) {
        const auto Named = Spelled.find(Token.ID);
        if (Named == Spelled.end()) {
            Texts.push_back(ListedText(Token));
            continue;
        }
        std::string& Text = Texts.emplace_back(ListedText(*Named->second));
        if (Named->second->Instruction && !Text.empty() && Text.back() != ' ')
            Text += ' ';
    }
    return Texts;
}

void TAMOSHandler::BuildCodeTable(TTextForm Form)
{
    EditorTexts.clear();
    if (Form == TTextForm::Editor)
        EditorTexts = EditorTextsOfTokens();
    TableForm = Form;
    // Each core code's winning entry, with the text it lists the code by (in
    // the editor's text, the editor's); room for every text up front, so that
    // the pointers into it stay put.
    std::vector<std::pair<const TAMOSToken*, std::string>> Listed = ListedEntries(Form);
    Listed.erase(std::remove_if(Listed.begin(), Listed.end(), [](const auto& Entry) { return Entry.first->ID < 0 || Entry.first->ID >= CoreCodeCount; }),
                 Listed.end());
    std::size_t Room = ShortCopy;
    std::size_t LongestText = 0;
    for (const TAMOSToken& Token : Tokens)
        LongestText = std::max(LongestText, Token.Text.size());
    for (const auto& Entry : Listed) {
        Room += Entry.second.size();
        LongestText = std::max(LongestText, Entry.second.size());
    }
    LineRoom = ::LineRoom(LongestText);
    MostBytesPerWord = MostBytesPerWordOf(Tokens);
    KeywordTexts.clear();
    KeywordTexts.reserve(Room);
    LearnedTexts.clear();
    TCodeEntry Unlisted;
    SetRules(Unlisted, KindUnlisted, Form);
    CodeTable.assign(CoreCodeCount, Unlisted);
    for (const auto& [Token, Text] : Listed) {
        // An empty text lists nothing: the code is treated as unlisted, but
        // a comment keyword still has its (empty) text.
        const bool WithData = Token->Increment != 0 || Token->SkipBytes != 0;
        const TCodeKind Kind = Text.empty() ? KindUnlisted : KeywordKind(Text.size(), WithData, LeadOf(Text));
        TCodeEntry& Code = CodeTable[static_cast<std::size_t>(Token->ID)];
        Code = TCodeEntry{KeywordTexts.data() + KeywordTexts.size(), static_cast<uint32_t>(Text.size()), Token->Increment, Token->SkipBytes, LeadOf(Text)};
        SetRules(Code, Kind, Form);
        KeywordTexts += Text;
    }
    KeywordTexts.append(ShortCopy, '\0');
    // The decoder's own codes keep the dictionary's text, which only comments use.
    for (const auto& Entry : DecoderCodes) {
        TCodeEntry& Code = CodeTable[static_cast<std::size_t>(Entry.Code)];
        Code = TCodeEntry{Code.Text, Code.Size, 0, 0, Code.Lead};
        SetRules(Code, Entry.Kind, Form);
    }
}

std::vector<std::pair<const TAMOSToken*, std::string>> TAMOSHandler::ListedEntries(TTextForm Form) const
{
    const std::vector<std::string> Editor = Form == TTextForm::Editor ? EditorTextsOfTokens() : std::vector<std::string>();
    std::vector<std::pair<const TAMOSToken*, std::string>> Listed;
    for (std::size_t Index = 0; Index < Tokens.size(); ++Index) {
        const TAMOSToken& Token = Tokens[Index];
        if (FindToken(Token.ID) != &Token)
            continue;
        if (Form == TTextForm::Editor)
            Listed.emplace_back(&Token, Editor[Index]);
        else
            Listed.emplace_back(&Token, Token.ID >= 0 && Token.ID < CoreCodeCount ? ListedText(Token) : Token.Text);
    }
    return Listed;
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
    AddTokens(NamingTokens, InlineDataNames);
    for (const TLibraryNames& Library : Libraries)
        for (const TLibraryToken& Token : Library.Tokens)
            AddToken(Library.Number * 65536 + Token.Offset, Token.Text, 0, 0, LibraryNames, IsInstruction(Token.Parameters));
}

void TAMOSHandler::GenerateTokenTable()
{
    AddTokens(BuiltInKeywords, BuiltInNames);
}

bool TAMOSHandler::ReadFile(const std::string& Filename)
{
    return UseSource(Filename, LoadFileBytes(Filename, -1));
}

bool TAMOSHandler::ReadSource(const std::string& Filename, std::string Bytes)
{
    return UseSource(Filename, HoldBytes(std::move(Bytes)));
}

bool TAMOSHandler::IsProgram(std::string_view Bytes)
{
    int32_t Pos = 1;
    const std::string Header = ReadString(Bytes, Pos, 16, 0);
    return Header.size() >= 12 && Header.compare(0, ProgramMagic.size(), ProgramMagic) == 0;
}

bool TAMOSHandler::UseSource(const std::string& Filename, TFileBytes Bytes)
{
    Source = std::move(Bytes);
    Data = Source.Bytes;
    ReadPos = 1;
    RecordsEnd = 0;
    const std::string Header = ReadString(Data, ReadPos, ProgramHeaderSize, 0);
    if (Options.Verbose) {
        Out << "Input:  \"" << Filename << "\" (" << Data.size() << " bytes)\n";
        Out << "Header: \"" << Header << "\"\n";
    }
    if (!IsProgram(Data)) {
        Out << "Error: invalid header, aborting.\n";
        return false;
    }
    if (Options.Verbose)
        Out << (Header[11] == 'V' ? "The file has been tested.\n" : "The file has not been tested.\n");
    ReadPos = ProgramHeaderSize + 1;
    SourceSize = ReadLongBE(Data, ReadPos);
    if (Options.Verbose)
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
    if (!TokenTable.Use(std::move(Bytes))) {
        Out << "Error: Unable to find token table from " << Filename << '\n';
        return;
    }
    if (Options.Verbose)
        Out << "Loaded token table from " << Filename << ", offset: 0x" << Hex(TokenTable.Offset(), 8) << '\n';
}

std::vector<std::string> TAMOSHandler::Detokenize()
{
    TLineList Listing;
    DecodeShown(Listing, Options.Verbose, Out, false, [this](auto& Sink) { Detokenize(Sink); });
    return std::move(Listing.Lines);
}

template <class TSink>
void TAMOSHandler::Detokenize(TSink& Listing)
{
    // The form is chosen once for the whole listing.
    if (Options.EditorText)
        DetokenizeAs<TTextForm::Editor>(Listing);
    else
        DetokenizeAs<TTextForm::Listing>(Listing);
}

#define LYSTREL_DETOKENIZE(Sink) template void TAMOSHandler::Detokenize(Sink&);
LYSTREL_FOR_EACH_SINK(LYSTREL_DETOKENIZE)

void TAMOSHandler::PrepareLines(TTextForm Form)
{
    // Built once the dictionary is complete, at the first line decoded after
    // a registration, and again for the other form.
    if (CodeTable.empty() || TableForm != Form)
        BuildCodeTable(Form);
    Lines.Reserve(LineFrontRoom + LineRoom + 2);
    LastInside = TInsideCursor::LastCovered(Data);
    // The end of the source, or of the data when the stored length overstates it.
    // The listing's end counts from the header's, not the source's start, so
    // that it is reached with up to five bytes of the source unread (a last
    // empty record left out).
    if (Form == TTextForm::Listing) {
        EndFrom = std::min<int64_t>({static_cast<int64_t>(SourceSize) + ProgramHeaderSize, static_cast<int64_t>(Data.size()) + 1, MaxPosition});
        return;
    }
    // The editor's text lists every record, up to less than a record's four
    // bytes, or up to zeros that end the source: no record has a length of
    // zero. Past the last byte that is not zero no record begins.
    const int64_t End = std::min<int64_t>({static_cast<int64_t>(SourceSize) + SourceOffset + 1, static_cast<int64_t>(Data.size()) + 1, MaxPosition});
    if (RecordsEnd == 0) {
        RecordsEnd = End;
        while (RecordsEnd > SourceOffset + 1 && RecordByteAt(Data, RecordsEnd - 1) == 0)
            --RecordsEnd;
    }
    EndFrom = std::min(End - 3, RecordsEnd);
}

std::string_view TAMOSHandler::DecodeLine()
{
    const TTextForm Form = Options.EditorText ? TTextForm::Editor : TTextForm::Listing;
    Lines.Clear();
    PrepareLines(Form);
    char* const Line = Lines.Tail();
    return Form == TTextForm::Editor ? DecodeEditorLineAt(Line) : DecodeLineAt<TTextForm::Listing>(Line, Line);
}

// ---------------------------------------------------------------- line decoder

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
    Out = Append(Out, UnknownTokenMarker);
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
    Entry = TCodeEntry{LearnedTexts.back().data(), static_cast<uint32_t>(Listed.size()), 0, 0, LeadOf(Listed)};
    SetRules(Entry, Unknown ? KindMarker : KeywordKind(Listed.size(), false, LeadOf(Listed)), TableForm);
}

void TAMOSHandler::ReportUnknown(int32_t StartPos, std::string_view Text)
{
    if (!Options.BreakOnError)
        return;
    if (!Options.InStep) {
        StopAtUnknown(StartPos, Text);
    } else if (Events.UnknownText == nullptr) {
        Events.StartPos = StartPos;
        Events.UnknownText = Text.data();
        Events.UnknownSize = Text.size();
    }
}

void TAMOSHandler::StopAtUnknown(int32_t StartPos, std::string_view Text)
{
    Out << Text << '\n' << "Error at file position $" << Hex(static_cast<uint32_t>(StartPos), 8) << '\n';
    Done = true;
}

void TAMOSHandler::MeetCompiledCode()
{
    if (Options.InStep)
        Events.CompiledCode = true;
    else
        StopAtCompiledCode();
}

void TAMOSHandler::StopAtCompiledCode()
{
    Out << "<Compiled code>\n";
    Done = true;
}
