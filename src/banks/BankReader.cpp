#include "BankReader.h"

#include "FileUtils.h"

namespace {

constexpr std::size_t ProgramHeaderSize = 16;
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
    TBankReader Reader(Bytes, 4);
    const uint32_t Count = Reader.Word();
    uint64_t Size = 6 + 64;
    for (uint32_t Image = 0; Image < Count; ++Image) {
        const uint64_t Width = Reader.Word(), Height = Reader.Word(), Depth = Reader.Word();
        Reader.Skip(4);
        if (Reader.Short) {
            Exact = false;
            return Size + uint64_t(Count - Image) * 10;
        }
        const uint64_t Data = Width * 2 * Height * Depth;
        Reader.Skip(Data);
        Size += 10 + Data;
        if (Reader.Short) {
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
        TBankReader Reader(Bytes, 4);
        Bank.Number = Reader.Word();
        Bank.Flags = static_cast<int>(Reader.Word());
        Size = 12 + (Reader.Long() & 0x0FFFFFFF);
        Bank.Name = std::string(Reader.Take(8));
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
    TBankReader Reader(Bytes, 4);
    const uint32_t Count = Reader.Word();
    std::vector<TBank> Banks;
    while (Banks.size() < Count) {
        TBank Bank;
        std::string_view Rest = Bytes.substr(Reader.Offset());
        if (!ReadBank(Rest, Bank)) {
            Messages.push_back("banks: " + std::to_string(Count - Banks.size()) + " of " + std::to_string(Count) +
                               (Rest.empty() ? " missing at the end of the file" : " unreadable: no bank starts at byte " + std::to_string(Reader.Offset())));
            break;
        }
        Reader.Skip(Bank.Bytes.size());
        Banks.push_back(Bank);
        if (Bank.Missing > 0)
            break;
    }
    return Banks;
}

} // namespace

uint32_t TBankReader::Word()
{
    const std::string_view B = Take(2);
    return B.size() == 2 ? static_cast<uint32_t>(WordBEAt(reinterpret_cast<const unsigned char*>(B.data()))) : 0;
}

uint32_t TBankReader::Long()
{
    const std::string_view B = Take(4);
    return B.size() == 4 ? static_cast<uint32_t>(LongBEAt(reinterpret_cast<const unsigned char*>(B.data()))) : 0;
}

std::string_view TBankReader::Take(uint64_t Count)
{
    const std::size_t Got = static_cast<std::size_t>(std::min<uint64_t>(Count, Left()));
    if (Got < Count) {
        Short = true;
    }
    const std::string_view Run = Bytes.substr(At, Got);
    At = Short ? Bytes.size() : At + Got;
    return Run;
}

std::vector<uint32_t> ReadOffsets(TBankReader& Reader, uint32_t Count)
{
    std::vector<uint32_t> Offsets;
    while (Offsets.size() < Count && Reader.Left() >= 4)
        Offsets.push_back(Reader.Long());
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
    if (StartsWith(File, "AMOS")) {
        TBankReader Reader(File, ProgramHeaderSize);
        Reader.Skip(Reader.Long());
        const std::string_view Rest = File.substr(Reader.Offset());
        // A program saved without banks may end with its source.
        if (Rest.empty() || Reader.Short)
            return {};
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
