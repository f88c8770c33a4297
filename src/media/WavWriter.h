#pragma once
// WAV files from the Amiga's sounds.
#include <cstdint>
#include <string>
#include <string_view>

// A mono 8-bit PCM WAV at Rate Hz of Sound, signed 8-bit as the Amiga plays
// it. WAV's 8-bit samples are unsigned: each is stored + 128, the same sound.
// RIFF counts in 32 bits, which hold any Sound: a bank, which holds the
// sound, is at most 256 MB.
std::string EncodeWav(uint32_t Rate, std::string_view Sound);
