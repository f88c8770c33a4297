#pragma once
// The line records of a program being replaced, found again by the text its
// listing shows for each: a line that the new listing shows as it was keeps
// its record whole, with what the editor filled in when it last tested it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TKeptRecords {
public:
    // Source: the replaced program's line records, from its first (held by
    // the caller while this is used); Listing:
    // their listing, in the Amiga's bytes, with LF or CR LF line ends. Where
    // the two do not pair line for record (a listing that shows several
    // records as one line, or a program past MostLines), none is kept.
    TKeptRecords(std::string_view Source, std::string Listing);

    // The record listed as Line, in the order of the records: the one right
    // behind the one found last, or the only one listed so (a line moved,
    // or one behind lines taken out or changed). Empty when there is none,
    // and for a line whose text does not tell its record (an unreadable
    // line's marker).
    std::string_view Find(std::string_view Line);

    static constexpr std::size_t MostLines = std::size_t{1} << 22;

private:
    std::string_view LineText(uint32_t Index) const;

    std::string_view Source;
    std::string Listing;
    // Where each line begins in Listing, and its record in Source.
    std::vector<uint32_t> LineStarts;
    std::vector<uint32_t> RecordStarts;
    // Each line's hash (high half) and number (low half), in order.
    std::vector<uint64_t> Hashed;
    uint32_t Next = 0;
};
