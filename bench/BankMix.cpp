// Writes one AMOS program made of real programs' banks: the banks after the
// source of every file under DIR, in sorted path order, repeated until BYTES
// of banks are reached, cut after a whole program's banks, behind a source
// of one line.
//
//   BankMix DIR FILE BYTES
//
// In every program the banks run from the "AmBs" after the source to the
// file's end, so each program's banks are taken whole without reading them.
#include "AmosBytes.h"
#include "CorpusFiles.h"
#include "SourceRecords.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One program's banks: their count and their bytes after "AmBs" and the count.
struct TBanks {
    uint32_t Count;
    std::string Bytes;
};

constexpr std::size_t CountBytes = 6;
constexpr uint32_t MostBanks = 0xFFFF;

std::vector<TBanks> ProgramBanks(const std::string& Directory)
{
    std::vector<TBanks> Found;
    for (const std::string& Bytes : CorpusFiles::SortedFiles(Directory)) {
        if (!CorpusFiles::IsSource(Bytes))
            continue;
        const std::size_t End = SourceRecords::SourceEnd(Bytes);
        if (Bytes.size() < End + CountBytes || Bytes.compare(End, 4, "AmBs") != 0)
            continue;
        TFieldCursor In(Bytes, End + 4);
        const uint32_t Count = In.Word();
        (void)In.TakeError(); // the size was checked above
        if (Count > 0)
            Found.push_back({Count, Bytes.substr(End + CountBytes)});
    }
    if (Found.empty())
        throw std::runtime_error("no program with banks under " + Directory);
    return Found;
}

void WriteMix(const std::string& Directory, const std::string& Filename, std::size_t BankBytes)
{
    const std::vector<TBanks> Programs = ProgramBanks(Directory);
    std::string Banks;
    uint32_t Count = 0;
    for (std::size_t I = 0; Banks.size() < BankBytes; I = (I + 1) % Programs.size()) {
        if (Count + Programs[I].Count > MostBanks)
            break;
        Banks += Programs[I].Bytes;
        Count += Programs[I].Count;
    }
    const std::string Source = Amos::Line(Amos::Text(0x0652, " the banks of real programs, repeated"));
    std::ofstream File(Filename, std::ios::binary | std::ios::trunc);
    File << Amos::File(Source) << "AmBs" << Amos::Word(static_cast<uint16_t>(Count)) << Banks;
    if (!File.flush())
        throw std::runtime_error("cannot write " + Filename);
}

} // namespace

int main(int ArgC, char** ArgV)
{
    if (ArgC != 4) {
        std::fputs("usage: BankMix DIR FILE BYTES\n", stderr);
        return 2;
    }
    try {
        WriteMix(ArgV[1], ArgV[2], std::strtoull(ArgV[3], nullptr, 10));
        return 0;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "BankMix: %s\n", Error.what());
        return 1;
    }
}
