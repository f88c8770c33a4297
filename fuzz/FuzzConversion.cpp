// Arbitrary bytes as an AMOS source file, decoded to a listing in memory.
// The last byte picks the options, so every combination is reached.
#include "AMOSHandler.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::ostringstream Messages;
// What the far converters say is not looked at.
std::ostringstream FarMessages;

// Zeros after the input, enough for every line of it to lie far from the end.
const std::string Zeros(1 << 17, '\0');

// One converter with the built-in keyword table and one without, made once
// (a converter is costly to create) and reused as the program reuses its one
// converter for every input file: each run sets all the state it depends on.
// The far ones decode the input placed in front of Zeros.
TAMOSHandler& Converter(bool BuiltInTable, bool Far = false)
{
    static TAMOSHandler Plain(Messages), FarPlain(FarMessages);
    static TAMOSHandler WithTable(Messages), FarWithTable(FarMessages);
    static const bool Ready = [] {
        WithTable.GenerateTokenTable();
        FarWithTable.GenerateTokenTable();
        return true;
    }();
    (void)Ready;
    if (Far)
        return BuiltInTable ? FarWithTable : FarPlain;
    return BuiltInTable ? WithTable : Plain;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, std::size_t Size)
{
    const uint8_t Options = Size > 0 ? Bytes[Size - 1] : 0;
    Messages.str("");
    TAMOSHandler& Handler = Converter(Options & 16);
    Handler.Reformat = Options & 1;
    Handler.BreakOnError = Options & 2;
    Handler.LineNumbers = Options & 4;
    Handler.Verbose = Options & 8;
    if (!Handler.ReadSource("fuzz.amos", std::string(reinterpret_cast<const char*>(Bytes), Size)))
        return 0;
    const std::vector<std::string> Lines = Handler.Detokenize();
    // Every listing holds at least the first line.
    if (Lines.empty())
        __builtin_trap();
    if (Size > 4096)
        return 0;
    // Far from the end of the data, lines are read without a check at every
    // token. In front of zeros the same bytes must give the same lines (which
    // only Detokenize numbers and shows). The last line is left out: it may
    // read past the end, where a value cut by the end reads as zero whole.
    if (Handler.LineNumbers || Handler.Verbose)
        return 0;
    TAMOSHandler& Far = Converter(Options & 16, true);
    Far.Reformat = Handler.Reformat;
    Far.BreakOnError = Handler.BreakOnError;
    Far.LineNumbers = false;
    Far.Verbose = false;
    std::string Padded(reinterpret_cast<const char*>(Bytes), Size);
    Padded += Zeros;
    if (!Far.ReadSource("fuzz.amos", std::move(Padded)))
        __builtin_trap();
    for (std::size_t I = 0; I + 1 < Lines.size(); ++I)
        if (Far.DecodeLine() != Lines[I])
            __builtin_trap();
    return 0;
}
