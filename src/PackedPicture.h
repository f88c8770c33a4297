#pragma once
// The packed pictures of Pac.Pic. banks and of Resource images: a picture
// header, then three streams (picture bytes, POINTS bits, RLE bits) that
// unpack to a planar bitmap.
#include "AmigaImages.h"

#include <cstdint>
#include <string>
#include <string_view>

// The picture header's magic.
constexpr uint32_t PictureMagic = 0x06071963;

// An unpacked picture: Image's planes point into Planar.
struct TUnpackedPicture {
    std::string Planar;
    TPlanarImage Image;
    // Stream bytes the unpacking wanted past the ends of the data.
    uint64_t Missing = 0;
};

// Unpacks the picture whose header starts Bytes; its RLE stream runs to the
// end of Bytes. False, with Problem saying why, for a header that is not one
// or asks for more than its streams could give (each POINTS byte stands for
// 64 bytes at most) or than Limit bytes, so that a lying size costs nothing. A stream that ends
// early reads as zeros, counted in Missing.
bool UnpackPicture(std::string_view Bytes, uint64_t Limit, TUnpackedPicture& Picture, std::string& Problem);
