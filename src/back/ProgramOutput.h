#pragma once
// The way back's step for one listing: the program beside it, made from its
// lines and its banks folder, or onto standard output.
#include "KeptRecords.h"
#include "KeywordIndex.h"
#include "Platform.h"

#include <ostream>
#include <string>
#include <string_view>

// The line records of Program, a program's bytes (which must outlive them),
// found by their listing as Lister lists them; Name names it in messages.
TKeptRecords KeptRecordsOf(TAMOSHandler& Lister, const std::string& Name, const TFileBytes& Program);

// The name of the program made from the listing ListingName: the program
// already beside it ("NAME.amos" in any case), or else "NAME.AMOS".
std::string ProgramName(const std::string& ListingName);

// Makes the program of Listing, the bytes of the listing ListingName (in
// UTF-8 with Utf8), and writes it in place of Program, the program beside
// the listing (whole or not at all), or with ToOutput onto Output alone. The banks are those of
// NAME.banks/ when it stands beside the listing, else those of Program, or
// none; a new program's header is its tables'. Each line listed as one of
// Program's was, as Lister lists it, keeps that line's record. Throws TListingError for a
// listing that cannot be a program; gives why else nothing was made, or
// nothing. Either way an existing program stays as it was. A program that
// cannot be written ends the run (TRunError).
std::string MakeProgramFile(const TKeywordIndex& Keywords, TAMOSHandler& Lister, const std::string& ListingName, std::string_view Listing,
                            bool Utf8, const std::string& Program, bool ToOutput, std::ostream& Output);
