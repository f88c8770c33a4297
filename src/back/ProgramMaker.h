#pragma once
// A whole listing made into a program's bytes: its lines' records, each
// procedure's distance to its End Proc, the header and the banks.
#include "KeptRecords.h"
#include "KeywordIndex.h"
#include "LineReader.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a listing's line records come to: their bytes, and whether the
// built-in table knows every keyword among them.
struct TSourceFacts {
    std::size_t Size = 0;
    bool BuiltInOnly = true;
};

// The line records a listing holds, whole.
struct TMadeSource {
    std::string Records;
    bool BuiltInOnly = true;
};

// Where records go as they are made, in order.
using TRecordsOut = std::function<void(std::string_view Records)>;

// The records of every line of Listing (LF or CR LF line ends), in UTF-8
// as /u writes it when Utf8 is set, given to Out a piece at a time: only an
// open procedure's lines wait for its End Proc, so a large listing is never
// held whole as records. Throws TListingError for a line that cannot be a
// record, and for a procedure without its End Proc: what Out had by then is
// no program. Style tells how the records hold what the listing does not show.
// With Kept, the records of the program replaced, a line listed as one of
// them was keeps that record (and tells nothing of its keywords).
TSourceFacts WriteSource(const TKeywordIndex& Keywords, std::string_view Listing, bool Utf8, TLineStyle Style,
                         const TRecordsOut& Out, TKeptRecords* Kept = nullptr);
// The same records, whole.
TMadeSource MakeSource(const TKeywordIndex& Keywords, std::string_view Listing, bool Utf8 = false,
                       TLineStyle Style = TLineStyle::Counted, TKeptRecords* Kept = nullptr);

// How a program of Header holds its lines.
TLineStyle LineStyleOf(std::string_view Header);

// The header of a new program: the built-in table's when it knows every keyword.
std::string NewHeader(bool BuiltInOnly);
// A program's header text marked untested, as the editor saves a program changed since its last test.
std::string UntestedHeader(std::string_view Header);

// What a program file holds before its records: Header (16 bytes) and the
// length of its records, SourceSize. The records and the banks follow.
std::string ProgramHead(std::string_view Header, std::size_t SourceSize);
