#pragma once
// The two ways the line decoder reads a line's bytes: through the checked
// readers near the end of the source, and straight from memory inside it.
// Both give the same bytes and positions.
#include "ByteBlocks.h"
#include "FileUtils.h"
#include "LineRoom.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

// Unnamed, so that the decoder over each cursor is local to the one source
// that decodes lines, and the compiler folds it whole into DecodeLine.
namespace {

// Reads a line's bytes with the checked readers: a position outside Data
// reads as zero and never wraps. For the lines near the end of the source.
struct TEdgeCursor {
    std::string_view Data;
    int32_t Pos;
    // A copy of the last run, with its padding.
    char Run[LongestRun + RunPadding];

    int32_t Byte() { return ReadByte(Data, Pos); }
    int32_t WordBE() { return ReadWordBE(Data, Pos); }
    int32_t LongBE() { return ReadLongBE(Data, Pos); }
    void Skip(int32_t Count) { Pos = AdvancePosition(Pos, Count); }
    // Count is at most 256.
    std::string_view ZeroEndedRun(int32_t Count)
    {
        const std::string_view Bytes = TakeZeroEndedRun(Data, Pos, Count);
        std::memcpy(Run, Bytes.data(), Bytes.size());
        return std::string_view(Run, Bytes.size());
    }
};

// Reads a line that lies wholly inside Data, far from MaxPosition, where
// every read the checked readers would make succeeds: the same bytes and
// positions, without a check at every token.
struct TInsideCursor {
    const unsigned char* Base; // Base[Pos] is the byte at Pos
    int32_t Pos;

    static bool Covers(std::string_view Data, int32_t Pos)
    {
        return Pos >= 1 && Pos - 1 + static_cast<int64_t>(LineReach) <= static_cast<int64_t>(Data.size())
            && Pos < MaxPosition - static_cast<int64_t>(LineReach);
    }
    int32_t Byte() { return Base[Pos++]; }
    int32_t WordBE()
    {
        Pos += 2;
        return WordBEAt(Base + Pos - 2);
    }
    int32_t LongBE()
    {
        Pos += 4;
        return LongBEAt(Base + Pos - 4);
    }
    void Skip(int32_t Count) { Pos += Count; }
    std::string_view ZeroEndedRun(int32_t Count)
    {
        const char* const Begin = reinterpret_cast<const char*>(Base + Pos);
        const int32_t Kept = ZeroOffset(Begin, Count);
        Pos += Kept + (Kept < Count ? 1 : 0);
        return std::string_view(Begin, static_cast<std::size_t>(Kept));
    }
    static_assert(RunPadding >= 16, "a short run is searched as two blocks of eight bytes");
    // Offset of the first zero byte among the Count at Bytes, or Count; eight
    // bytes at a time, the padding making the last block readable. Most
    // names and strings fit two blocks, which are searched without a branch.
    static int32_t ZeroOffset(const char* Bytes, int32_t Count)
    {
        if (Count <= 16) {
            const uint64_t First = ZeroFlags(ByteBlock(Bytes)), Second = ZeroFlags(ByteBlock(Bytes + 8));
            const int32_t Offset = First != 0 ? FirstFlagged(First) : Second != 0 ? 8 + FirstFlagged(Second) : 16;
            return std::min(Offset, Count);
        }
        for (int32_t At = 0; At < Count; At += 8) {
            if (const uint64_t Zeros = ZeroFlags(ByteBlock(Bytes + At)))
                return std::min(At + FirstFlagged(Zeros), Count);
        }
        return Count;
    }
};

} // namespace
