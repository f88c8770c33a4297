#include "AmigaImages.h"

#include "PngWriter.h"

#include <array>
#include <cstring>

namespace {

// A 4-bit channel on a screen of 8 bits: 0xF is 255.
char Channel(unsigned Value)
{
    return static_cast<char>((Value & 0xF) * 17);
}

void PutRgb(char* Colour, uint16_t Word)
{
    Colour[0] = Channel(Word >> 8);
    Colour[1] = Channel(Word >> 4);
    Colour[2] = Channel(Word);
}

// Colour Number of a screen's palette.
uint16_t ShownColour(const TPaletteWords& Palette, TScreenColours Colours, uint32_t Number)
{
    if (Number < Palette.size())
        return Palette[Number];
    // Extra half-brite: the colour 32 below, each channel halved.
    if (Colours == TScreenColours::HalfBrite && Number - StoredColours < Palette.size())
        return (Palette[Number - StoredColours] >> 1) & 0x777;
    return 0;
}

// Hold-and-modify: the top two bits of a pixel either pick a base colour
// (00) or keep the pixel to the left and set its blue (01), red (10) or
// green (11) to the rest of the bits. With 6 planes that sets the channel's
// 4 bits; with 8, the top 6 of its 8. Each row starts from colour 0.
void HamRow(std::string_view Numbers, uint32_t Depth, const TPaletteWords& Palette, char* Rgb)
{
    const uint32_t Shift = Depth - 2;
    const uint32_t Low = (1u << Shift) - 1;
    char Colour[3] = {};
    PutRgb(Colour, ShownColour(Palette, TScreenColours::HoldAndModify, 0));
    for (const char Pixel : Numbers) {
        const uint32_t Number = static_cast<unsigned char>(Pixel);
        const uint32_t Value = Number & Low;
        const uint32_t Control = Number >> Shift;
        if (Control == 0) {
            PutRgb(Colour, ShownColour(Palette, TScreenColours::HoldAndModify, Value));
        } else {
            char& Set = Colour[Control == 1 ? 2 : Control == 2 ? 0 : 1];
            Set = static_cast<char>(Depth == 6 ? Value * 17 : (Value << 2) | (static_cast<unsigned char>(Set) & 3));
        }
        std::memcpy(Rgb, Colour, 3);
        Rgb += 3;
    }
}

// The eight bits of Byte as eight bytes of 0 or 1 in memory order, the top
// bit first, whatever the processor's byte order.
uint64_t SpreadBits(unsigned Byte)
{
    static const auto Table = [] {
        std::array<uint64_t, 256> Spread{};
        for (unsigned Value = 0; Value < 256; ++Value) {
            unsigned char Bytes[8];
            for (int Bit = 0; Bit < 8; ++Bit)
                Bytes[Bit] = (Value >> (7 - Bit)) & 1;
            std::memcpy(&Spread[Value], Bytes, 8);
        }
        return Spread;
    }();
    return Table[Byte];
}

} // namespace

TScreenColours ScreenColours(bool Ham, uint32_t Depth)
{
    if (Ham && (Depth == 6 || Depth == 8))
        return TScreenColours::HoldAndModify;
    return Depth == 6 ? TScreenColours::HalfBrite : TScreenColours::Indexed;
}

std::string PngPalette(const TPaletteWords& Palette, uint32_t Depth)
{
    std::string Triples(3u << Depth, '\0');
    const TScreenColours Colours = ScreenColours(false, Depth);
    for (uint32_t Number = 0; Number < (1u << Depth); ++Number)
        PutRgb(&Triples[3 * Number], ShownColour(Palette, Colours, Number));
    return Triples;
}

TPaletteWords ReadPalette(TFieldCursor& In)
{
    TPaletteWords Palette(StoredColours);
    for (uint16_t& Word : Palette)
        Word = static_cast<uint16_t>(In.Word() & 0x0FFF);
    return Palette;
}

void ChunkyRow(const TPlanarImage& Image, uint32_t Row, char* Out)
{
    std::memset(Out, 0, std::size_t(Image.BytesPerRow) * 8);
    const uint64_t PlaneSize = uint64_t(Image.BytesPerRow) * Image.Height;
    for (uint32_t Plane = 0; Plane < Image.Depth; ++Plane) {
        const uint64_t Start = Plane * PlaneSize + uint64_t(Row) * Image.BytesPerRow;
        if (Start >= Image.Planes.size())
            break;
        const std::string_view Bits = Image.Planes.substr(static_cast<std::size_t>(Start), Image.BytesPerRow);
        for (std::size_t At = 0; At < Bits.size(); ++At) {
            // The eight pixels of a byte take their bit of this plane at once.
            uint64_t Eight;
            std::memcpy(&Eight, Out + At * 8, 8);
            Eight |= SpreadBits(static_cast<unsigned char>(Bits[At])) << Plane;
            std::memcpy(Out + At * 8, &Eight, 8);
        }
    }
}

TPixelAspect ModeAspect(uint32_t Mode)
{
    TPixelAspect Aspect;
    Aspect.Tall = (Mode & HiresMode) && !(Mode & LaceMode) ? 2 : 1;
    Aspect.Wide = (Mode & LaceMode) && !(Mode & HiresMode) ? 2 : 1;
    return Aspect;
}

std::string AspectText(TPixelAspect Aspect)
{
    if (Aspect.Square())
        return "";
    return ", pixels " + std::to_string(Aspect.Wide) + ":" + std::to_string(Aspect.Tall) + " (width:height)";
}

void WriteImagePng(const TPlanarImage& Image, const TPaletteWords& Palette, bool Ham, bool Colour0Clear, TPixelAspect Aspect,
                   TPngWriter::TPut Put)
{
    const uint32_t Width = Image.BytesPerRow * 8;
    const bool Rgb = ScreenColours(Ham, Image.Depth) == TScreenColours::HoldAndModify;
    TPngWriter Png(Width, Image.Height, Rgb ? "" : PngPalette(Palette, Image.Depth), Colour0Clear && !Rgb, Aspect, std::move(Put));
    std::string Numbers(Width, '\0'), Colours(Rgb ? 3 * std::size_t(Width) : 0, '\0');
    for (uint32_t Row = 0; Row < Image.Height; ++Row) {
        ChunkyRow(Image, Row, &Numbers[0]);
        if (Rgb)
            HamRow(Numbers, Image.Depth, Palette, &Colours[0]);
        Png.Row(Rgb ? Colours : Numbers);
    }
    Png.Finish();
}

uint64_t ImagePngBytes(uint32_t BytesPerRow, uint32_t Height, uint32_t Depth, bool Ham)
{
    const uint32_t Width = BytesPerRow * 8;
    const bool Rgb = ScreenColours(Ham, Depth) == TScreenColours::HoldAndModify;
    return uint64_t(Width) * Height * (Rgb ? 4 : 1) + PngRowBytes(Width, Height, Rgb);
}
