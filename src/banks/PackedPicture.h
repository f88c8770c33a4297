#pragma once
// The packed pictures of Pac.Pic. banks and of Resource images: a picture
// header, then three streams (picture bytes, POINTS bits, RLE bits) that
// unpack to a planar bitmap.
#include "AmigaImages.h"
#include "DecodeBudget.h"

#include <cstdint>
#include <string>
#include <string_view>

// The picture header's magic.
constexpr uint32_t PictureMagic = 0x06071963;

// An unpacked picture: its planes and their shape.
struct TUnpackedPicture {
    std::string Planar;
    uint32_t BytesPerRow = 0, Height = 0, Depth = 0;
    // The planes as an image, valid while the picture is.
    TPlanarImage Image() const { return TPlanarImage{BytesPerRow, Height, Depth, Planar}; }
    // Stream bytes the unpacking wanted past the ends of the data.
    uint64_t Missing = 0;
    // How far into each stream the unpacking read, and each stream's size:
    // a picture AMOS packed leaves its picture stream used up, and a byte
    // or two of the others spare.
    std::size_t PictureUsed = 0, PictureSize = 0, PointsUsed = 0, PointsSize = 0, RleUsed = 0, RleSize = 0;
};

// The most bytes of planes a picture may unpack to: they are held whole
// while its rows are made. Far past any screen the Amiga shows (a 1280 × 512
// screen of 8 planes is 640 KB), and small enough that no picture, however
// made, costs more memory than this.
constexpr uint64_t MaxPictureBytes = 32 << 20;

// Unpacks the picture whose header starts Bytes; its RLE stream runs to the
// end of Bytes. False, with Problem saying why, for a header that is not one
// or asks for more than its streams could give (each POINTS byte stands for
// 64 bytes at most), so that a lying size costs nothing, or for more than
// MaxPictureBytes. The bytes unpacked and those its PNG will make (in RGB
// where ScreenColours says so with Ham) come out of Budget before any is
// made. A stream that ends early reads as zeros, counted in Missing.
bool UnpackPicture(std::string_view Bytes, bool Ham, TDecodeBudget& Budget, TUnpackedPicture& Picture, std::string& Problem);
