#pragma once
// The way back's step for one listing: the program beside it, made from its
// lines and its banks folder, or from standard input onto standard output.
#include "KeywordIndex.h"

#include <ostream>
#include <string>

// The name of the program made from the listing ListingName: the program
// already beside it ("NAME.amos" in any case), or else "NAME.AMOS".
std::string ProgramName(const std::string& ListingName);

// Makes the program of the listing ListingName ("-": standard input) and
// writes it in place of the program beside it, whole or not at all, or with
// ToOutput onto Output alone. The banks are those of NAME.banks/ when it
// stands beside the listing, else those of the program replaced. A listing
// that cannot be a program is told on Problems, as NAME:LINE:COLUMN, and
// leaves everything as it was: false. A program that cannot be written
// ends the run (TRunError).
bool MakeProgramFile(const TKeywordIndex& Keywords, const std::string& ListingName, bool ToOutput, std::ostream& Output,
                     std::ostream& Problems);
