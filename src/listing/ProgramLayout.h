#pragma once
// How a program file begins: its header text, the source's length, then the source.
#include <cstdint>
#include <string_view>

// The header text: at most this many bytes, beginning with ProgramMagic.
constexpr int32_t ProgramHeaderSize = 16;
constexpr std::string_view ProgramMagic = "AMOS";
// Behind it the source's length, 32 bits, big-endian; the source follows.
constexpr int32_t SourceLengthSize = 4;
constexpr int32_t SourceOffset = ProgramHeaderSize + SourceLengthSize;
