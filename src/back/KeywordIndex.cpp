#include "KeywordIndex.h"

#include "KeywordTables.h"
#include "LineRecords.h"

#include <algorithm>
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

// Size bytes (eight at most) as one number, the first the lowest.
uint64_t PrefixOf(const char* Bytes, std::size_t Size)
{
    uint64_t Prefix = 0;
    for (std::size_t K = Size; K-- > 0;)
        Prefix = Prefix << 8 | static_cast<unsigned char>(Bytes[K]);
    return Prefix;
}

// How much of the line at At the text takes, both folded, or 0 when it does
// not stand there. The blanks a text ends with may be missing at the line's
// end, which a listing trims, and before a byte that ends a word anyway, as
// a person types "If(A=1)".
std::size_t MatchedSize(std::string_view Text, std::string_view Line, std::size_t At)
{
    const std::size_t Room = Line.size() - At;
    if (Text.size() <= Room && Line.compare(At, Text.size(), Text) == 0)
        return Text.size();
    const std::size_t Blanks = Text.find_last_not_of(' ') + 1;
    if (Blanks == Text.size() || Blanks > Room || Line.compare(At, Blanks, Text, 0, Blanks) != 0)
        return 0;
    const std::size_t End = At + Blanks;
    if (End == Line.size())
        return Blanks;
    const unsigned char Next = static_cast<unsigned char>(Line[End]);
    return Next == ' ' || IsNameByte(Next) ? 0 : Blanks;
}

} // namespace

TKeywordIndex::TKeywordIndex(const TAMOSHandler& Handler, const std::vector<TLibraryNames>& Libraries, TTextForm Form)
    : Buckets(1 << 16), CapitalPairs(1 << 16), TextForm(Form)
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
            Texts.push_back(TKeywordText{Text, Folded, {}, {}, Token->SkipBytes});
        }
        Texts[At->second].Keys.push_back(Token->ID);
    }
    std::sort(Skips.begin(), Skips.end());
    for (uint32_t Index = 0; Index < Texts.size(); ++Index) {
        const std::string& Text = Texts[Index].Folded;
        // The bytes before the text's last blanks, which must stand in the line.
        const std::size_t Kept = std::min(Text.find_last_not_of(' ') + 1, PrefixBytes);
        TCandidate Candidate{PrefixOf(Text.data(), Kept), PrefixOf(std::string(Kept, '\xFF').data(), Kept), Index,
                             static_cast<uint32_t>(Text.size())};
        const std::size_t In = Bucket(static_cast<unsigned char>(Text[0]), Text.size() > 1 ? static_cast<unsigned char>(Text[1]) : 0);
        Buckets[In].push_back(Candidate);
        if (Texts[Index].Text.size() > 1 && IsCapital(Texts[Index].Text[0]) && IsCapital(Texts[Index].Text[1]))
            CapitalPairs[In] = true;
    }
    for (std::vector<TCandidate>& In : Buckets)
        std::stable_sort(In.begin(), In.end(),
                         [](const TCandidate& A, const TCandidate& B) { return A.Size > B.Size; });
    for (const TTokenEntries& Table : {FixedTokens, BuiltInKeywords})
        for (const TTokenDefinition& Entry : Table)
            BuiltInKeys.push_back(Entry.ID);
    std::sort(BuiltInKeys.begin(), BuiltInKeys.end());
    std::map<int32_t, const std::string*> Takes;
    for (const TLibraryNames& Library : Libraries)
        for (const TLibraryToken& Token : Library.Tokens)
            Takes.emplace(Library.Number * 65536 + Token.Offset, &Token.Parameters);
    for (TKeywordText& Text : Texts) {
        Text.BuiltIn = BuiltIn(Text.Keys.front());
        if (Text.Keys.size() > 1)
            for (const int32_t Key : Text.Keys)
                Text.Takes.push_back(Takes.count(Key) != 0 ? *Takes[Key] : std::string());
    }
}

std::size_t TKeywordIndex::Bucket(unsigned char First, unsigned char Second)
{
    return std::size_t{FoldCase(First)} << 8 | FoldCase(Second);
}

const TKeywordText* TKeywordIndex::Match(std::string_view Line, std::string_view Folded, std::size_t At, std::size_t& Size,
                                         std::size_t Below) const
{
    const unsigned char First = static_cast<unsigned char>(Line[At]);
    const bool Last = At + 1 == Line.size();
    const TKeywordText* Best = nullptr;
    Size = 0;
    const uint64_t LinePrefix = PrefixOf(Folded.data() + At, PrefixBytes);
    // Texts of two bytes or more; of one byte; and, at the line's end, those
    // whose second byte is a blank the trimming took.
    const std::size_t Pair = Last ? SIZE_MAX : Bucket(First, static_cast<unsigned char>(Line[At + 1]));
    // A place that begins with two capitals, as names are listed, holds a
    // keyword only of those whose text begins so.
    if (Pair != SIZE_MAX && IsCapital(Line[At]) && IsCapital(Line[At + 1]) && !CapitalPairs[Pair])
        return nullptr;
    const std::size_t Candidates[3] = {Pair, Bucket(First, 0), Last ? Bucket(First, ' ') : SIZE_MAX};
    for (const std::size_t In : Candidates) {
        if (In == SIZE_MAX)
            continue;
        for (const TCandidate& Candidate : Buckets[In]) {
            if (Candidate.Size < Size)
                break;
            // The first eight bytes tell most texts apart.
            if ((LinePrefix & Candidate.Mask) != Candidate.Prefix)
                continue;
            const uint32_t Index = Candidate.Index;
            const std::string& Text = Texts[Index].Text;
            // Of two that take as much, the one that stands whole ("Cls" before a trimmed "Cls ").
            const std::size_t Taken = MatchedSize(Texts[Index].Folded, Folded, At);
            if (Taken == 0 || Taken >= Below || Taken < Size || (Taken == Size && (Taken != Text.size() || Best == nullptr)))
                continue;
            const std::string_view Typed = Line.substr(At, Taken);
            if (Typed != std::string_view(Text).substr(0, Taken)) {
                // Names are listed in capitals; a keyword typed so is a name.
                if (HasLowerCase(Text) && HasLetter(Typed) && !HasLowerCase(Typed))
                    continue;
                if (IsNameByte(static_cast<unsigned char>(Text[Taken - 1])) && At + Taken < Line.size()
                    && IsNameByte(static_cast<unsigned char>(Line[At + Taken])))
                    continue;
            }
            Best = &Texts[Index];
            Size = Taken;
        }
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
