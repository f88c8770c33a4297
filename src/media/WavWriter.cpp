#include "WavWriter.h"

namespace {

void PutLE(std::string& Out, uint32_t Value, int Size)
{
    for (int Byte = 0; Byte < Size; ++Byte)
        Out += char(Value >> (8 * Byte));
}

// The "smpl" chunk's fixed part and one loop record.
constexpr uint32_t SamplerSize = 36 + 24;
// The key the sound plays at its own rate: middle C.
constexpr uint32_t UnityNote = 60;

void PutSampler(std::string& Wav, uint32_t Rate, const TSoundLoop& Loop)
{
    Wav += "smpl";
    PutLE(Wav, SamplerSize, 4);
    PutLE(Wav, 0, 4); // manufacturer
    PutLE(Wav, 0, 4); // product
    PutLE(Wav, Rate == 0 ? 0 : 1000000000u / Rate, 4); // nanoseconds a sample
    PutLE(Wav, UnityNote, 4);
    PutLE(Wav, 0, 4); // pitch fraction
    PutLE(Wav, 0, 4); // SMPTE format
    PutLE(Wav, 0, 4); // SMPTE offset
    PutLE(Wav, 1, 4); // loops
    PutLE(Wav, 0, 4); // sampler data
    PutLE(Wav, 0, 4); // cue point
    PutLE(Wav, 0, 4); // forward
    PutLE(Wav, Loop.Start, 4);
    PutLE(Wav, Loop.End - 1, 4); // the last sample played, included
    PutLE(Wav, 0, 4);            // fraction
    PutLE(Wav, 0, 4);            // played for ever
}

} // namespace

std::string EncodeWav(uint32_t Rate, std::string_view Sound, std::optional<TSoundLoop> Loop)
{
    const uint32_t Size = static_cast<uint32_t>(Sound.size());
    // RIFF chunks keep an even length: an odd sound takes a pad byte.
    const uint32_t Pad = Size & 1;
    const uint32_t Sampler = Loop ? 8 + SamplerSize : 0;
    std::string Wav;
    Wav.reserve(44 + Size + Pad + Sampler);
    Wav += "RIFF";
    PutLE(Wav, 36 + Size + Pad + Sampler, 4);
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
    if (Loop)
        PutSampler(Wav, Rate, *Loop);
    return Wav;
}
