#pragma once
// A program's memory banks as the files people open: each bank as itself
// (.abk), its images as PNG, its sounds as WAV, its texts as text, and an
// index of them all. Pure: the files are handed on as they are made, the
// driver writes them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One file of a program's banks folder.
struct TBankFile {
    // Relative to the banks folder, '/'-separated: "1-sprites/001.png".
    std::string Name;
    std::string Bytes;
};

// A piece of a file as it is made. A file's pieces come in order, the one
// with Last set ending it, and one file's pieces may come between another's.
struct TBankPiece {
    const std::string& Name;
    std::string_view Bytes;
    bool Last;
};

// Takes each file piece by piece as it is made, so that neither the
// folder's files nor a large image need be held whole.
using TBankSink = std::function<void(const TBankPiece&)>;

// Takes each message as it comes: banks cut short, sizes past the data,
// unknown layouts.
using TBankTell = std::function<void(const std::string& Message)>;

// The banks of FileBytes: a whole program (header, source, "AmBs" and its
// banks), a loose bank (starting "AmSp", "AmIc" or "AmBk") or several
// ("AmBs", a count, the banks). Each file goes to Sink, the banks' in
// file order and "index.txt" last; none when there are no banks; what
// went wrong goes to Tell. Texts are in UTF-8 when Utf8 is set, else as the
// file holds them. Never throws on what the file holds: a size past its end
// is a message, and nothing is read outside it. Gives the banks' own lines
// of the index, one a bank, for the verbose report.
std::vector<std::string> ExportBanks(std::string_view FileBytes, bool Utf8, const TBankSink& Sink, const TBankTell& Tell);

// The index's name in the banks folder.
inline const std::string IndexName = "index.txt";

// Adds to Index the files of its folder that the export did not write, under
// a heading of their own; nothing when there are none.
void AddNotWritten(std::string& Index, const std::vector<std::string>& Names);

struct TBankExport {
    std::vector<std::string> Messages;
    // One line a bank, as index.txt has it.
    std::vector<std::string> Banks;
    // Every file, in the order each ended.
    std::vector<TBankFile> Files;
};

// The banks of FileBytes with all their files held, for a look at them as a whole.
TBankExport CollectBanks(std::string_view FileBytes, bool Utf8);
