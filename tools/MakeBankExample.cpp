// Writes examples/banks.amos, the README's example of a program with banks:
// a few lines that use them, then a sprite bank, a sample bank and a packed
// picture, all drawn and sounded here. Run by hand after a change, as
//   make-bank-example examples/banks.amos
#include "BankBytes.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace Amos;

constexpr int SampleBank = 5;
constexpr double Pi = 3.14159265358979323846;
constexpr int PictureBank = 10;

// A bitmap of colour numbers, one byte a pixel, row after row.
struct TPixels {
    int Width;
    int Height;
    std::vector<int> Colour;
    int At(int X, int Y) const { return Colour[Y * Width + X]; }
};

template <class TColourOf>
TPixels Draw(int Width, int Height, TColourOf ColourOf)
{
    TPixels Pixels{Width, Height, std::vector<int>(Width * Height)};
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Pixels.Colour[Y * Width + X] = ColourOf(X + 0.5, Y + 0.5);
    return Pixels;
}

// One byte of plane Plane: eight pixels from (X, Y), the leftmost in bit 7.
int PlaneByte(const TPixels& Pixels, int Plane, int X, int Y)
{
    int Byte = 0;
    for (int Bit = 0; Bit < 8; ++Bit)
        Byte |= ((Pixels.At(X + Bit, Y) >> Plane) & 1) << (7 - Bit);
    return Byte;
}

double Distance(double X, double Y, double CentreX, double CentreY)
{
    return std::hypot(X - CentreX, Y - CentreY);
}

// Three 16 × 16 sprites of 16 colours, hot spot in the middle: a shaded
// ball, a ring and a diamond. Colour 0 is their background.
std::string SpriteBank()
{
    const std::vector<TPixels> Images = {
        Draw(16, 16, [](double X, double Y) {
            const double Light = Distance(X, Y, 5.5, 5.5);
            return Distance(X, Y, 8, 8) > 7.5 ? 0 : 2 + std::min(5, int(Light / 2));
        }),
        Draw(16, 16, [](double X, double Y) {
            const double R = Distance(X, Y, 8, 8);
            return R > 7.5 || R < 4 ? 0 : 8 + int(R - 4);
        }),
        Draw(16, 16, [](double X, double Y) {
            const double Steps = std::abs(X - 8) + std::abs(Y - 8);
            return Steps > 8 ? 0 : 12 + int(Steps / 2.5);
        }),
    };
    const uint16_t Depth = 4;
    std::vector<TImageBytes> Stored;
    for (const TPixels& Image : Images) {
        TImageBytes& Bytes = Stored.emplace_back();
        Bytes = {static_cast<uint16_t>(Image.Width / 16), static_cast<uint16_t>(Image.Height), Depth, 8, 8, std::string()};
        for (int Plane = 0; Plane < Depth; ++Plane)
            for (int Y = 0; Y < Image.Height; ++Y)
                for (int X = 0; X < Image.Width; X += 8)
                    Bytes.Planes += static_cast<char>(PlaneByte(Image, Plane, X, Y));
    }
    return ImageBank(Stored, {0x000, 0xFFF, 0xFFE, 0xFD8, 0xFA4, 0xE62, 0xB30, 0x710, 0x0CF, 0x09E, 0x06C, 0x039, 0xF4F, 0xC2C, 0x909, 0x606});
}

// A short ping: a decaying bell of two partials, signed 8-bit at 11,025 Hz.
std::string SampleBankData()
{
    const int Rate = 11025;
    const int Length = 3308;
    std::string Sound;
    for (int I = 0; I < Length; ++I) {
        const double T = double(I) / Rate;
        const double Value = std::exp(-9 * T) * (90 * std::sin(2 * Pi * 880 * T) + 30 * std::sin(2 * Pi * 2217 * T));
        Sound += static_cast<char>(static_cast<int>(std::lround(Value)));
    }
    return Word(1) + Long(2 + 4) + "ping    " + Word(Rate) + Long(Length) + Sound;
}

// The picture's bytes in the order unpacking gives them: for each plane,
// lump, byte column and line of the lump, that plane's byte there.
std::string UnpackingOrder(const TPixels& Picture, int Planes, int LumpHeight)
{
    std::string Bytes;
    for (int Plane = 0; Plane < Planes; ++Plane)
        for (int Lump = 0; Lump < Picture.Height / LumpHeight; ++Lump)
            for (int X = 0; X < Picture.Width; X += 8)
                for (int Line = 0; Line < LumpHeight; ++Line)
                    Bytes += static_cast<char>(PlaneByte(Picture, Plane, X, Lump * LumpHeight + Line));
    return Bytes;
}

struct TPackedStreams {
    std::string Picture;
    std::string Points;
    std::string Rle;
};

// Sets bit Index of Bits, counted from bit 7 of the first byte.
void SetBit(std::string& Bits, std::size_t Index)
{
    Bits[Index / 8] = static_cast<char>(Bits[Index / 8] | (0x80 >> (Index % 8)));
}

// Unpacking read backwards. An RLE bit of 1 takes the next picture byte for
// the next output byte, 0 repeats the current one; a POINTS bit of 1 takes the
// next RLE byte for the next eight, 0 keeps the current one. The first POINTS
// bit stays 0, so the first RLE byte serves the first eight output bytes.
// Bytes holds a whole number of eights.
TPackedStreams Pack(const std::string& Bytes)
{
    TPackedStreams Streams;
    Streams.Picture = Bytes.substr(0, 1);
    const std::size_t Groups = Bytes.size() / 8;
    std::string RleBytes(Groups, '\0');
    for (std::size_t I = 0; I < Bytes.size(); ++I)
        if (Bytes[I] != Streams.Picture.back()) {
            Streams.Picture += Bytes[I];
            SetBit(RleBytes, I);
        }
    // One POINTS bit a group and the first, with the two spare bytes packed
    // pictures end their POINTS with.
    Streams.Points.assign(Groups / 8 + 2, '\0');
    Streams.Rle = RleBytes.substr(0, 1);
    for (std::size_t Group = 1; Group < Groups; ++Group)
        if (RleBytes[Group] != RleBytes[Group - 1]) {
            SetBit(Streams.Points, Group);
            Streams.Rle += RleBytes[Group];
        }
    // A spare RLE byte, and one more to keep the bank's length even.
    Streams.Rle += '\0';
    if ((Streams.Picture.size() + Streams.Points.size() + Streams.Rle.size()) % 2)
        Streams.Rle += '\0';
    return Streams;
}

// A 160 × 96 landscape of 16 colours: a sky in bands, a sun, two hills.
std::string LandscapeData()
{
    const int Width = 160, Height = 96, Planes = 4, LumpHeight = 8;
    const TPixels Picture = Draw(Width, Height, [](double X, double Y) {
        if (Y > 74 + 6 * std::sin(X / 19))
            return 15;
        if (Y > 62 + 10 * std::cos((X - 40) / 23))
            return 14;
        const double Sun = Distance(X, Y, 112, 34);
        if (Sun < 15)
            return Sun < 11 ? 12 : 13;
        return 1 + std::min(7, int(Y / 9));
    });
    const std::vector<uint16_t> Colours = {0x000, 0x136, 0x247, 0x358, 0x469, 0x57A, 0x68B, 0x79C,
                                      0x8AD, 0x000, 0x000, 0x000, 0xFF8, 0xFB4, 0x5A3, 0x262};
    const TPackedStreams Streams = Pack(UnpackingOrder(Picture, Planes, LumpHeight));

    return PictureBankData(Planes * 0x1000, Planes, Colours,
                           PackedPictureBytes(Width / 8, Height / LumpHeight, LumpHeight, Planes, Streams.Picture, Streams.Points, Streams.Rle),
                           {Width, Height, 129, 50, Width, Height, 0, 0});
}

std::string Source()
{
    const std::string Comma = Word(0x005C);
    return Line(Text(0x0652, " Lystrel's banks example: sprites in bank 1, a sample in bank "
                                 + std::to_string(SampleBank) + ", a packed picture in bank "
                                 + std::to_string(PictureBank)))
        + Line(Extension(2, 0x0056) + Decimal(PictureBank) + Word(0x0094) + Decimal(0))
        + Line(Word(0x1BAE))
        + Line(Word(0x1CFE) + Decimal(40) + Comma + Decimal(24) + Comma + Decimal(1))
        + Line(Extension(1, 0x00F8) + Decimal(1))
        + Line(Word(0x1290));
}

} // namespace

int main(int ArgC, char** ArgV)
{
    if (ArgC != 2) {
        std::cerr << "usage: make-bank-example <output .amos>\n";
        return 2;
    }
    const std::string Banks = BankList({SpriteBank(), MemoryBank(SampleBank, 0, "Samples ", SampleBankData()),
                                        MemoryBank(PictureBank, 1, "Pac.Pic.", LandscapeData())});
    std::ofstream Output(ArgV[1], std::ios::binary);
    Output << File(Source()) << Banks;
    return Output.flush() ? 0 : 1;
}
