#include "KeywordIndex.h"

#include "KeywordTables.h"
#include "LineRecords.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Core codes below this one carry names, constants and texts: the line
// decoder reads them itself, and no listing shows them by a keyword.
constexpr int32_t FirstKeywordCode = 0x0054;

bool IsKeywordKey(int32_t Key)
{
    return Key >= FirstKeywordCode || Key < 0;
}

bool IsCapital(char C)
{
    return C >= 'A' && C <= 'Z';
}

bool HasLowerCase(std::string_view Text)
{
    return std::any_of(Text.begin(), Text.end(), [](char C) { return C >= 'a' && C <= 'z'; });
}

bool HasLetter(std::string_view Text)
{
    return std::any_of(Text.begin(), Text.end(), [](char C) { return FoldCase(static_cast<unsigned char>(C)) >= 'a' && FoldCase(static_cast<unsigned char>(C)) <= 'z'; });
}

// Whether a text's last blanks may be missing where its other bytes end at
// End of the line: at the line's end, which a listing trims, and before a
// byte that ends a word anyway, as a person types "If(A=1)".
bool BlanksMayGo(std::string_view Line, std::size_t End)
{
    if (End == Line.size())
        return true;
    const unsigned char Next = static_cast<unsigned char>(Line[End]);
    return Next != ' ' && !IsNameByte(Next);
}

// How much of the line at At the text takes, both folded, or 0 when it does
// not stand there.
std::size_t MatchedSize(std::string_view Text, std::string_view Line, std::size_t At)
{
    const std::size_t Room = Line.size() - At;
    if (Text.size() <= Room && Line.compare(At, Text.size(), Text) == 0)
        return Text.size();
    const std::size_t Blanks = Text.find_last_not_of(' ') + 1;
    if (Blanks == Text.size() || Blanks > Room || Line.compare(At, Blanks, Text, 0, Blanks) != 0)
        return 0;
    return BlanksMayGo(Line, At + Blanks) ? Blanks : 0;
}

// Eight bytes with the letters among them made small, as FoldCase makes each.
uint64_t FoldedWord(uint64_t Word)
{
    constexpr uint64_t Ones = ~uint64_t{0} / 255;
    constexpr uint64_t High = Ones * 0x80;
    const uint64_t Low = Word & ~High;
    // Each byte's high bit: from 'A' on, past 'Z', and below 0x80.
    const uint64_t FromA = Low + Ones * (0x80 - 'A');
    const uint64_t PastZ = Low + Ones * (0x80 - 'Z' - 1);
    const uint64_t Capitals = FromA & ~PastZ & ~Word & High;
    return Word | Capitals >> 2;
}

// Count bytes of Bytes in one window, zeros past them, read as a line's is.
template <std::size_t Words>
void ReadWindow(uint64_t (&Window)[Words], std::string_view Bytes, std::size_t Count)
{
    char Padded[Words * 8] = {};
    std::memcpy(Padded, Bytes.data(), std::min(Count, sizeof Padded));
    std::memcpy(Window, Padded, sizeof Padded);
}

} // namespace

std::string_view TIndexedLine::Set(std::string_view Line)
{
    // The line and its margin in whole words, each folded as one.
    const std::size_t Stride = (Line.size() + WindowBytes + 7) / 8 * 8;
    if (Buffer.size() < 2 * Stride)
        Buffer.resize(2 * Stride);
    Size = Line.size();
    FoldedAt = Stride;
    char* const Copy = Buffer.data();
    if (Size > 0)
        std::memcpy(Copy, Line.data(), Size);
    std::memset(Copy + Size, 0, Stride - Size);
    for (std::size_t At = 0; At < Stride; At += 8) {
        uint64_t Word;
        std::memcpy(&Word, Copy + At, 8);
        Word = FoldedWord(Word);
        std::memcpy(Copy + Stride + At, &Word, 8);
    }
    return Bytes();
}

TKeywordIndex::TKeywordIndex(const TAMOSHandler& Handler, const std::vector<TLibraryNames>& Libraries, TTextForm Form)
    : TextForm(Form)
{
    std::map<std::string, std::size_t> Known;
    for (const auto& [Token, Text] : Handler.ListedEntries(Form)) {
        if (!IsKeywordKey(Token->ID) || Text.empty())
            continue;
        Skips.emplace_back(Token->ID, Token->SkipBytes);
        const auto [At, New] = Known.emplace(Text, Texts.size());
        if (New) {
            std::string Folded = Text;
            for (char& C : Folded)
                C = static_cast<char>(FoldCase(static_cast<unsigned char>(C)));
            Texts.push_back(TKeywordText{Token->ID, Text, Folded, {}, {}, Token->SkipBytes});
        }
        Texts[At->second].Keys.push_back(Token->ID);
    }
    std::sort(Skips.begin(), Skips.end());
    // The texts by their first two folded bytes (the second 0 for a text of
    // one byte), the longest first, and which pairs a text of two capitals begins.
    std::map<std::pair<unsigned char, unsigned char>, std::vector<TCandidate>> Buckets;
    std::vector<bool> CapitalPairs(1 << 16);
    for (uint32_t Index = 0; Index < Texts.size(); ++Index) {
        const std::string& Text = Texts[Index].Text;
        const std::string& Folded = Texts[Index].Folded;
        TCandidate Candidate{};
        Candidate.Index = Index;
        Candidate.Size = static_cast<uint32_t>(Text.size());
        // The bytes before the text's last blanks, which must stand in the line.
        const std::size_t Kept = Folded.find_last_not_of(' ') + 1;
        Candidate.Windowed = Kept > 0 && Text.size() <= TIndexedLine::WindowBytes && Text.find('\0') == std::string::npos;
        Candidate.KeptSize = static_cast<uint8_t>(std::min(Kept, TIndexedLine::WindowBytes));
        Candidate.Symbol = Candidate.Windowed && Text.size() == 1 && !HasLetter(Text);
        ReadWindow(Candidate.Folded, Folded, Folded.size());
        ReadWindow(Candidate.Listed, Text, Text.size());
        const std::string Mask(TIndexedLine::WindowBytes, '\xFF');
        ReadWindow(Candidate.Whole, Mask, Text.size());
        ReadWindow(Candidate.Kept, Mask, Kept);
        const unsigned char First = static_cast<unsigned char>(Folded[0]);
        const unsigned char Second = Text.size() > 1 ? static_cast<unsigned char>(Folded[1]) : 0;
        Buckets[{First, Second}].push_back(Candidate);
        if (Text.size() > 1 && IsCapital(Text[0]) && IsCapital(Text[1]))
            CapitalPairs[std::size_t{First} << 8 | Second] = true;
    }
    for (auto& Bucket : Buckets)
        std::stable_sort(Bucket.second.begin(), Bucket.second.end(),
                         [](const TCandidate& A, const TCandidate& B) { return A.Size > B.Size; });
    const auto Placed = [&](std::initializer_list<std::pair<unsigned char, unsigned char>> Keys) {
        TRange Range{static_cast<uint32_t>(Candidates.size()), 0};
        for (const auto& Key : Keys)
            if (const auto Found = Buckets.find(Key); Found != Buckets.end())
                Candidates.insert(Candidates.end(), Found->second.begin(), Found->second.end());
        Range.End = static_cast<uint32_t>(Candidates.size());
        uint32_t Longest = 0;
        for (uint32_t At = Range.End; At-- > Range.Begin;) {
            Candidates[At].Descends = Candidates[At].Size >= Longest;
            Longest = std::max(Longest, Candidates[At].Size);
        }
        return Range;
    };
    std::vector<TRange> Folded(1 << 16);
    for (const auto& Bucket : Buckets)
        Folded[std::size_t{Bucket.first.first} << 8 | Bucket.first.second] = Placed({Bucket.first, {Bucket.first.first, 0}});
    ByPair.resize(1 << 16);
    AtLineEnd.resize(1 << 8);
    for (std::size_t First = 0; First < 256; ++First) {
        const unsigned char Small = FoldCase(static_cast<unsigned char>(First));
        AtLineEnd[First] = Placed({{Small, 0}, {Small, ' '}});
        const TRange Alone = Placed({{Small, 0}});
        for (std::size_t Second = 0; Second < 256; ++Second) {
            const std::size_t Pair = std::size_t{Small} << 8 | FoldCase(static_cast<unsigned char>(Second));
            const TRange Listed = Folded[Pair].Begin != Folded[Pair].End ? Folded[Pair] : Alone;
            ByPair[First << 8 | Second] = IsCapital(static_cast<char>(First)) && IsCapital(static_cast<char>(Second)) && !CapitalPairs[Pair] ? TRange{} : Listed;
        }
    }
    for (const TTokenEntries& Table : {FixedTokens, BuiltInKeywords})
        for (const TTokenDefinition& Entry : Table)
            BuiltInKeys.push_back(Entry.ID);
    std::sort(BuiltInKeys.begin(), BuiltInKeys.end());
    std::map<int32_t, const std::string*> Takes;
    for (const TLibraryNames& Library : Libraries)
        for (const TLibraryToken& Token : Library.Tokens)
            Takes.emplace(Library.Number * 65536 + Token.Offset, &Token.Parameters);
    for (TKeywordText& Text : Texts) {
        Text.BuiltIn = BuiltIn(Text.Key);
        if (Text.Keys.size() > 1)
            for (const int32_t Key : Text.Keys)
                Text.Takes.push_back(Takes.count(Key) != 0 ? *Takes[Key] : std::string());
    }
}

const TKeywordText* TKeywordIndex::Search(const TIndexedLine& Line, std::size_t At, TRange Range, std::size_t& Size,
                                          std::size_t Below) const
{
    const std::string_view Bytes = Line.Bytes();
    const unsigned char* const Place = reinterpret_cast<const unsigned char*>(Bytes.data()) + At;
    uint64_t Window[WindowWords];
    std::memcpy(Window, Line.Folded().data() + At, sizeof Window);
    const TKeywordText* Best = nullptr;
    const TCandidate* const End = Candidates.data() + Range.End;
    for (const TCandidate* Candidate = Candidates.data() + Range.Begin; Candidate != End; ++Candidate) {
        if (Candidate->Size < Size) {
            if (Candidate->Descends)
                break;
            continue;
        }
        // The first eight bytes tell most texts apart, the window nearly all.
        if (((Window[0] ^ Candidate->Folded[0]) & Candidate->Kept[0]) != 0)
            continue;
        uint64_t Differ = 0;
        uint64_t KeptDiffer = 0;
        for (std::size_t Word = 0; Word < WindowWords; ++Word) {
            Differ |= (Window[Word] ^ Candidate->Folded[Word]) & Candidate->Whole[Word];
            KeptDiffer |= (Window[Word] ^ Candidate->Folded[Word]) & Candidate->Kept[Word];
        }
        if (KeptDiffer != 0)
            continue;
        const uint64_t* TakenBytes = Candidate->Whole;
        std::size_t Taken = Candidate->Size;
        if (!Candidate->Windowed) {
            Taken = MatchedSize(Texts[Candidate->Index].Folded, Line.Folded(), At);
        } else if (Differ != 0) {
            TakenBytes = Candidate->Kept;
            Taken = Candidate->KeptSize < Candidate->Size && BlanksMayGo(Line.Folded(), At + Candidate->KeptSize) ? Candidate->KeptSize : 0;
        }
        // Of two that take as much, the one that stands whole ("Cls" before a trimmed "Cls ").
        if (Taken == 0 || Taken >= Below || Taken < Size || (Taken == Size && (Taken != Candidate->Size || Best == nullptr)))
            continue;
        const std::string& Text = Texts[Candidate->Index].Text;
        bool AsListed = false;
        if (Candidate->Windowed) {
            uint64_t Listed[WindowWords];
            std::memcpy(Listed, Place, sizeof Listed);
            uint64_t ListedDiffer = 0;
            for (std::size_t Word = 0; Word < WindowWords; ++Word)
                ListedDiffer |= (Listed[Word] ^ Candidate->Listed[Word]) & TakenBytes[Word];
            AsListed = ListedDiffer == 0;
        } else {
            AsListed = Bytes.substr(At, Taken) == std::string_view(Text).substr(0, Taken);
        }
        if (!AsListed) {
            const std::string_view Typed = Bytes.substr(At, Taken);
            // Names are listed in capitals; a keyword typed so is a name.
            if (HasLowerCase(Text) && HasLetter(Typed) && !HasLowerCase(Typed))
                continue;
            if (IsNameByte(static_cast<unsigned char>(Text[Taken - 1])) && At + Taken < Bytes.size()
                && IsNameByte(static_cast<unsigned char>(Bytes[At + Taken])))
                continue;
        }
        Best = &Texts[Candidate->Index];
        Size = Taken;
    }
    return Best;
}

uint8_t TKeywordIndex::SkipBytes(int32_t Key) const
{
    const auto Found = std::lower_bound(Skips.begin(), Skips.end(), std::make_pair(Key, uint8_t{0}));
    return Found != Skips.end() && Found->first == Key ? Found->second : 0;
}

bool TKeywordIndex::BuiltIn(int32_t Key) const
{
    return std::binary_search(BuiltInKeys.begin(), BuiltInKeys.end(), Key);
}
