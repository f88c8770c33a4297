#pragma once
// Amiga bitmaps as the screen shows them: planar images to colour numbers,
// the 12-bit palette to RGB, extra half-brite and hold-and-modify.
#include "FieldCursor.h"
#include "PngWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Palette words 0x0RGB, 4 bits a channel.
using TPaletteWords = std::vector<uint16_t>;

// A screen's mode word: its hold-and-modify and high-resolution bits.
constexpr uint32_t HamMode = 0x0800;
constexpr uint32_t HiresMode = 0x8000;
constexpr uint32_t LaceMode = 0x0004;

// The shape of a pixel on a screen of Mode: half as wide in high
// resolution, half as tall interlaced.
TPixelAspect ModeAspect(uint32_t Mode);
// ", pixels 1:2 (width:height)" for the index; nothing for square pixels.
std::string AspectText(TPixelAspect Aspect);

// The banks store 32 colours.
constexpr unsigned StoredColours = 32;

// How a screen's colour numbers show: as the palette's colours; with 6
// planes, colours 32 to 63 as 0 to 31 at half brightness (extra half-brite);
// or, with the mode's Ham bit and 6 or 8 planes, as hold-and-modify in RGB.
enum class TScreenColours { Indexed, HalfBrite, HoldAndModify };
TScreenColours ScreenColours(bool Ham, uint32_t Depth);

// The StoredColours words at In; those the data lacks are black, and the
// failure is In's to take.
TPaletteWords ReadPalette(TFieldCursor& In);

// A bitmap stored plane by plane: all rows of plane 0, then plane 1, and so
// on; the top bit of each byte is the leftmost pixel.
struct TPlanarImage {
    uint32_t BytesPerRow = 0;
    uint32_t Height = 0;
    uint32_t Depth = 0;
    std::string_view Planes;
};

// The most planes a PNG's colour numbers hold.
constexpr uint32_t MaxDepth = 8;

// Row of Image as colour numbers, one byte a pixel, into the BytesPerRow × 8
// bytes at Out: bit p from plane p; bytes Planes lacks read as 0. Depth is
// at most MaxDepth.
void ChunkyRow(const TPlanarImage& Image, uint32_t Row, char* Out);

// The RGB triples of a PNG palette for a screen of Depth planes (at most
// MaxDepth) without hold-and-modify: 2^Depth colours as ScreenColours shows
// them, colours past the stored ones black.
std::string PngPalette(const TPaletteWords& Palette, uint32_t Depth);

// The PNG of Image as the Amiga shows it, for a Depth of 1 to MaxDepth, to
// Put row by row: hold-and-modify in RGB where ScreenColours says so;
// otherwise indexed with PngPalette's colours, keeping the colour numbers;
// pixels of Aspect.
void WriteImagePng(const TPlanarImage& Image, const TPaletteWords& Palette, bool Ham, bool Colour0Clear, TPixelAspect Aspect,
                   TPngWriter::TPut Put);

// The bytes WriteImagePng makes for an image of that shape, counted before
// any is made: its colour numbers, its RGB when shown so, its filtered rows.
uint64_t ImagePngBytes(uint32_t BytesPerRow, uint32_t Height, uint32_t Depth, bool Ham);
