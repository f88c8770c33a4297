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

bool HasLowerCase(std::string_view Text)
{
    return std::any_of(Text.begin(), Text.end(), [](char C) { return C >= 'a' && C <= 'z'; });
}

bool HasLetter(std::string_view Text)
{
    return std::any_of(Text.begin(), Text.end(), [](char C) { return FoldCase(static_cast<unsigned char>(C)) >= 'a' && FoldCase(static_cast<unsigned char>(C)) <= 'z'; });
}

// How much of Line at At Text takes, or 0 when it does not stand there.
std::size_t MatchedSize(std::string_view Text, std::string_view Line, std::size_t At)
{
    std::size_t K = 0;
    for (; K < Text.size(); ++K) {
        if (At + K == Line.size())
            return Text.find_first_not_of(' ', K) == std::string_view::npos ? K : 0;
        if (FoldCase(static_cast<unsigned char>(Line[At + K])) != FoldCase(static_cast<unsigned char>(Text[K])))
            return 0;
    }
    return K;
}

} // namespace

TKeywordIndex::TKeywordIndex(const TAMOSHandler& Handler) : Buckets(1 << 16)
{
    std::map<std::string, std::size_t> Known;
    for (const auto& [Token, Text] : Handler.ListedEntries()) {
        if (!IsKeywordKey(Token->ID) || Text.empty())
            continue;
        Skips.emplace_back(Token->ID, Token->SkipBytes);
        const auto [At, New] = Known.emplace(Text, Texts.size());
        if (New)
            Texts.push_back(TKeywordText{Text, {}});
        Texts[At->second].Keys.push_back(Token->ID);
    }
    std::sort(Skips.begin(), Skips.end());
    for (uint32_t Index = 0; Index < Texts.size(); ++Index) {
        const std::string& Text = Texts[Index].Text;
        Buckets[Bucket(static_cast<unsigned char>(Text[0]), Text.size() > 1 ? static_cast<unsigned char>(Text[1]) : 0)].push_back(Index);
    }
    for (std::vector<uint32_t>& In : Buckets)
        std::stable_sort(In.begin(), In.end(), [this](uint32_t A, uint32_t B) { return Texts[A].Text.size() > Texts[B].Text.size(); });
    for (const TTokenDefinition* Table : {FixedTokens, BuiltInKeywords})
        for (std::size_t Index = 0; Index < (Table == FixedTokens ? FixedTokenCount : BuiltInKeywordCount); ++Index)
            BuiltInKeys.push_back(Table[Index].ID);
    std::sort(BuiltInKeys.begin(), BuiltInKeys.end());
}

std::size_t TKeywordIndex::Bucket(unsigned char First, unsigned char Second)
{
    return std::size_t{FoldCase(First)} << 8 | FoldCase(Second);
}

const TKeywordText* TKeywordIndex::Match(std::string_view Line, std::size_t At, std::size_t& Size, std::size_t Below) const
{
    const unsigned char First = static_cast<unsigned char>(Line[At]);
    const bool Last = At + 1 == Line.size();
    const TKeywordText* Best = nullptr;
    Size = 0;
    // Texts of two bytes or more; of one byte; and, at the line's end, those
    // whose second byte is a blank the trimming took.
    const std::size_t Candidates[3] = {Last ? SIZE_MAX : Bucket(First, static_cast<unsigned char>(Line[At + 1])), Bucket(First, 0),
                                       Last ? Bucket(First, ' ') : SIZE_MAX};
    for (const std::size_t In : Candidates) {
        if (In == SIZE_MAX)
            continue;
        for (const uint32_t Index : Buckets[In]) {
            const std::string& Text = Texts[Index].Text;
            if (Text.size() < Size)
                break;
            // Of two that take as much, the one that stands whole ("Cls" before a trimmed "Cls ").
            const std::size_t Taken = MatchedSize(Text, Line, At);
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
