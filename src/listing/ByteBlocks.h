#pragma once
// Eight bytes at a time: finding a byte in a block read as one number.
#include <cstdint>
#include <cstring>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "blocks of eight bytes are read as little-endian numbers"
#endif

// The eight bytes at Bytes as one number, the first byte lowest.
inline uint64_t ByteBlock(const char* Bytes)
{
    uint64_t Block;
    std::memcpy(&Block, Bytes, 8);
    return Block;
}

// The high bit of each zero byte of Block, and maybe of bytes above the first zero.
inline uint64_t ZeroFlags(uint64_t Block)
{
    return (Block - 0x0101010101010101ull) & ~Block & 0x8080808080808080ull;
}

// The high bit of each byte of Block equal to C, and of no other.
inline uint64_t ExactByteFlags(uint64_t Block, unsigned char C)
{
    const uint64_t Bytes = Block ^ (0x0101010101010101ull * C);
    // The high bit of a byte's low seven bits plus 0x7F is set unless they are zero.
    return ~(((Bytes & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | Bytes) & 0x8080808080808080ull;
}

// The high bit of each byte of Block above Low and below High, and of no
// other; Low below 127, High from 1 to 128. Per byte, the low seven bits plus
// 127 - Low reach the high bit when above Low, plus 128 - High when not below
// High; neither sum carries out of its byte.
inline uint64_t BetweenFlags(uint64_t Block, unsigned Low, unsigned High)
{
    constexpr uint64_t Ones = 0x0101010101010101ull;
    const uint64_t Low7 = Block & (Ones * 0x7F);
    return (Low7 + Ones * (127 - Low)) & ~(Low7 + Ones * (128 - High)) & ~Block & (Ones * 0x80);
}

// Copies the eight bytes at Bytes to Out, a to z made capitals: the high bit
// of each a to z, moved to 0x20, makes it one.
inline void CopyUpperEight(char* Out, const char* Bytes)
{
    uint64_t Block = ByteBlock(Bytes);
    Block ^= BetweenFlags(Block, 'a' - 1, 'z' + 1) >> 2;
    std::memcpy(Out, &Block, 8);
}
