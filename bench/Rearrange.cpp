// Writes two AMOS sources that hold the same line records, and so list the
// same lines, from one source: every TURNS-th chunk of 20 lines of SOURCE,
// TURNS times.
//
//   Rearrange SOURCE REPEATED APART [TURNS]
//
// REPEATED holds each chunk TURNS times in a row: the processor learns the
// jumps between its tokens' rules within a few turns. APART holds the list
// of chunks TURNS times over: a chunk comes again only after all the others,
// far too late for the processor to remember its jumps. What REPEATED saves
// against APART is what the jumps that the processor does not foresee cost.
// Whatever follows the source in SOURCE follows it in both.
#include "AmosBytes.h"
#include "SourceRecords.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace SourceRecords;

constexpr std::size_t ChunkLines = 20;

struct TSource {
    std::string HeaderText;
    std::vector<std::string> Chunks;
    std::string Rest;
};

// Every Turns-th chunk of the source's whole line records; the bytes after the source.
TSource ReadSource(const std::string& Filename, std::size_t Turns)
{
    std::ifstream File(Filename, std::ios::binary);
    const std::string Bytes{std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
    if (Bytes.size() < HeaderBytes)
        throw std::runtime_error(Filename + " is not an AMOS source");
    const std::size_t End = SourceEnd(Bytes);
    TSource Source{Bytes.substr(0, HeaderTextBytes), {}, Bytes.substr(End)};
    std::size_t At = HeaderBytes, Lines = 0, ChunkStart = At;
    while (At < End) {
        const std::size_t Next = RecordEnd(Bytes, At, End);
        if (Next == At)
            break;
        At = Next;
        if (++Lines % ChunkLines != 0)
            continue;
        const std::size_t Chunk = Lines / ChunkLines - 1;
        if (Chunk % Turns == 0)
            Source.Chunks.push_back(Bytes.substr(ChunkStart, At - ChunkStart));
        ChunkStart = At;
    }
    if (Source.Chunks.empty())
        throw std::runtime_error(Filename + " has too few lines");
    return Source;
}

void WriteSource(const std::string& Filename, const TSource& Source, const std::string& Records)
{
    if (Records.size() > 0x7FFFFFFF)
        throw std::runtime_error("a source length must fit in 31 bits");
    std::ofstream File(Filename, std::ios::binary | std::ios::trunc);
    File << Source.HeaderText << Amos::Long(static_cast<int32_t>(Records.size())) << Records << Source.Rest;
    if (!File.flush())
        throw std::runtime_error("cannot write " + Filename);
}

void Rearrange(const std::string& From, const std::string& RepeatedName, const std::string& ApartName, std::size_t Turns)
{
    const TSource Source = ReadSource(From, Turns);
    std::string Repeated, Apart;
    for (const std::string& Chunk : Source.Chunks)
        for (std::size_t Turn = 0; Turn < Turns; ++Turn)
            Repeated += Chunk;
    for (std::size_t Turn = 0; Turn < Turns; ++Turn)
        for (const std::string& Chunk : Source.Chunks)
            Apart += Chunk;
    WriteSource(RepeatedName, Source, Repeated);
    WriteSource(ApartName, Source, Apart);
}

} // namespace

int main(int ArgC, char** ArgV)
{
    if (ArgC != 4 && ArgC != 5) {
        std::fputs("usage: Rearrange SOURCE REPEATED APART [TURNS]\n", stderr);
        return 2;
    }
    const std::size_t Turns = ArgC == 5 ? std::strtoull(ArgV[4], nullptr, 10) : 32;
    if (Turns == 0) {
        std::fputs("Rearrange: TURNS must be at least 1\n", stderr);
        return 2;
    }
    try {
        Rearrange(ArgV[1], ArgV[2], ArgV[3], Turns);
        return 0;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "Rearrange: %s\n", Error.what());
        return 1;
    }
}
