#include "KeptRecords.h"

#include "LineReader.h"
#include "LineRecords.h"

#include <algorithm>
#include <functional>

namespace {

// A record holds at least its length, indentation and end code.
constexpr std::size_t LeastRecord = 4;
// The lines of one hash but another text that one search passes by.
constexpr int ForeignHashes = 16;

uint64_t HashOf(std::string_view Line)
{
    const std::size_t Hash = std::hash<std::string_view>{}(Line);
    return static_cast<uint32_t>(Hash ^ (static_cast<uint64_t>(Hash) >> 32));
}

} // namespace

TKeptRecords::TKeptRecords(std::string_view Source, std::string Text)
    : Source(Source), Listing(std::move(Text))
{
    for (std::size_t At = 0; At + LeastRecord <= Source.size() && Source[At] != 0;) {
        const std::size_t Size = 2 * std::size_t{static_cast<unsigned char>(Source[At])};
        if (Size < LeastRecord || At + Size > Source.size() || RecordStarts.size() == MostLines)
            break;
        RecordStarts.push_back(static_cast<uint32_t>(At));
        At += Size;
    }
    for (std::size_t At = 0; At < Listing.size() && LineStarts.size() <= RecordStarts.size(); TakeListingLine(Listing, At))
        LineStarts.push_back(static_cast<uint32_t>(At));
    // A listing leaves out a last empty record; every other record is a line.
    const bool LastLeftOut = RecordStarts.size() == LineStarts.size() + 1
        && Source[RecordStarts.back()] == static_cast<char>(LeastRecord / 2);
    if (Listing.size() > UINT32_MAX || (LineStarts.size() != RecordStarts.size() && !LastLeftOut)) {
        LineStarts.clear();
        return;
    }
    Hashed.reserve(LineStarts.size());
    for (uint32_t Index = 0; Index < LineStarts.size(); ++Index)
        Hashed.push_back(HashOf(LineText(Index)) << 32 | Index);
    std::sort(Hashed.begin(), Hashed.end());
}

std::string_view TKeptRecords::LineText(uint32_t Index) const
{
    std::size_t At = LineStarts[Index];
    return TakeListingLine(Listing, At);
}

std::string_view TKeptRecords::Find(std::string_view Line)
{
    if (LineStarts.empty() || Line.find(UnreadableLine.substr(0, 11)) != std::string_view::npos)
        return std::string_view();
    const uint64_t Hash = HashOf(Line);
    // The first line listed so in [From, To) of the lines of Line's hash; the
    // others of that hash are passed by, up to a few, as the hash rarely
    // joins two texts and a listing made to join many gets no line kept.
    const auto FirstSame = [&](std::vector<uint64_t>::const_iterator From, std::vector<uint64_t>::const_iterator To) {
        for (int Left = ForeignHashes; From != To && *From >> 32 == Hash && Left > 0; ++From, --Left)
            if (LineText(static_cast<uint32_t>(*From)) == Line)
                return From;
        return Hashed.cend();
    };
    const auto First = std::lower_bound(Hashed.cbegin(), Hashed.cend(), Hash << 32);
    const auto Behind = FirstSame(std::lower_bound(First, Hashed.cend(), Hash << 32 | Next), Hashed.cend());
    if (Behind == Hashed.cend())
        return std::string_view();
    const uint32_t Index = static_cast<uint32_t>(*Behind);
    if (Index != Next && (FirstSame(First, Behind) != Hashed.cend() || FirstSame(Behind + 1, Hashed.cend()) != Hashed.cend()))
        return std::string_view();
    Next = Index + 1;
    const std::size_t Start = RecordStarts[Index];
    return Source.substr(Start, 2 * std::size_t{static_cast<unsigned char>(Source[Start])});
}
