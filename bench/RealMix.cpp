// Writes one AMOS source made of real programs' line records: those of every
// file under DIR, in sorted path order, repeated until BYTES of tokenised source
// are reached, cut at a line record.
//
//   RealMix DIR FILE BYTES
//
// Files whose header is not an AMOS source are skipped; so is the rest of a
// file from a record that would run past its stated source length.
#include "AmosBytes.h"
#include "CorpusFiles.h"
#include "SourceRecords.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace SourceRecords;

// The whole line records of one file's tokenised source, one after the other.
std::string LineRecords(const std::string& Bytes)
{
    const std::size_t End = SourceEnd(Bytes);
    std::size_t At = HeaderBytes;
    while (At < End) {
        const std::size_t Next = RecordEnd(Bytes, At, End);
        if (Next == At)
            break;
        At = Next;
    }
    return Bytes.substr(HeaderBytes, At - HeaderBytes);
}

std::vector<std::string> Programs(const fs::path& Directory)
{
    std::vector<std::string> Records;
    for (const std::string& Bytes : CorpusFiles::SortedFiles(Directory))
        if (CorpusFiles::IsSource(Bytes) && !LineRecords(Bytes).empty())
            Records.push_back(LineRecords(Bytes));
    if (Records.empty())
        throw std::runtime_error("no AMOS sources under " + Directory.string());
    return Records;
}

// Whole records from the front of Records that fit in Room bytes.
std::size_t FittingPrefix(const std::string& Records, std::size_t Room)
{
    std::size_t At = 0;
    while (At < Records.size()) {
        const std::size_t Next = RecordEnd(Records, At, Room);
        if (Next == At)
            break;
        At = Next;
    }
    return At;
}

void WriteMix(const fs::path& Directory, const std::string& Filename, std::size_t SourceBytes)
{
    if (SourceBytes > 0x7FFFFFFF)
        throw std::runtime_error("a source length must fit in 31 bits");
    const std::vector<std::string> Records = Programs(Directory);
    std::ofstream File(Filename, std::ios::binary | std::ios::trunc);
    if (!File)
        throw std::runtime_error("cannot create " + Filename);
    File << Amos::FileHead(0);
    std::size_t Written = 0;
    for (std::size_t I = 0;; I = (I + 1) % Records.size()) {
        const std::size_t Taken = FittingPrefix(Records[I], SourceBytes - Written);
        File.write(Records[I].data(), static_cast<std::streamsize>(Taken));
        Written += Taken;
        if (Taken < Records[I].size())
            break;
    }
    // No banks follow: the trailer real files end with, with a count of zero.
    File << "AmBs" << '\0' << '\0';
    File.seekp(static_cast<std::streamoff>(HeaderTextBytes));
    File << Amos::Long(static_cast<int32_t>(Written));
    if (!File.flush())
        throw std::runtime_error("cannot write " + Filename);
}

} // namespace

int main(int ArgC, char** ArgV)
{
    if (ArgC != 4) {
        std::fputs("usage: RealMix DIR FILE BYTES\n", stderr);
        return 2;
    }
    try {
        WriteMix(ArgV[1], ArgV[2], std::strtoull(ArgV[3], nullptr, 10));
        return 0;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "RealMix: %s\n", Error.what());
        return 1;
    }
}
