#pragma once
// How a program's lines are stored, as free functions over the source's
// bytes (1-based positions, a byte outside them reading as 0): a line
// record's length and end, a procedure header's layout and flags, and the
// codes whose inline data no library's table tells. The line decoder and the
// naming switch's reading in step share them.
#include "FileUtils.h"
#include "KeywordTables.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The codes whose data is a name, a constant, a text or an extension's key.
constexpr int32_t VariableCode = 0x0006;
constexpr int32_t LabelCode = 0x000C;
constexpr int32_t ProcedureCallCode = 0x0012;
constexpr int32_t LabelReferenceCode = 0x0018;
constexpr int32_t BinaryCode = 0x001E;
constexpr int32_t DoubleQuotedCode = 0x0026;
constexpr int32_t SingleQuotedCode = 0x002E;
constexpr int32_t HexadecimalCode = 0x0036;
constexpr int32_t DecimalCode = 0x003E;
constexpr int32_t FloatCode = 0x0046;
constexpr int32_t ExtensionCode = 0x004E;
constexpr int32_t RemCode = 0x064A;
constexpr int32_t ApostropheCode = 0x0652;
// A name's flags: a float, a string.
constexpr unsigned char FloatNameFlag = 0x01;
constexpr unsigned char StringNameFlag = 0x02;
// What a line shows for a code no table names, and what the naming switch
// lists for what it cannot read.
constexpr std::string_view UnknownTokenMarker = "<Unknown Token ";
constexpr std::string_view UnknownExtendedMarker = "<Unknown Extended ";
constexpr std::string_view UnreadableLine = "<Unreadable Line>";
constexpr std::string_view UnreadableBody = "<Unreadable Procedure Body>";

constexpr int32_t ProcedureCode = 0x0376;
constexpr int32_t EndProcCode = 0x0390;
// A procedure header's data behind its code: the distance from behind itself
// to the End Proc line (32 bits), a 16-bit value, the flags and one byte more.
constexpr int32_t ProcedureDataBytes = 8;
constexpr int32_t ProcedureFlagsAt = 6;
// Flags that say the body is stored as something else than tokens.
constexpr int32_t UntokenisedBody = 0x50;

// The byte at Pos of Data, 0 outside it.
inline unsigned char RecordByteAt(std::string_view Data, int64_t Pos)
{
    return Pos >= 1 && Pos <= static_cast<int64_t>(Data.size()) ? static_cast<unsigned char>(Data[static_cast<std::size_t>(Pos - 1)]) : 0;
}

// Where the line record at Start ends by its stated length (a byte, in
// words). Inline, as the two below: the naming switch asks them of every line.
inline int32_t StatedLineEnd(std::string_view Data, int32_t Start)
{
    return AdvancePosition(Start, int64_t{2} * RecordByteAt(Data, Start));
}

// Whether a reading of the line record at Start that stopped at ReadPos kept
// in step: it reached the line's stated end, and the line ends there with
// its end code.
inline bool InStep(std::string_view Data, int32_t Start, int32_t ReadPos)
{
    const int32_t LineEnd = StatedLineEnd(Data, Start);
    return ReadPos == LineEnd && LineEnd - Start >= 4 && RecordByteAt(Data, int64_t{LineEnd} - 2) == 0
        && RecordByteAt(Data, int64_t{LineEnd} - 1) == 0;
}

// Whether the line record at Start opens with a procedure header.
inline bool IsProcedureHeader(std::string_view Data, int32_t Start)
{
    return RecordByteAt(Data, int64_t{Start} + 2) == (ProcedureCode >> 8) && RecordByteAt(Data, int64_t{Start} + 3) == (ProcedureCode & 0xFF);
}

// The end of the body of the procedure whose header line starts at Start and
// was read up to HeaderEnd, when the header says the body holds no tokens and
// its distance leads, short of EndFrom, to an End Proc line; else 0.
int64_t UnreadableBodyEnd(std::string_view Data, int32_t Start, int32_t HeaderEnd, int64_t EndFrom);

// Registered by the naming switch before the libraries' names: the codes
// that carry inline data no table tells, and operators no library lists.
extern const TTokenEntries NamingTokens;
