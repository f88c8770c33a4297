#pragma once
// PNG files from pixels, made row by row: the few chunks written here, their
// deflate and CRC from the compressor (Deflate.h).
#include "Deflate.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A PNG of Width × Height pixels, rows top down. With a Palette (RGB
// triples, at most 256) each pixel is one byte, a colour number kept as it
// is (colour type 3, 8 bits); colour 0 is transparent when Colour0Clear.
// Without one each pixel is three bytes R, G, B (colour type 2). A pixel
// Aspect other than square goes into a pHYs chunk, so that viewers show the
// picture as the screen did.
//
// The file goes to Put in pieces as they are made, the last one with Last
// set; only one row and at most one image data chunk are held, so that a
// picture costs its rows' bytes in time but not in memory.
struct TPixelAspect {
    // A pixel's width to its height.
    uint32_t Wide = 1, Tall = 1;
    bool Square() const { return Wide == Tall; }
};
class TPngWriter {
public:
    using TPut = std::function<void(std::string_view Bytes, bool Last)>;
    TPngWriter(uint32_t Width, uint32_t Height, std::string_view Palette, bool Colour0Clear, TPixelAspect Aspect, TPut Put);
    // The next row's pixels: Width bytes with a palette, 3 × Width without.
    void Row(std::string_view Pixels);
    // After the last row.
    void Finish();

private:
    // The compressed rows so far as an image data chunk.
    void PutData();

    TPut Put;
    TDeflater Deflater;
    // The row behind its filter byte, and the compressed rows not yet put out.
    std::string Filtered, Data;
};

// The bytes a PNG writer makes besides the file: each row behind its filter byte.
uint64_t PngRowBytes(uint32_t Width, uint32_t Height, bool Rgb);
