#include "PngWriter.h"

#include "FileUtils.h"

namespace {

// Image data is put out in chunks of about this size: every picture of the
// Amiga's compresses to less, so each of theirs has the one chunk.
constexpr std::size_t DataChunkSize = 1 << 20;

// Length, type, data, and the CRC of type and data.
void PutChunk(std::string& Out, const char* Type, std::string_view Data)
{
    AppendBigEndian(Out, static_cast<uint32_t>(Data.size()), 4);
    Out.append(Type, 4);
    Out.append(Data);
    AppendBigEndian(Out, Crc32(Data, Crc32(std::string_view(Type, 4))), 4);
}

} // namespace

TPngWriter::TPngWriter(uint32_t Width, uint32_t Height, std::string_view Palette, bool Colour0Clear, TPixelAspect Aspect, TPut Put)
    : Put(std::move(Put))
{
    std::string Png("\x89PNG\r\n\x1a\n", 8);
    std::string Header;
    AppendBigEndian(Header, Width, 4);
    AppendBigEndian(Header, Height, 4);
    const char Rest[5] = {8, char(Palette.empty() ? 2 : 3), 0, 0, 0};
    Header.append(Rest, 5);
    PutChunk(Png, "IHDR", Header);
    if (!Aspect.Square()) {
        // Pixels per unit across and down, the unit unknown (0): a wide pixel makes fewer across.
        std::string Physical;
        AppendBigEndian(Physical, Aspect.Tall, 4);
        AppendBigEndian(Physical, Aspect.Wide, 4);
        Physical += '\0';
        PutChunk(Png, "pHYs", Physical);
    }
    if (!Palette.empty())
        PutChunk(Png, "PLTE", Palette);
    if (!Palette.empty() && Colour0Clear)
        PutChunk(Png, "tRNS", std::string_view("\0", 1));
    this->Put(Png, false);
}

// Each row behind filter byte 0 (none): the pixels deflate well as they are,
// and trying filters would cost more than it saves on pictures this small.
void TPngWriter::Row(std::string_view Pixels)
{
    Filtered.assign(1, '\0');
    Filtered.append(Pixels);
    Deflater.Push(Filtered, Data);
    if (Data.size() >= DataChunkSize)
        PutData();
}

void TPngWriter::Finish()
{
    Deflater.Finish(Data);
    PutData();
    std::string End;
    PutChunk(End, "IEND", "");
    Put(End, true);
}

void TPngWriter::PutData()
{
    std::string Chunk;
    Chunk.reserve(Data.size() + 12);
    PutChunk(Chunk, "IDAT", Data);
    Data.clear();
    Put(Chunk, false);
}

uint64_t PngRowBytes(uint32_t Width, uint32_t Height, bool Rgb)
{
    return (uint64_t(Width) * (Rgb ? 3 : 1) + 1) * Height;
}
