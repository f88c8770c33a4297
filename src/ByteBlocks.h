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

// ZeroFlags for the bytes equal to C.
inline uint64_t ByteFlags(uint64_t Block, unsigned char C)
{
    return ZeroFlags(Block ^ (0x0101010101010101ull * C));
}

// The byte of the lowest flag, which marks the first match: the first byte
// in memory is the lowest in a block.
inline int32_t FirstFlagged(uint64_t Flags)
{
    const uint64_t Lowest = (Flags & (0 - Flags)) >> 7;
    return static_cast<int32_t>((Lowest * 0x0001020304050607ull) >> 56);
}
