#include "LineRecords.h"

#include <iterator>

int64_t UnreadableBodyEnd(std::string_view Data, int32_t Start, int32_t HeaderEnd, int64_t EndFrom)
{
    int32_t Pos = AdvancePosition(Start, 4);
    const uint32_t Distance = static_cast<uint32_t>(ReadLongBE(Data, Pos));
    const int64_t End = int64_t{Pos} + Distance;
    if ((RecordByteAt(Data, int64_t{Pos} - 4 + ProcedureFlagsAt) & UntokenisedBody) == 0 || End <= HeaderEnd || End >= EndFrom)
        return 0;
    Pos = static_cast<int32_t>(End) + 2;
    return ReadWordBE(Data, Pos) == EndProcCode ? End : 0;
}

// Found from real programs: a line with any of these codes ends at its end
// code only when the code's data is stepped over.
constexpr TTokenDefinition NamingEntries[] = {
    {0x25A4, "Else If ", 1, 2},
    {0x2A40, "Equ", 3, 6},
    {0x2A4A, "Lvo", 3, 6},
    {0x2A54, "Struc", 3, 6},
    {0x2A64, "Struc$", 3, 6},
    {0xFF3E, " xor ", 0, 0},
    {0xFF84, "=<", 0, 0},
};

constexpr TTokenEntries NamingTokens{NamingEntries, std::size(NamingEntries)};
