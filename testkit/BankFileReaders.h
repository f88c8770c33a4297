#pragma once
// The PNG and WAV files the banks become, read back with zlib alone, so that
// a test compares pixels and samples, not the bytes of one compressor; and
// the planes those pixels come from.
#include "BankExport.h"

#include <cstdint>
#include <map>
#include <string>

#include <zlib.h>

namespace Amos {

// A PNG taken apart: its header, palette, transparency and unfiltered
// pixels. Ok is false for anything this reader cannot vouch for: a bad CRC,
// a filter other than none, a stream zlib refuses.
struct TPng {
    bool Ok = false;
    uint32_t Width = 0, Height = 0;
    int ColourType = -1;
    std::string Palette, Transparency, Pixels;
    // The pHYs chunk's data, empty without one.
    std::string Physical;
};

inline uint32_t LongAt(const std::string& Bytes, std::size_t At)
{
    return uint32_t(uint8_t(Bytes[At])) << 24 | uint32_t(uint8_t(Bytes[At + 1])) << 16 | uint32_t(uint8_t(Bytes[At + 2])) << 8 | uint8_t(Bytes[At + 3]);
}

inline TPng ReadPng(const std::string& Bytes)
{
    TPng Png;
    if (Bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return Png;
    std::string Compressed;
    std::size_t At = 8;
    bool Ended = false;
    while (At + 12 <= Bytes.size() && !Ended) {
        const uint32_t Length = LongAt(Bytes, At);
        if (At + 12 + Length > Bytes.size())
            return Png;
        const std::string Type = Bytes.substr(At + 4, 4), Data = Bytes.substr(At + 8, Length);
        const uLong Crc = crc32(0, reinterpret_cast<const Bytef*>(Bytes.data() + At + 4), 4 + Length);
        if (Crc != LongAt(Bytes, At + 8 + Length))
            return Png;
        if (Type == "IHDR") {
            Png.Width = LongAt(Data, 0);
            Png.Height = LongAt(Data, 4);
            Png.ColourType = Data[9];
            if (Data[8] != 8)
                return Png;
        } else if (Type == "PLTE") {
            Png.Palette = Data;
        } else if (Type == "tRNS") {
            Png.Transparency = Data;
        } else if (Type == "pHYs") {
            Png.Physical = Data;
        } else if (Type == "IDAT") {
            Compressed += Data;
        } else if (Type == "IEND") {
            Ended = true;
        }
        At += 12 + Length;
    }
    const std::size_t RowSize = Png.Width * (Png.ColourType == 2 ? 3 : 1);
    std::string Rows((RowSize + 1) * Png.Height, '\0');
    uLongf Size = static_cast<uLongf>(Rows.size());
    if (!Ended || At != Bytes.size() ||
        uncompress(reinterpret_cast<Bytef*>(&Rows[0]), &Size, reinterpret_cast<const Bytef*>(Compressed.data()), static_cast<uLong>(Compressed.size())) != Z_OK ||
        Size != Rows.size())
        return Png;
    for (uint32_t Row = 0; Row < Png.Height; ++Row) {
        if (Rows[Row * (RowSize + 1)] != 0)
            return Png;
        Png.Pixels += Rows.substr(Row * (RowSize + 1) + 1, RowSize);
    }
    Png.Ok = true;
    return Png;
}

// A WAV taken apart: its format and its samples as stored.
struct TWav {
    bool Ok = false;
    uint32_t Rate = 0;
    std::string Samples;
    // The "smpl" chunk's one loop, first and last sample played; none without one.
    bool Looped = false;
    uint32_t LoopFirst = 0, LoopLast = 0;
};

inline uint32_t LittleAt(const std::string& Bytes, std::size_t At, int Size)
{
    uint32_t Value = 0;
    for (int Byte = Size - 1; Byte >= 0; --Byte)
        Value = Value << 8 | uint8_t(Bytes[At + Byte]);
    return Value;
}

// Reads the canonical form EncodeWav writes: RIFF, fmt (PCM, mono, 8 bits),
// data, and perhaps a "smpl" chunk of one loop.
inline TWav ReadWav(const std::string& Bytes)
{
    TWav Wav;
    if (Bytes.size() < 44 || Bytes.compare(0, 4, "RIFF") != 0 || Bytes.compare(8, 8, "WAVEfmt ") != 0 || Bytes.compare(36, 4, "data") != 0)
        return Wav;
    const uint32_t Size = LittleAt(Bytes, 40, 4);
    const std::size_t DataEnd = 44 + std::size_t(Size) + (Size & 1);
    if (LittleAt(Bytes, 4, 4) + 8 != Bytes.size() || DataEnd > Bytes.size() || LittleAt(Bytes, 16, 4) != 16 ||
        LittleAt(Bytes, 20, 2) != 1 || LittleAt(Bytes, 22, 2) != 1 || LittleAt(Bytes, 34, 2) != 8 || LittleAt(Bytes, 32, 2) != 1)
        return Wav;
    Wav.Rate = LittleAt(Bytes, 24, 4);
    if (LittleAt(Bytes, 28, 4) != Wav.Rate)
        return Wav;
    if (DataEnd != Bytes.size()) {
        if (Bytes.size() != DataEnd + 68 || Bytes.compare(DataEnd, 4, "smpl") != 0 || LittleAt(Bytes, DataEnd + 4, 4) != 60 ||
            LittleAt(Bytes, DataEnd + 36, 4) != 1 || LittleAt(Bytes, DataEnd + 16, 4) != (Wav.Rate ? 1000000000u / Wav.Rate : 0))
            return Wav;
        Wav.Looped = true;
        Wav.LoopFirst = LittleAt(Bytes, DataEnd + 52, 4);
        Wav.LoopLast = LittleAt(Bytes, DataEnd + 56, 4);
        if (Wav.LoopFirst > Wav.LoopLast || Wav.LoopLast >= Size)
            return Wav;
    }
    for (uint32_t At = 0; At < Size; ++At)
        Wav.Samples += char(Bytes[44 + At] ^ 0x80);
    Wav.Ok = true;
    return Wav;
}

// Colour numbers from planes stored plane by plane, each row BytesPerRow
// bytes, bit p of a pixel from plane p: the tests' own reading of the layout.
inline std::string ColourNumbers(const std::string& Planes, std::size_t BytesPerRow, std::size_t Height, std::size_t Depth)
{
    std::string Numbers(BytesPerRow * 8 * Height, '\0');
    for (std::size_t Pixel = 0; Pixel < Numbers.size(); ++Pixel)
        for (std::size_t Plane = 0; Plane < Depth; ++Plane)
            if (uint8_t(Planes[Plane * BytesPerRow * Height + Pixel / 8]) & (0x80 >> (Pixel % 8)))
                Numbers[Pixel] = static_cast<char>(Numbers[Pixel] | (1 << Plane));
    return Numbers;
}

// The files of an export by name.
inline std::map<std::string, std::string> FilesOf(const TBankExport& Export)
{
    std::map<std::string, std::string> Files;
    for (const TBankFile& File : Export.Files)
        Files[File.Name] = File.Bytes;
    return Files;
}

} // namespace Amos
