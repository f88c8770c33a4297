#pragma once
// WAV files from the Amiga's sounds.
#include <cstdint>
#include <string>
#include <string_view>

// A mono 8-bit PCM WAV at Rate Hz of Sound, signed 8-bit as the Amiga plays
// it. WAV's 8-bit samples are unsigned: each is stored + 128, the same sound.
// RIFF counts in 32 bits: Sound is at most 4 GB less its 45 bytes of header
// and pad (a bank, which holds it, is at most 256 MB).
std::string EncodeWav(uint32_t Rate, std::string_view Sound);
