#pragma once
// The two ways the line decoder reads a line's bytes: through the checked
// readers near the end of the source, and straight from memory inside it.
// Both give the same bytes and positions. Each cursor is one pointer, so that
// it travels in a register from one token's rule to the next.
#include "ByteBlocks.h"
#include "ByteWindows.h"
#include "FileUtils.h"
#include "LineRoom.h"
#include "LineText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

// Unnamed, so that the decoder over each cursor is local to the one source
// that decodes lines.
namespace {

// Where the edge cursor reads: the data, the position, whether a run is
// read whole, zeros and all, rather than up to its first zero, and a copy
// of the last run with its padding.
struct TEdgeReading {
    std::string_view Data;
    int32_t Pos;
    bool WholeRuns;
    char Run[LongestRun + RunPadding];
};

// Reads a line's bytes with the checked readers: a position outside Data
// reads as zero and never wraps. For the lines near the end of the source.
struct TEdgeCursor {
    TEdgeReading* Reading;

    int32_t Byte() { return ReadByte(Reading->Data, Reading->Pos); }
    int32_t WordBE() { return ReadWordBE(Reading->Data, Reading->Pos); }
    int32_t LongBE() { return ReadLongBE(Reading->Data, Reading->Pos); }
    void Skip(int32_t Count) { Reading->Pos = AdvancePosition(Reading->Pos, Count); }
    // Count is at most 256.
    std::string_view ZeroEndedRun(int32_t Count)
    {
        if (Reading->WholeRuns)
            return WholeRun(Count);
        const std::string_view Bytes = TakeZeroEndedRun(Reading->Data, Reading->Pos, Count);
        std::memcpy(Reading->Run, Bytes.data(), Bytes.size());
        return std::string_view(Reading->Run, Bytes.size());
    }
    // The Count bytes of a run but for the zero that pads it to an even size.
    std::string_view WholeRun(int32_t Count)
    {
        std::size_t Size = 0;
        for (; Size < static_cast<std::size_t>(Count); ++Size)
            Reading->Run[Size] = static_cast<char>(Byte());
        if (Size > 0 && Reading->Run[Size - 1] == 0)
            --Size;
        return std::string_view(Reading->Run, Size);
    }
    // ZeroEndedRun without its leading and trailing blanks.
    std::string_view TrimmedZeroEndedRun(int32_t Count) { return Trimmed(ZeroEndedRun(Count)); }
    // Near the end every run takes the checked way.
    bool ShortZeroEndedRun(int32_t, std::string_view&) { return false; }
};

// Reads a line that lies wholly inside Data, far from MaxPosition, where
// every read the checked readers would make succeeds: the same bytes and
// positions, without a check at every token.
struct TInsideCursor {
    const unsigned char* At;

    // The last position from which a line may lie wholly inside Data: its
    // length byte is there, and the longest line would end far from
    // MaxPosition (none when below 1).
    static int64_t LastCovered(std::string_view Data)
    {
        return std::min<int64_t>(static_cast<int64_t>(Data.size()), MaxPosition - static_cast<int64_t>(LineReach) - 1);
    }
    // Whether the line at Pos, from 1 to LastCovered, lies wholly inside
    // Data. Its length in words bounds how far it reaches, no word moving the
    // cursor on by more than MostBytesPerWord bytes but for the last token's,
    // which may carry a whole run; so every line but those near the end is
    // covered, in a source of any size.
    static bool Covers(std::string_view Data, int64_t Pos, int32_t MostBytesPerWord)
    {
        const int64_t Words = static_cast<unsigned char>(Data[static_cast<std::size_t>(Pos - 1)]);
        const int64_t Reach = 2 + Words * MostBytesPerWord + static_cast<int64_t>(LongestToken + RunPadding);
        return Pos - 1 + Reach <= static_cast<int64_t>(Data.size());
    }
    int32_t Byte() { return *At++; }
    int32_t WordBE()
    {
        At += 2;
        return WordBEAt(At - 2);
    }
    int32_t LongBE()
    {
        At += 4;
        return LongBEAt(At - 4);
    }
    void Skip(int32_t Count) { At += Count; }
    // Stored runs are padded to an even size with any zero at their end, so
    // the cursor moves past all Count bytes at once: the next token's read
    // then waits for Count alone. A run with a zero further in is rare, and
    // takes the way back to just past that zero.
    std::string_view ZeroEndedRun(int32_t Count)
    {
        const char* const Begin = reinterpret_cast<const char*>(At);
        At += Count;
        if (HasZeroBelow(Begin, Count - 1))
            return ZeroEndedFurtherIn(Begin, Count);
        // The byte looked at stays inside the run even when it is empty, so
        // that the test needs no branch.
        const bool EndsInZero = Count > 0 && Begin[Count > 0 ? Count - 1 : 0] == 0;
        return std::string_view(Begin, static_cast<std::size_t>(Count - EndsInZero));
    }
    // ZeroEndedRun for a run of 1 to ShortCopy bytes with no zero before its
    // last, as most names are: one block's zero bits give its text, and the
    // cursor moves past it. False, the cursor left where it is, for any
    // other run.
    bool ShortZeroEndedRun(int32_t Count, std::string_view& Text)
    {
        if (Count < 1 || Count > static_cast<int32_t>(ShortCopy))
            return false;
        const char* const Begin = reinterpret_cast<const char*>(At);
        const uint32_t Zeros = BlockZeroBits(Begin);
        if ((Zeros & ((1u << (Count - 1)) - 1)) != 0)
            return false;
        At += Count;
        Text = std::string_view(Begin, static_cast<std::size_t>(Count) - ((Zeros >> (Count - 1)) & 1));
        return true;
    }
    // ZeroEndedRun without its leading and trailing blanks. A run that fits
    // a window, with no zero before its last byte, is trimmed from the
    // window's bits; a zero, being a blank, is never among its marks.
    std::string_view TrimmedZeroEndedRun(int32_t Count)
    {
#if LYSTREL_BYTE_WINDOWS
        if (Count <= static_cast<int32_t>(RunWindow)) {
            const char* const Begin = reinterpret_cast<const char*>(At);
            const TWindowScan Scan = ScanWindow(Begin);
            if (!Scan.Zeros.Below(Count - 1).Any()) {
                At += Count;
                const TWindowBits Text = Scan.Marks.Below(Count);
                return std::string_view(Begin + Text.First(), static_cast<std::size_t>(Text.End() - Text.First()));
            }
        }
#endif
        return Trimmed(ZeroEndedRun(Count));
    }

private:
    static_assert(RunPadding >= 16, "a short run is searched as two blocks of eight bytes");
    // Whether a zero lies among the first Count bytes at Bytes (none when
    // Count is below 1); eight bytes at a time, the padding making the last
    // block readable. Most runs fit two blocks, searched without a branch.
    // A flag among those bytes means a zero among them: the flags of bytes
    // that are not zero come only after a zero.
    static bool HasZeroBelow(const char* Bytes, int32_t Count)
    {
        if (Count <= 16) {
            const uint64_t First = ZeroFlags(ByteBlock(Bytes)) & BytesBelow(Count);
            const uint64_t Second = ZeroFlags(ByteBlock(Bytes + 8)) & BytesBelow(Count - 8);
            return (First | Second) != 0;
        }
        int32_t At = 0;
        for (; At + 8 <= Count; At += 8) {
            if (ZeroFlags(ByteBlock(Bytes + At)) != 0)
                return true;
        }
        return (ZeroFlags(ByteBlock(Bytes + At)) & BytesBelow(Count - At)) != 0;
    }
    // The flags of a block's first Count bytes (all of them from eight on, none below one).
    static uint64_t BytesBelow(int32_t Count)
    {
        static constexpr uint64_t Masks[9] = {0,
                                              0xFFull,
                                              0xFFFFull,
                                              0xFFFFFFull,
                                              0xFFFFFFFFull,
                                              0xFFFFFFFFFFull,
                                              0xFFFFFFFFFFFFull,
                                              0xFFFFFFFFFFFFFFull,
                                              ~0ull};
        return Masks[std::clamp(Count, 0, 8)];
    }
    // The run up to its first zero, which lies before its last byte; the
    // cursor goes to just past that zero.
    std::string_view ZeroEndedFurtherIn(const char* Begin, int32_t Count)
    {
        int32_t Kept = 0;
        while (Kept < Count && Begin[Kept] != 0)
            ++Kept;
        At = reinterpret_cast<const unsigned char*>(Begin) + Kept + 1;
        return std::string_view(Begin, static_cast<std::size_t>(Kept));
    }
};

} // namespace
