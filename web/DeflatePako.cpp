// The page's compressor: the calls of Deflate.h answered by pako, the port
// of zlib to JavaScript that the page carries inside it. Emscripten's own
// zlib is downloaded when a build first asks for it, and the page builds
// from what is installed.
#include "Deflate.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstdlib>

namespace {

// A new pako Deflate at Level in the page's table of them; its number.
EM_JS(int, PakoOpen, (int Level), {
    var Deflaters = Module.LystrelDeflaters || (Module.LystrelDeflaters = {});
    var Number = (Module.LystrelDeflaterCount = (Module.LystrelDeflaterCount || 0) + 1);
    var Deflater = new pako.Deflate({ level: Level });
    Deflater.Made = [];
    Deflater.onData = function(Chunk) { Deflater.Made.push(Chunk.slice()); };
    Deflaters[Number] = Deflater;
    return Number;
});

// Pushes the Size bytes at Raw into deflater Number (finishing its stream
// when Last), and gives what it made so far in a block of malloc's, their
// count in *OutSize. The input is copied first: the block's malloc may grow
// the heap, which would leave a view of it empty.
EM_JS(char*, PakoPush, (int Number, const char* Raw, std::size_t Size, int Last, std::size_t* OutSize), {
    var Deflater = Module.LystrelDeflaters[Number];
    Deflater.push(HEAPU8.slice(Raw, Raw + Size), Last !== 0);
    var Total = 0;
    Deflater.Made.forEach(function(Chunk) { Total += Chunk.length; });
    var At = _malloc(Total || 1);
    var Into = At;
    Deflater.Made.forEach(function(Chunk) { HEAPU8.set(Chunk, Into); Into += Chunk.length; });
    Deflater.Made = [];
    HEAPU32[OutSize >> 2] = Total;
    return At;
});

EM_JS(void, PakoClose, (int Number), { delete Module.LystrelDeflaters[Number]; });

} // namespace

struct TDeflater::TState {
    int Number = PakoOpen(DeflateLevel);

    void Run(std::string_view Raw, bool Last, std::string& Out)
    {
        std::size_t Size = 0;
        char* Made = PakoPush(Number, Raw.data(), Raw.size(), Last, &Size);
        Out.append(Made, Size);
        std::free(Made);
    }
};

TDeflater::TDeflater() : State(new TState) {}

TDeflater::~TDeflater()
{
    PakoClose(State->Number);
}

void TDeflater::Push(std::string_view Raw, std::string& Out)
{
    State->Run(Raw, false, Out);
}

void TDeflater::Finish(std::string& Out)
{
    State->Run({}, true, Out);
}

// pako exports no CRC of its own: the table-driven CRC-32 of PNG's and zip's
// polynomial (0xEDB88320, bits reflected).
uint32_t Crc32(std::string_view Bytes, uint32_t Crc)
{
    static const auto Table = [] {
        std::array<uint32_t, 256> Entries{};
        for (uint32_t Byte = 0; Byte < 256; ++Byte) {
            uint32_t Value = Byte;
            for (int Bit = 0; Bit < 8; ++Bit)
                Value = (Value & 1) ? 0xEDB88320u ^ (Value >> 1) : Value >> 1;
            Entries[Byte] = Value;
        }
        return Entries;
    }();
    Crc = ~Crc;
    for (char Byte : Bytes)
        Crc = Table[(Crc ^ static_cast<unsigned char>(Byte)) & 0xFF] ^ (Crc >> 8);
    return ~Crc;
}
