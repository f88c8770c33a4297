#include "PngWriter.h"

#include "Deflate.h"

namespace {

void PutLong(std::string& Out, uint32_t Value)
{
    const char Bytes[4] = {char(Value >> 24), char(Value >> 16), char(Value >> 8), char(Value)};
    Out.append(Bytes, 4);
}

// Length, type, data, and the CRC of type and data.
void PutChunk(std::string& Out, const char* Type, std::string_view Data)
{
    PutLong(Out, static_cast<uint32_t>(Data.size()));
    const std::size_t TypeAt = Out.size();
    Out.append(Type, 4);
    Out.append(Data);
    PutLong(Out, Crc32(std::string_view(Out).substr(TypeAt)));
}

// Each row behind filter byte 0 (none): the pixels deflate well as they are,
// and trying filters would cost more than it saves on pictures this small.
std::string FilteredRows(uint32_t Height, std::string_view Pixels)
{
    const std::size_t RowSize = Height == 0 ? 0 : Pixels.size() / Height;
    std::string Rows;
    Rows.reserve(Pixels.size() + Height);
    for (uint32_t Row = 0; Row < Height; ++Row) {
        Rows += '\0';
        Rows.append(Pixels.substr(Row * RowSize, RowSize));
    }
    return Rows;
}

} // namespace

std::string EncodePng(uint32_t Width, uint32_t Height, std::string_view Pixels, std::string_view Palette, bool Colour0Clear,
                      TPixelAspect Aspect)
{
    std::string Png("\x89PNG\r\n\x1a\n", 8);
    std::string Header;
    PutLong(Header, Width);
    PutLong(Header, Height);
    const char Rest[5] = {8, char(Palette.empty() ? 2 : 3), 0, 0, 0};
    Header.append(Rest, 5);
    PutChunk(Png, "IHDR", Header);
    if (!Aspect.Square()) {
        // Pixels per unit across and down, the unit unknown (0): a wide pixel makes fewer across.
        std::string Physical;
        PutLong(Physical, Aspect.Tall);
        PutLong(Physical, Aspect.Wide);
        Physical += '\0';
        PutChunk(Png, "pHYs", Physical);
    }
    if (!Palette.empty())
        PutChunk(Png, "PLTE", Palette);
    if (!Palette.empty() && Colour0Clear)
        PutChunk(Png, "tRNS", std::string_view("\0", 1));
    PutChunk(Png, "IDAT", Deflate(FilteredRows(Height, Pixels)));
    PutChunk(Png, "IEND", "");
    return Png;
}
