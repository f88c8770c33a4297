#pragma once
// PNG files from pixels: the few chunks written here, their deflate and
// CRC from the compressor (Deflate.h).
#include <cstdint>
#include <string>
#include <string_view>

// A PNG of Width × Height pixels, rows top down. With a Palette (RGB
// triples, at most 256) each pixel is one byte, a colour number kept as it
// is (colour type 3, 8 bits); colour 0 is transparent when Colour0Clear.
// Without one each pixel is three bytes R, G, B (colour type 2). A pixel
// Aspect other than square goes into a pHYs chunk, so that viewers show the
// picture as the screen did.
struct TPixelAspect {
    // A pixel's width to its height.
    uint32_t Wide = 1, Tall = 1;
    bool Square() const { return Wide == Tall; }
};
std::string EncodePng(uint32_t Width, uint32_t Height, std::string_view Pixels, std::string_view Palette, bool Colour0Clear,
                      TPixelAspect Aspect = {});
