#pragma once
// Eighty bytes at a time: which bytes of a window are zero and which are not
// blanks, as bits, found with sixteen-byte compares where the processor has
// them. A comment's text varies in length from none to most of a window, so a
// loop over its bytes or blocks ends at a place the processor cannot foresee;
// bits of the whole window give its ends without a loop.
#include "LineRoom.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__) && defined(__GNUC__)
#define LYSTREL_BYTE_WINDOWS 1
#include <emmintrin.h>
#else
#define LYSTREL_BYTE_WINDOWS 0
#endif

#if LYSTREL_BYTE_WINDOWS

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
    const __m128i Blank = _mm_set1_epi8(32);
    TWindowScan Scan{{0, 0}, {0, 0}};
    for (int Block = 0; Block < 5; ++Block) {
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes + 16 * Block));
        const uint64_t Zeros = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(V, _mm_setzero_si128())));
        // A byte up to 32 is its own minimum with 32.
        const uint64_t Blanks = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(V, Blank), V)));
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

#endif
