#include "BankReader.h"

#include "FileUtils.h"
#include "ProgramLayout.h"

#include <algorithm>


namespace {

// How a list of banks and each kind of bank begin.
constexpr std::string_view ListMagic = "AmBs", SpritesMagic = "AmSp", IconsMagic = "AmIc", MemoryBankMagic = "AmBk";

bool StartsWith(std::string_view Bytes, std::string_view Magic)
{
    return Bytes.substr(0, Magic.size()) == Magic;
}

// The size of the sprite or icon bank at the start of Bytes, counted from
// its "AmSp" or "AmIc", without reading past the file. Where the file ends
// inside the image headers, the images not described count 10 bytes each
// and Exact is cleared: the size is then the least the bank claims.
uint64_t ImageBankSize(std::string_view Bytes, bool& Exact)
{
    TFieldCursor In(Bytes, 4);
    const uint32_t Count = In.Word();
    uint64_t Size = 6 + 64;
    // Without its count the bank claims no images.
    if (In.TakeError())
        return Size;
    for (uint32_t Image = 0; Image < Count; ++Image) {
        const uint64_t Width = In.Word(), Height = In.Word(), Depth = In.Word();
        In.Skip(4);
        if (In.TakeError()) {
            Exact = false;
            return Size + uint64_t(Count - Image) * 10;
        }
        const uint64_t Data = Width * 2 * Height * Depth;
        In.Skip(Data);
        Size += 10 + Data;
        if (In.TakeError()) {
            Exact = Image + 1 == Count;
            return Size + uint64_t(Count - Image - 1) * 10;
        }
    }
    return Size;
}

// The bank at the start of Bytes, bounded by the file; false when no bank starts there.
bool ReadBank(std::string_view Bytes, TBank& Bank)
{
    uint64_t Size = 0;
    if (StartsWith(Bytes, SpritesMagic) || StartsWith(Bytes, IconsMagic)) {
        Bank.Number = StartsWith(Bytes, SpritesMagic) ? 1 : 2;
        Bank.Name = std::string(Bytes.substr(0, 4));
        Size = ImageBankSize(Bytes, Bank.MissingExact);
    } else if (StartsWith(Bytes, MemoryBankMagic)) {
        TFieldCursor In(Bytes, 4);
        Bank.Number = In.Word();
        Bank.Flags = static_cast<int>(In.Word());
        Size = 12 + (In.Long() & 0x0FFFFFFF);
        Bank.Name = std::string(In.TakeUpTo(8));
        // A header cut before its size leaves only the least the bank lacks.
        Bank.MissingExact = !In.TakeError();
    } else {
        return false;
    }
    Bank.Bytes = Bytes.substr(0, static_cast<std::size_t>(std::min<uint64_t>(Size, Bytes.size())));
    Bank.Missing = Size - Bank.Bytes.size();
    return true;
}

// The banks of an "AmBs" list: a count, then the banks one after another.
std::vector<TBank> ReadBankList(std::string_view Bytes, std::vector<std::string>& Messages)
{
    TFieldCursor In(Bytes, 4);
    const uint32_t Count = In.Word();
    std::vector<TBank> Banks;
    // A list cut before its count promises no banks.
    if (In.TakeError())
        return Banks;
    while (Banks.size() < Count) {
        TBank Bank;
        std::string_view Rest = Bytes.substr(In.Offset());
        if (!ReadBank(Rest, Bank)) {
            Messages.push_back("banks: " + std::to_string(Count - Banks.size()) + " of " + std::to_string(Count) +
                               (Rest.empty() ? " missing at the end of the file" : " unreadable: no bank starts at byte " + std::to_string(In.Offset())));
            break;
        }
        In.Skip(Bank.Bytes.size());
        Banks.push_back(Bank);
        if (Bank.Missing > 0)
            break;
    }
    return Banks;
}

} // namespace

std::string MakeBankList(const std::vector<std::string>& Banks)
{
    std::string List(ListMagic);
    AppendBigEndian(List, static_cast<uint32_t>(Banks.size()), 2);
    for (const std::string& Bank : Banks)
        List += Bank;
    return List;
}

std::vector<uint32_t> ReadOffsets(TFieldCursor& In, uint32_t Count)
{
    std::vector<uint32_t> Offsets;
    while (Offsets.size() < Count && In.Left() >= 4)
        Offsets.push_back(In.Long());
    return Offsets;
}

bool StartsAsBankFile(std::string_view Bytes)
{
    for (const std::string_view Magic : {ListMagic, SpritesMagic, IconsMagic, MemoryBankMagic})
        if (StartsWith(Bytes, Magic))
            return true;
    return false;
}

std::vector<TBank> ReadBanks(std::string_view File, std::vector<std::string>& Messages)
{
    if (StartsWith(File, ListMagic))
        return ReadBankList(File, Messages);
    if (StartsWith(File, ProgramMagic)) {
        TFieldCursor In(File, ProgramHeaderSize);
        In.Skip(In.Long());
        // A program saved without banks may end with its source.
        if (In.TakeError() || In.Left() == 0)
            return {};
        const std::string_view Rest = File.substr(In.Offset());
        if (!StartsWith(Rest, ListMagic)) {
            Messages.push_back("banks: no bank list after the source");
            return {};
        }
        return ReadBankList(Rest, Messages);
    }
    TBank Bank;
    if (ReadBank(File, Bank))
        return {Bank};
    Messages.push_back("banks: neither a program nor a bank file");
    return {};
}
