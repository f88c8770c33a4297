#include "WavWriter.h"

namespace {

void PutLE(std::string& Out, uint32_t Value, int Size)
{
    for (int Byte = 0; Byte < Size; ++Byte)
        Out += char(Value >> (8 * Byte));
}

} // namespace

std::string EncodeWav(uint32_t Rate, std::string_view Sound)
{
    const uint32_t Size = static_cast<uint32_t>(Sound.size());
    // RIFF chunks keep an even length: an odd sound takes a pad byte.
    const uint32_t Pad = Size & 1;
    std::string Wav;
    Wav.reserve(44 + Size + Pad);
    Wav += "RIFF";
    PutLE(Wav, 36 + Size + Pad, 4);
    Wav += "WAVEfmt ";
    PutLE(Wav, 16, 4);
    PutLE(Wav, 1, 2); // PCM
    PutLE(Wav, 1, 2); // mono
    PutLE(Wav, Rate, 4);
    PutLE(Wav, Rate, 4); // bytes a second
    PutLE(Wav, 1, 2);    // bytes a frame
    PutLE(Wav, 8, 2);    // bits a sample
    Wav += "data";
    PutLE(Wav, Size, 4);
    for (char Sample : Sound)
        Wav += char(Sample ^ 0x80);
    if (Pad)
        Wav += '\x80';
    return Wav;
}
