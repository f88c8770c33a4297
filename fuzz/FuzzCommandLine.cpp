// Arbitrary text as the process's command line, through the parser and the
// driver's switch tests (everything the driver decides before touching a file).
#include "CLParser.h"
#include "Lystrel.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, std::size_t Size)
{
    const std::string CommandLine(reinterpret_cast<const char*>(Bytes), Size);
    // By Lystrel's own rules every switch keeps a letter, and no word a quote.
    if (const std::optional<TOwnCommandLine> Own = ParseOwnCommandLine(CommandLine)) {
        for (const std::string& Entry : Own->Switches)
            if (Entry.empty() || Entry[0] == '-' || Entry[0] == '/' || Entry.find('"') != std::string::npos)
                __builtin_trap();
        for (const std::string& Input : Own->Inputs)
            if (Input.find('"') != std::string::npos)
                __builtin_trap();
    }
    std::vector<std::string> Arguments;
    if (!ParseCommandLine(CommandLine, Arguments))
        return 0;
    // The input name is always there, last, and no entry keeps a double quote.
    if (Arguments.empty())
        __builtin_trap();
    for (const std::string& Entry : Arguments)
        if (Entry.find('"') != std::string::npos)
            __builtin_trap();
    for (char Letter : std::string("bdlrsv"))
        SwitchPresent(Arguments, Letter);
    TokenTableSwitch(Arguments);
    const std::string Listing = ListingName(Arguments.back());
    if (Listing.size() < 4 || Listing.compare(Listing.size() - 4, 4, ".txt") != 0)
        __builtin_trap();
    return 0;
}
