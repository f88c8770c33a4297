#pragma once
// The decoders of the bank kinds with a layout of their own, each adding
// its bank's files and index lines to a TBankOutput.
#include "BankFiles.h"
#include "BankReader.h"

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
    std::vector<std::string>* Messages = nullptr;
    // What the bank's index line lists as written, after its .abk.
    std::vector<std::string> Written;
    // The index lines below the bank's own, one a file or an item.
    std::vector<std::string> Details;

    // A file of the bank, named relative to the banks folder.
    void Add(const std::string& Name, std::string_view Bytes) { (*Sink)(TBankPiece{Name, Bytes, true}); }
    // A file of the bank made in pieces, each handed on as it comes.
    std::function<void(std::string_view, bool)> Pieces(std::string Name)
    {
        return [this, Name = std::move(Name)](std::string_view Bytes, bool Last) { (*Sink)(TBankPiece{Name, Bytes, Last}); };
    }
    // What the bank may still make, in bytes: the planes unpacked, colour
    // numbers, RGB and filtered rows of every image and sheet, the sounds
    // and texts. Its items may share their bytes, so a bank of offsets to
    // one long sound could ask for the sound over and over: the limit keeps
    // what a bank costs in step with its size.
    uint64_t Budget = 0;

    // A message about the bank, prefixed by its name.
    void Problem(const std::string& Text) { Problem(Prefix, Text); }
    // A message about one of its files (or items), named as written.
    void Problem(const std::string& Item, const std::string& Text) { Messages->push_back(Item + ": " + Text); }
    // The items left out for want of budget: told once, for the whole bank.
    uint64_t OverBudget = 0;

    // Takes Bytes from the budget; false, counted in OverBudget, when they are not there.
    bool Spend(uint64_t Bytes)
    {
        if (Bytes > Budget) {
            ++OverBudget;
            return false;
        }
        Budget -= Bytes;
        return true;
    }
};

// A bank's budget: this many times its size, and a little more.
constexpr uint64_t BudgetPerByte = 64;
constexpr uint64_t BudgetBase = 1 << 20;

// Names for files taken from the file's own names: only letters, digits,
// '-' and '_' are kept, behind the item's number, so that no two collide
// and none leaves the folder. Number is written with at least Digits digits.
std::string NumberedName(unsigned Number, unsigned Digits, std::string_view FromFile);
// "1 image", "3 images": Count and its noun, as the index lists them.
std::string Counted(uint64_t Count, const std::string& Noun);
// "32x16, 4 planes": an image's size as the index lists it.
std::string ImageSize(uint32_t Width, uint32_t Height, uint32_t Depth);
// The digits a numbering up to Count takes, at least Least.
unsigned NumberDigits(uint64_t Count, unsigned Least);
// Text from the file, in UTF-8 when Utf8 (each byte from 0x80 the ISO-8859-1 character).
std::string FileText(std::string_view Bytes, bool Utf8);

// Sprites ("AmSp") and icons ("AmIc"): Prefix/001.png … and Prefix/sheet.png.
void ExportImageBank(const TBank& Bank, TBankOutput& Out);
// "Pac.Pic.": Prefix.png.
void ExportPackedPicture(const TBank& Bank, TBankOutput& Out);
// "Samples ": Prefix/01-name.wav … at their stored rates.
void ExportSamples(const TBank& Bank, TBankOutput& Out);
// "Music   ": Prefix/instruments/01-name.wav … at MusicRate.
void ExportMusic(const TBank& Bank, TBankOutput& Out);
// "Resource": Prefix/images/001.png …, Prefix/messages.txt, Prefix/programs/1.txt ….
void ExportResource(const TBank& Bank, TBankOutput& Out);

// Music banks store no rate, their notes set the pitch: instruments are
// written at the rate a PAL Amiga plays period 428 (the note C-2) at.
constexpr unsigned MusicRate = 8287;
