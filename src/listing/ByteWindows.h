#pragma once
// Sixteen and eighty bytes at a time: which bytes of a block or a window are
// zero, or not blanks, as bits, found with sixteen-byte compares where the
// processor has them. A run's text varies in length, so a loop over its bytes
// or blocks ends at a place the processor cannot foresee; bits of the whole
// block or window give its ends without a loop.
#include "ByteBlocks.h"
#include "LineRoom.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__) && defined(__GNUC__)
#define LYSTREL_BYTE_WINDOWS 1
#include <emmintrin.h>
#else
#define LYSTREL_BYTE_WINDOWS 0
#endif

static_assert(ShortCopy == 16, "a block is sixteen bytes: one compare, or two numbers of eight bytes");

#if LYSTREL_BYTE_WINDOWS

// One bit for each zero byte of the block V, byte I as bit I.
inline uint32_t ZeroBits(__m128i V)
{
    return static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(V, _mm_setzero_si128())));
}

inline __m128i LoadBlock(const char* Bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes));
}

// The bytes of V up to Most, as bytes of all ones: such a byte is its own
// minimum with Most.
inline __m128i BytesUpTo(__m128i V, unsigned char Most)
{
    return _mm_cmpeq_epi8(_mm_min_epu8(V, _mm_set1_epi8(static_cast<char>(Most))), V);
}

// The zero bytes of the ShortCopy bytes at Bytes, byte I as bit I.
inline uint32_t BlockZeroBits(const char* Bytes)
{
    return ZeroBits(LoadBlock(Bytes));
}

// Copies the ShortCopy bytes at Bytes to Out, a to z made capitals.
inline void CopyUpperBlock(char* Out, const char* Bytes)
{
    const __m128i V = LoadBlock(Bytes);
    // a to z, moved to the bottom of the signed range, are the bytes below -128 + 26.
    const __m128i Shifted = _mm_add_epi8(V, _mm_set1_epi8(static_cast<char>(0x80 - 'a')));
    const __m128i Lower = _mm_cmplt_epi8(Shifted, _mm_set1_epi8(static_cast<char>(-128 + 26)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), _mm_xor_si128(V, _mm_and_si128(Lower, _mm_set1_epi8(0x20))));
}

static_assert(RunWindow == 80, "a window is five blocks of sixteen bytes: four in Low, one in High");

// One bit for each byte of a window, byte I as bit I.
struct TWindowBits {
    uint64_t Low;  // bytes 0 to 63
    uint64_t High; // bytes 64 to 79

    // The bits of the first Count bytes (none when Count is below 1).
    TWindowBits Below(int32_t Count) const
    {
        const uint64_t LowMask = Count >= 64 ? ~0ull : ~(~0ull << std::max(Count, 0));
        const uint64_t HighMask = (1ull << std::clamp(Count - 64, 0, 16)) - 1;
        return {Low & LowMask, High & HighMask};
    }
    bool Any() const { return (Low | High) != 0; }
    // The first set bit and the one past the last: both zero when none is set.
    int32_t First() const { return Low != 0 ? __builtin_ctzll(Low) : High != 0 ? 64 + __builtin_ctzll(High) : 0; }
    int32_t End() const { return High != 0 ? 128 - __builtin_clzll(High) : Low != 0 ? 64 - __builtin_clzll(Low) : 0; }
};

// The zero bytes and the bytes above 32 (those that are not blanks) of the
// RunWindow bytes at Bytes.
struct TWindowScan {
    TWindowBits Zeros;
    TWindowBits Marks;
};

inline TWindowScan ScanWindow(const char* Bytes)
{
    TWindowScan Scan{{0, 0}, {0, 0}};
    for (int Block = 0; Block < 5; ++Block) {
        const __m128i V = LoadBlock(Bytes + 16 * Block);
        const uint64_t Zeros = ZeroBits(V);
        const uint64_t Blanks = static_cast<uint16_t>(_mm_movemask_epi8(BytesUpTo(V, 32)));
        const uint64_t Marks = ~Blanks & 0xFFFF;
        if (Block < 4) {
            Scan.Zeros.Low |= Zeros << (16 * Block);
            Scan.Marks.Low |= Marks << (16 * Block);
        } else {
            Scan.Zeros.High = Zeros;
            Scan.Marks.High = Marks;
        }
    }
    return Scan;
}

#else

// Without the compares: the flags of each half, gathered into bits. A byte
// above a zero may be flagged too, which no caller minds: it asks only
// whether a zero comes before some byte, and, if none does, about that byte.
inline uint32_t BlockZeroBits(const char* Bytes)
{
    const auto Gathered = [](uint64_t Flags) { return static_cast<uint32_t>(((Flags >> 7) * 0x0102040810204080ull) >> 56); };
    return Gathered(ZeroFlags(ByteBlock(Bytes))) | Gathered(ZeroFlags(ByteBlock(Bytes + 8))) << 8;
}

inline void CopyUpperBlock(char* Out, const char* Bytes)
{
    CopyUpperEight(Out, Bytes);
    CopyUpperEight(Out + 8, Bytes + 8);
}

#endif
