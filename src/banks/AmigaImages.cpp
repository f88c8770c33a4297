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
std::string HamPixels(const std::string& Numbers, uint32_t Width, uint32_t Depth, const TPaletteWords& Palette)
{
    const uint32_t Shift = Depth - 2;
    const uint32_t Low = (1u << Shift) - 1;
    std::string Pixels;
    Pixels.reserve(Numbers.size() * 3);
    char Colour[3] = {};
    for (std::size_t At = 0; At < Numbers.size(); ++At) {
        if (At % Width == 0)
            PutRgb(Colour, ShownColour(Palette, TScreenColours::HoldAndModify, 0));
        const uint32_t Number = static_cast<unsigned char>(Numbers[At]);
        const uint32_t Value = Number & Low;
        const uint32_t Control = Number >> Shift;
        if (Control == 0) {
            PutRgb(Colour, ShownColour(Palette, TScreenColours::HoldAndModify, Value));
        } else {
            char& Set = Colour[Control == 1 ? 2 : Control == 2 ? 0 : 1];
            Set = static_cast<char>(Depth == 6 ? Value * 17 : (Value << 2) | (static_cast<unsigned char>(Set) & 3));
        }
        Pixels.append(Colour, 3);
    }
    return Pixels;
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

std::string ChunkyPixels(const TPlanarImage& Image)
{
    const uint64_t PlaneSize = uint64_t(Image.BytesPerRow) * Image.Height;
    std::string Pixels(PlaneSize * 8, '\0');
    for (uint32_t Plane = 0; Plane < Image.Depth; ++Plane) {
        const uint64_t Start = Plane * PlaneSize;
        if (Start >= Image.Planes.size())
            break;
        const std::string_view Bits = Image.Planes.substr(Start, PlaneSize);
        for (std::size_t At = 0; At < Bits.size(); ++At) {
            // The eight pixels of a byte take their bit of this plane at once.
            uint64_t Eight;
            std::memcpy(&Eight, &Pixels[At * 8], 8);
            Eight |= SpreadBits(static_cast<unsigned char>(Bits[At])) << Plane;
            std::memcpy(&Pixels[At * 8], &Eight, 8);
        }
    }
    return Pixels;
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

std::string ImagePng(const TPlanarImage& Image, const TPaletteWords& Palette, bool Ham, bool Colour0Clear, TPixelAspect Aspect)
{
    const uint32_t Width = Image.BytesPerRow * 8;
    const std::string Numbers = ChunkyPixels(Image);
    if (ScreenColours(Ham, Image.Depth) == TScreenColours::HoldAndModify)
        return EncodePng(Width, Image.Height, HamPixels(Numbers, Width, Image.Depth, Palette), "", false, Aspect);
    return EncodePng(Width, Image.Height, Numbers, PngPalette(Palette, Image.Depth), Colour0Clear, Aspect);
}
