#pragma once
// WAV files from the Amiga's sounds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The part of a sound played over and over, in samples from its start: Start
// up to End, End excluded.
struct TSoundLoop {
    uint32_t Start = 0, End = 0;
};

// A mono 8-bit PCM WAV at Rate Hz of Sound, signed 8-bit as the Amiga plays
// it. WAV's 8-bit samples are unsigned: each is stored + 128, the same sound.
// RIFF counts in 32 bits, which hold any Sound: a bank, which holds the
// sound, is at most 256 MB.
// A Loop (inside Sound) goes in a "smpl" chunk after the data, where samplers
// and trackers find it.
std::string EncodeWav(uint32_t Rate, std::string_view Sound, std::optional<TSoundLoop> Loop = std::nullopt);
