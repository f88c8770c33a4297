#pragma once
// Whole files as byte strings, readers over them at 1-based positions, and
// wildcard expansion of input names. Nothing here fails: missing data reads as zero.
#include "Platform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Positions are 1-based and never wrap: past 2147483647 they stay there.
constexpr int32_t MaxPosition = 2147483647;

// Pos moved on by By bytes, held at MaxPosition rather than wrapping.
inline int32_t AdvancePosition(int32_t Pos, int64_t By)
{
    const int64_t Moved = static_cast<int64_t>(Pos) + By;
    return static_cast<int32_t>(Moved < MaxPosition ? Moved : MaxPosition);
}

// The file's bytes, at most MaxLen of them (all when MaxLen < 0), and never
// more than MaxPosition. Empty for a missing, unreadable or non-regular file.
std::string LoadFileToString(const std::string& Filename, int64_t MaxLen);
// The same bytes, held without a copy: a large file stays mapped.
TFileBytes LoadFileBytes(const std::string& Filename, int64_t MaxLen);

// The Width bytes at Pos when they all lie inside Buffer, else null; Pos 0
// counts as 1 and Pos moves on by Width either way. Inline: the line decoder
// reads the lines near the end of a source through it.
inline const unsigned char* TakeBytes(std::string_view Buffer, int32_t& Pos, int32_t Width)
{
    // The usual case first: wholly inside and short of the last byte, and of
    // MaxPosition, so that Pos moves on without clamping. A Pos below 1 turns
    // into an offset of at least 2^31, past any limit, and takes the general way.
    const uint64_t Offset = static_cast<uint32_t>(static_cast<int64_t>(Pos) - 1);
    if (Offset + static_cast<uint64_t>(Width) < std::min<uint64_t>(Buffer.size(), MaxPosition)) {
        Pos += Width;
        return reinterpret_cast<const unsigned char*>(Buffer.data()) + Offset;
    }
    const int64_t Start = Pos == 0 ? 1 : Pos;
    Pos = AdvancePosition(static_cast<int32_t>(Start), Width);
    const uint64_t StartOffset = static_cast<uint64_t>(Start - 1);
    if (StartOffset + static_cast<uint64_t>(Width) > Buffer.size())
        return nullptr;
    return reinterpret_cast<const unsigned char*>(Buffer.data()) + StartOffset;
}

// Fixed-width readers: Pos 0 counts as 1; a value not wholly inside Buffer
// reads as 0; Pos always moves on by the width.
inline int32_t ReadByte(std::string_view Buffer, int32_t& Pos)
{
    const unsigned char* B = TakeBytes(Buffer, Pos, 1);
    return B ? B[0] : 0;
}

// The big-endian 16-bit and 32-bit values of the bytes at B.
inline int32_t WordBEAt(const unsigned char* B)
{
    return B[0] << 8 | B[1];
}

inline int32_t LongBEAt(const unsigned char* B)
{
    return static_cast<int32_t>(uint32_t(B[0]) << 24 | uint32_t(B[1]) << 16 | uint32_t(B[2]) << 8 | B[3]);
}

inline int32_t ReadWordBE(std::string_view Buffer, int32_t& Pos)
{
    const unsigned char* B = TakeBytes(Buffer, Pos, 2);
    return B ? WordBEAt(B) : 0;
}

inline int32_t ReadLongBE(std::string_view Buffer, int32_t& Pos)
{
    const unsigned char* B = TakeBytes(Buffer, Pos, 4);
    return B ? LongBEAt(B) : 0;
}

// Appends Value's low Bytes bytes, most significant first, as the readers
// above take them back.
inline void AppendBigEndian(std::string& Out, uint32_t Value, int Bytes)
{
    while (Bytes-- > 0)
        Out += static_cast<char>(Value >> (8 * Bytes));
}

inline int32_t ReadWordLE(std::string_view Buffer, int32_t& Pos)
{
    const unsigned char* B = TakeBytes(Buffer, Pos, 2);
    return B ? (B[1] << 8) | B[0] : 0;
}

inline int32_t ReadLongLE(std::string_view Buffer, int32_t& Pos)
{
    const unsigned char* B = TakeBytes(Buffer, Pos, 4);
    return B ? static_cast<int32_t>(uint32_t(B[3]) << 24 | uint32_t(B[2]) << 16 | uint32_t(B[1]) << 8 | B[0]) : 0;
}

// A run of Count bytes from Pos, ended early by Terminator (consumed, not kept;
// a value outside 0..255 means none). Bytes past the end of Buffer read as 0.
// Count -1 runs to the buffer's last byte included; -2, -3, -4 take the length
// from a byte, a 16-bit or a 32-bit little-endian prefix; below -4 the run is empty.
std::string ReadString(std::string_view Buffer, int32_t& Pos, int32_t Count, int32_t Terminator);

// The run ReadString reads with Terminator 0, for Pos >= 1 and Count >= 0,
// without copying it: Count bytes from Pos, ended early by a zero byte
// (consumed, not kept). A byte past the end of Buffer reads as zero, so the
// run always lies inside it. Inline: the line decoder reads the names near
// the end of a source through it.
inline std::string_view TakeZeroEndedRun(std::string_view Buffer, int32_t& Pos, int32_t Count)
{
    const int64_t Left = static_cast<int64_t>(Buffer.size()) - (Pos - 1);
    const std::size_t Inside = static_cast<std::size_t>(Left <= 0 ? 0 : std::min<int64_t>(Count, Left));
    const char* const Begin = Inside == 0 ? Buffer.data() : Buffer.data() + (Pos - 1);
    const void* const Zero = std::memchr(Begin, 0, Inside);
    const std::size_t Kept = Zero ? static_cast<std::size_t>(static_cast<const char*>(Zero) - Begin) : Inside;
    Pos = AdvancePosition(Pos, static_cast<int64_t>(Kept) + (Kept < static_cast<std::size_t>(Count) ? 1 : 0));
    return std::string_view(Begin, Kept);
}

// Length of the directory part of Name: up to and including its last separator.
std::size_t DirectoryPartLength(const std::string& Name);
// That directory part itself ("" for a name without one).
std::string DirectoryPart(const std::string& Name);

// Name with its extension (from the last "." after its directory part)
// replaced by Extension, which is appended when it has none.
std::string WithExtension(const std::string& Name, const std::string& Extension);

// Whether Name matches Pattern: "*" matches any run of characters, "?" exactly
// one, everything else itself without regard to letter case, as on Windows
// and on the Amiga whose names these files carry.
bool WildcardMatch(std::string_view Name, std::string_view Pattern);

// The files matching Mask, each as the mask's directory part plus its name;
// directories and system files are left out. With IncludeSubdirs, the
// immediate subdirectories are searched too, after the mask's own directory.
std::vector<std::string> FindFiles(const std::string& Mask, bool IncludeSubdirs);

// The files a folder tree holds, and the folders in it that could not be read.
struct TTreeFiles {
    std::vector<std::string> Names;
    std::vector<std::pair<std::string, TSystemError>> Unread;
};

// Every file under Folder, in every folder below it, whose name matches one
// of Patterns: each as Folder (in native form), the folders between and its
// name as the system gives them, all in byte order of those names. Links to
// folders, and folders whose names match one of SkippedFolders, are not
// entered; system files are left out.
TTreeFiles FindFilesInTree(const std::string& Folder, const std::vector<std::string>& Patterns,
                           const std::vector<std::string>& SkippedFolders);
