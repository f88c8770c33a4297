#pragma once
// Builds the bytes of AMOS memory banks for the tests, the fuzz seeds and the banks example.
// Standard library only, like AmosBytes.h.
#include "AmosBytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Amos {

// One image of a sprite or icon bank: its planes as stored, plane after plane.
struct TImageBytes {
    uint16_t Width = 0, Height = 0, Depth = 0, HotX = 0, HotY = 0;
    std::string Planes;
};

inline std::string Palette(const std::vector<uint16_t>& Colours)
{
    std::string Words;
    for (std::size_t At = 0; At < 32; ++At)
        Words += Word(At < Colours.size() ? Colours[At] : 0);
    return Words;
}

// "AmSp" (or "AmIc"), the images, the palette.
inline std::string ImageBank(const std::vector<TImageBytes>& Images, const std::vector<uint16_t>& Colours, const std::string& Magic = "AmSp")
{
    std::string Bank = Magic + Word(static_cast<uint16_t>(Images.size()));
    for (const TImageBytes& Image : Images)
        Bank += Word(Image.Width) + Word(Image.Height) + Word(Image.Depth) + Word(Image.HotX) + Word(Image.HotY) + Image.Planes;
    return Bank + Palette(Colours);
}

// An AmBk bank: number, flags, the size of name and data with bit 31 set, name, data.
inline std::string MemoryBank(uint16_t Number, uint16_t Flags, const std::string& Name, const std::string& Data)
{
    return "AmBk" + Word(Number) + Word(Flags) + Long(static_cast<int32_t>(0x80000000u | (8 + Data.size()))) + Name + Data;
}

// "AmBs", the count, the banks.
inline std::string BankList(const std::vector<std::string>& Banks)
{
    std::string List = "AmBs" + Word(static_cast<uint16_t>(Banks.size()));
    for (const std::string& Bank : Banks)
        List += Bank;
    return List;
}

// A program of one empty line followed by Banks.
inline std::string ProgramWithBanks(const std::vector<std::string>& Banks)
{
    return File(Line("")) + BankList(Banks);
}

// A packed picture's header, then its three streams: picture bytes, POINTS and RLE.
inline std::string PackedPictureBytes(uint16_t Width, uint16_t Lumps, uint16_t LumpHeight, uint16_t Planes, const std::string& Picture,
                                      const std::string& Points, const std::string& Rle)
{
    const std::size_t PointsAt = 24 + Picture.size();
    return Long(0x06071963) + Word(0) + Word(0) + Word(Width) + Word(Lumps) + Word(LumpHeight) + Word(Planes) +
           Long(static_cast<int32_t>(PointsAt + Points.size())) + Long(static_cast<int32_t>(PointsAt)) + Picture + Points + Rle;
}

// A packed picture that copies each byte through: every RLE bit and every
// POINTS bit set, so that each output byte reads a picture byte of its own.
// Planar holds the bitmap plane by plane, row by row (Width bytes a row).
inline std::string PackedPicture(uint16_t Width, uint16_t Lumps, uint16_t LumpHeight, uint16_t Planes, const std::string& Planar)
{
    std::string Stream(1, '\0'); // the first byte is read before any RLE bit says so
    for (std::size_t Plane = 0; Plane < Planes; ++Plane)
        for (std::size_t Lump = 0; Lump < Lumps; ++Lump)
            for (std::size_t Column = 0; Column < Width; ++Column)
                for (std::size_t Row = 0; Row < LumpHeight; ++Row)
                    Stream += Planar[(Plane * Lumps * LumpHeight + Lump * LumpHeight + Row) * Width + Column];
    const std::size_t Size = std::size_t(Width) * Lumps * LumpHeight * Planes;
    const std::string Points(Size / 64 + 2, '\xFF');
    const std::string Rle(Size / 8 + 3, '\xFF');
    return PackedPictureBytes(Width, Lumps, LumpHeight, Planes, Stream, Points, Rle);
}

// One instrument of a music bank: its entry's words and its sound. A loop
// starts LoopFrom bytes into the sound; with Looped 2 (no loop) LoopFrom is
// not used.
struct TInstrumentBytes {
    uint16_t PlayedFirst = 0, Looped = 2, Length = 0;
    uint32_t LoopFrom = 0;
    std::string Name, Sound;
};

// The data of a Music bank: its header, the instrument table, the 4 zero
// bytes an instrument without a loop points at, the sounds one after
// another, and no songs or patterns.
inline std::string MusicBankData(const std::vector<TInstrumentBytes>& Instruments)
{
    const std::size_t NoLoop = 2 + 32 * Instruments.size();
    std::string Table = Word(static_cast<uint16_t>(Instruments.size())), Sounds;
    for (const TInstrumentBytes& Instrument : Instruments) {
        const std::size_t SoundAt = NoLoop + 4 + Sounds.size();
        std::string Name = Instrument.Name;
        Name.resize(16, '\0');
        Table += Long(static_cast<int32_t>(SoundAt)) + Long(static_cast<int32_t>(Instrument.Looped == 2 ? NoLoop : SoundAt + Instrument.LoopFrom)) +
                 Word(Instrument.PlayedFirst) + Word(Instrument.Looped) + Word(64) + Word(Instrument.Length) + Name;
        Sounds += Instrument.Sound;
    }
    const std::string Header = Long(0x10) + Long(static_cast<int32_t>(0x10 + Table.size() + 4 + Sounds.size())) + Long(0) + Long(0);
    return Header + Table + Long(0) + Sounds;
}

// Where a picture's screen stood: its size, place and the part shown. The
// decoders read none of it, so the tests leave it zero.
struct TScreenPlace {
    uint16_t Width = 0, Height = 0, X = 0, Y = 0, ShownWidth = 0, ShownHeight = 0, OffsetX = 0, OffsetY = 0;
};

// The data of a Pac.Pic. bank: the screen header, then the picture.
inline std::string PictureBankData(uint16_t Mode, uint16_t Planes, const std::vector<uint16_t>& Colours, const std::string& Picture,
                                   const TScreenPlace& Place = {})
{
    const std::string Screen = Long(0x12031990) + Word(Place.Width) + Word(Place.Height) + Word(Place.X) + Word(Place.Y)
                               + Word(Place.ShownWidth) + Word(Place.ShownHeight) + Word(Place.OffsetX) + Word(Place.OffsetY);
    return Screen + Word(Mode) + Word(static_cast<uint16_t>(1u << Planes)) + Word(Planes) + Palette(Colours) + Picture;
}

} // namespace Amos
