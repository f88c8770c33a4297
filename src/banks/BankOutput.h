#pragma once
// The banks switch's step for one input: its banks written into a folder
// beside it.
#include <ostream>
#include <string>
#include <string_view>

struct TBankOptions {
    // Texts in UTF-8, as the listing under the same switch.
    bool Utf8 = false;
    // A line a bank on the messages.
    bool Verbose = false;
    // No file written: the index shown on the messages instead.
    bool ScreenOnly = false;
};

// How every banks folder's name ends.
inline const std::string BanksFolderEnd = ".banks";

// The folder of InputName's banks: a program's extension replaced by
// ".banks" (appended when it has none), "game.amos" -> "game.banks"; a bank
// file's whole name followed by it, "game.abk" -> "game.abk.banks", so that
// no two inputs share one.
std::string BanksFolderName(const std::string& InputName, bool BankFile);

// True when InputName starts as a loose bank file does ("AmBs", "AmSp",
// "AmIc" or "AmBk"): it has banks and no listing.
bool IsBankFile(const std::string& InputName);

// Writes the banks in Bytes, the whole of InputName (a program or a bank
// file, read already), into its banks folder, each file whole or not at all
// and as soon as it is made; an input without banks writes nothing. Files
// in the folder this export did not write are left as they are, listed at
// the end of the index and counted in a message. What went wrong with the
// banks goes to Messages; a file that cannot be written ends the run
// (TRunError).
void WriteBanks(const std::string& InputName, std::string_view Bytes, const TBankOptions& Options, std::ostream& Messages);
