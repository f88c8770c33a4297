// Arbitrary bytes as an AMOS source file, decoded to a listing in memory.
// The last byte picks the options, so every combination is reached.
#include "AMOSHandler.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

std::ostringstream Messages;

// One converter with the built-in keyword table and one without, made once
// (a converter is costly to create) and reused as the program reuses its one
// converter for every input file: each run sets all the state it depends on.
TAMOSHandler& Converter(bool BuiltInTable)
{
    static TAMOSHandler Plain(Messages);
    static TAMOSHandler WithTable = [] {
        TAMOSHandler Handler(Messages);
        Handler.GenerateTokenTable();
        return Handler;
    }();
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
    const TListing Listing = Handler.Detokenize();
    // Every listing holds at least the first line, and its lines are the file's bytes.
    if (Listing.Count() == 0)
        __builtin_trap();
    if (Size < 4096) {
        std::size_t Total = 0;
        for (const std::string& Line : Listing.Lines())
            Total += Line.size() + 2;
        for (const std::string& Chunk : Listing.Chunks())
            Total -= Chunk.size();
        if (Total != 0)
            __builtin_trap();
    }
    return 0;
}
