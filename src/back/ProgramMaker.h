#pragma once
// A whole listing made into a program's bytes: its lines' records, each
// procedure's distance to its End Proc, the header and the banks.
#include "KeywordIndex.h"
#include "LineReader.h"

#include <string>
#include <string_view>
#include <vector>

// The line records a listing holds, and whether the built-in table knows
// every keyword among them.
struct TMadeSource {
    std::string Records;
    bool BuiltInOnly = true;
};

// The records of every line of Listing (LF or CR LF line ends), in UTF-8
// as /u writes it when Utf8 is set. Throws TListingError for a line that
// cannot be a record, and for a procedure without its End Proc.
// Style tells how the records hold what the listing does not show.
TMadeSource MakeSource(const TKeywordIndex& Keywords, std::string_view Listing, bool Utf8 = false,
                       TLineStyle Style = TLineStyle::Counted);

// How a program of Header holds its lines.
TLineStyle LineStyleOf(std::string_view Header);

// The header of a new program: the built-in table's when it knows every keyword.
std::string NewHeader(bool BuiltInOnly);
// A program's header text marked untested, as the editor saves a program changed since its last test.
std::string UntestedHeader(std::string_view Header);

// What a program file holds before its records: Header (16 bytes) and the
// source's length. The records and the banks follow.
std::string ProgramHead(std::string_view Header, const TMadeSource& Source);
