#pragma once
// What every bank decoder writes to (its files, index lines, messages and
// budget), and the names and index texts of a bank's items.
#include "BankExport.h"
#include "DecodeBudget.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Where one bank's files go, and what the index says about them.
struct TBankOutput {
    // The bank's own part of every name: "1-sprites".
    std::string Prefix;
    bool Utf8 = false;
    const TBankSink* Sink = nullptr;
    const TBankTell* Tell = nullptr;
    // What the bank's index line lists as written, after its .abk.
    std::vector<std::string> Written;
    // The index lines below the bank's own, one a file or an item, each ended.
    std::string Details;
    // What the whole export's index holds so far, and the bank's items left
    // out of it once that reached IndexCap.
    uint64_t* IndexHeld = nullptr;
    uint64_t Unlisted = 0;
    TDecodeBudget Budget;

    // An index line below the bank's own, unless the index is full.
    void Detail(const std::string& Line);

    // A file of the bank, named relative to the banks folder.
    void Add(const std::string& Name, std::string_view Bytes) { (*Sink)(TBankPiece{Name, Bytes, true}); }
    // A file of the bank made in pieces, each handed on as it comes.
    std::function<void(std::string_view, bool)> Pieces(std::string Name)
    {
        return [this, Name = std::move(Name)](std::string_view Bytes, bool Last) { (*Sink)(TBankPiece{Name, Bytes, Last}); };
    }
    // A message about the bank, prefixed by its name.
    void Problem(const std::string& Text) { Problem(Prefix, Text); }
    // A message about one of its files (or items), named as written.
    void Problem(const std::string& Item, const std::string& Text) { (*Tell)(Item + ": " + Text); }
};

// The index is held until every bank is exported, to list them in the order
// of their numbers: a file of many empty items could make it far larger than
// the file, so past this the items are counted instead of listed.
constexpr uint64_t IndexCap = 16 << 20;

// A bank's budget: this many times its size, and a little more.
constexpr uint64_t BudgetPerByte = 64;
constexpr uint64_t BudgetBase = 1 << 20;

// Whether C may stand in a name taken from the file: no other character can
// lead out of the folder or make two names one.
bool KeptInName(char C);
// Names for files taken from the file's own names: only the characters
// KeptInName keeps, behind the item's number, so that no two collide and
// none leaves the folder. Number is written with at least Digits digits.
std::string NumberedName(unsigned Number, unsigned Digits, std::string_view FromFile);
// "1 image", "3 images": Count and its noun, as the index lists them.
std::string Counted(uint64_t Count, const std::string& Noun);
// "32x16, 4 planes": an image's size as the index lists it.
std::string ImageSize(uint32_t Width, uint32_t Height, uint32_t Depth);
// The digits a numbering up to Count takes, at least Least.
unsigned NumberDigits(uint64_t Count, unsigned Least);
// Text from the file, in UTF-8 when Utf8 (each byte from 0x80 the ISO-8859-1 character).
std::string FileText(std::string_view Bytes, bool Utf8);
// Text from the file for a line of the index or a message: FileText with
// each control byte shown as \xNN, so that none can end or change the line.
std::string LineFileText(std::string_view Bytes, bool Utf8);
// How every text file of a banks folder ends its lines: as the listing does.
constexpr const char* TextLineEnd = "\r\n";
// Text with each line end it holds (CR LF, CR or LF) made TextLineEnd.
std::string WithTextLineEnds(std::string_view Text);
