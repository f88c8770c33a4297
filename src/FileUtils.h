#pragma once
// Whole files as byte strings, readers over them at 1-based positions, and
// wildcard expansion of input names. Nothing here fails: missing data reads as zero.
#include <cstdint>
#include <string>
#include <vector>

// Positions are 1-based and never wrap: past 2147483647 they stay there.
constexpr int32_t MaxPosition = 2147483647;

// Pos moved on by By bytes, held at MaxPosition rather than wrapping.
int32_t AdvancePosition(int32_t Pos, int64_t By);

// The file's bytes, at most MaxLen of them (all when MaxLen < 0), and never
// more than MaxPosition. Empty for a missing, unreadable or non-regular file.
std::string LoadFileToString(const std::string& Filename, int64_t MaxLen);

// Fixed-width readers: Pos 0 counts as 1; a value not wholly inside Buffer
// reads as 0; Pos always moves on by the width.
int32_t ReadByte(const std::string& Buffer, int32_t& Pos);
int32_t ReadWordBE(const std::string& Buffer, int32_t& Pos);
int32_t ReadLongBE(const std::string& Buffer, int32_t& Pos);
int32_t ReadWordLE(const std::string& Buffer, int32_t& Pos);
int32_t ReadLongLE(const std::string& Buffer, int32_t& Pos);

// A run of Count bytes from Pos, ended early by Terminator (consumed, not kept;
// a value outside 0..255 means none). Bytes past the end of Buffer read as 0.
// Count -1 runs to the buffer's last byte included; -2, -3, -4 take the length
// from a byte, a 16-bit or a 32-bit little-endian prefix; below -4 the run is empty.
std::string ReadString(const std::string& Buffer, int32_t& Pos, int32_t Count, int32_t Terminator);
// The same run, appended to Result.
void AppendString(std::string& Result, const std::string& Buffer, int32_t& Pos, int32_t Count, int32_t Terminator);

// Length of the directory part of Name: up to and including its last separator.
std::size_t DirectoryPartLength(const std::string& Name);

// The files matching Mask, each as the mask's directory part plus its name;
// directories and system files are left out. With IncludeSubdirs, the
// immediate subdirectories are searched too, after the mask's own directory.
std::vector<std::string> FindFiles(const std::string& Mask, bool IncludeSubdirs);
