// The page's compressor: the two calls of Deflate.h answered by pako, the
// port of zlib to JavaScript that the page carries inside it. Emscripten's
// own zlib is downloaded when a build first asks for it, and the page builds
// from what is installed.
#include "Deflate.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace {

// pako's answer for the Size bytes at Raw: Kind "deflate" is the zlib stream
// at Level, "crc" the stream's gzip form at level 0, whose trailer holds the
// CRC-32 pako computed (pako exports no CRC of its own). The bytes go to a
// block of malloc's, their count to *OutSize.
EM_JS(char*, PakoCompress, (const char* Kind, const char* Raw, std::size_t Size, int Level, std::size_t* OutSize), {
    var Input = HEAPU8.subarray(Raw, Raw + Size);
    var Made = UTF8ToString(Kind) === 'deflate' ? pako.deflate(Input, { level: Level })
                                                 : pako.gzip(Input, { level: 0 }).subarray(-8, -4);
    var At = _malloc(Made.length);
    HEAPU8.set(Made, At);
    HEAPU32[OutSize >> 2] = Made.length;
    return At;
});

std::string Compressed(const char* Kind, std::string_view Raw, int Level)
{
    std::size_t Size = 0;
    char* Made = PakoCompress(Kind, Raw.data(), Raw.size(), Level, &Size);
    std::string Bytes(Made, Size);
    std::free(Made);
    return Bytes;
}

} // namespace

std::string Deflate(std::string_view Raw)
{
    return Compressed("deflate", Raw, DeflateLevel);
}

uint32_t Crc32(std::string_view Bytes)
{
    const std::string Trailer = Compressed("crc", Bytes, 0);
    const auto Byte = [&](int At) { return uint32_t(static_cast<unsigned char>(Trailer[At])) << (8 * At); };
    return Byte(0) | Byte(1) | Byte(2) | Byte(3);
}
