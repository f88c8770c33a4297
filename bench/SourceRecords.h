#pragma once
// Reading a tokenised source's line records, for the benchmark's tools.
#include "FieldCursor.h"
#include "ProgramLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace SourceRecords {

constexpr std::size_t HeaderTextBytes = ProgramHeaderSize;
constexpr std::size_t HeaderBytes = SourceOffset;

// Where the source of a file of at least HeaderBytes ends: its stated length, or the file's end.
inline std::size_t SourceEnd(const std::string& Bytes)
{
    TFieldCursor In(Bytes, HeaderTextBytes);
    const uint32_t Stated = In.Long();
    (void)In.TakeError(); // a file of HeaderBytes holds its stated length
    return std::min<std::size_t>(Bytes.size(), HeaderBytes + Stated);
}

// The end of the line record at At, or At when no whole record starts there before End.
inline std::size_t RecordEnd(const std::string& Bytes, std::size_t At, std::size_t End)
{
    const std::size_t Length = 2 * static_cast<unsigned char>(Bytes[At]);
    return Length == 0 || At + Length > End ? At : At + Length;
}

} // namespace SourceRecords
