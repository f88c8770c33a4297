#pragma once
// The banks of a file found and bounded: where each starts, what kind it
// is, and how many of the bytes it claims are really there.
#include "FieldCursor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Count u32 offsets from In, as many of them as the data holds; never a failure.
std::vector<uint32_t> ReadOffsets(TFieldCursor& In, uint32_t Count);

// The AmBk header before a bank's data: "AmBk", number, flags, size, name.
constexpr std::size_t AmBkHeaderSize = 20;

// One bank of a file.
struct TBank {
    // Sprites are bank 1 and icons bank 2, which their banks do not store.
    unsigned Number = 0;
    // "AmSp", "AmIc" or the AmBk's 8-character name, as the file has it.
    std::string Name;
    // The AmBk's flags word; -1 for sprites and icons, which have none.
    int Flags = -1;
    // The bank's bytes as far as the file holds them, its header included:
    // what AMOS saves as the bank's own file.
    std::string_view Bytes;
    // How many bytes the bank claims beyond the end of the file.
    uint64_t Missing = 0;
    // False when the file ends before the bank says how long it is: Missing
    // is then the least it lacks.
    bool MissingExact = true;

    // An AmBk's data after its header, as far as the file holds it.
    std::string_view Data() const { return Bytes.substr(Bytes.size() < AmBkHeaderSize ? Bytes.size() : AmBkHeaderSize); }
};

// Whether Bytes start as a bank file does: a list of banks or one bank.
bool StartsAsBankFile(std::string_view Bytes);

// The banks part of a program, as ReadBanks reads it: "AmBs", the count,
// then the banks as they are.
std::string MakeBankList(const std::vector<std::string>& Banks);

// The banks of a program, a loose bank or a multi-bank file, in order; what
// does not add up (a file of neither kind, banks the count promises but the
// file lacks) goes to Messages.
std::vector<TBank> ReadBanks(std::string_view File, std::vector<std::string>& Messages);
