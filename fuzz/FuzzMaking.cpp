// Arbitrary text as a listing made into a program (/m), by the built-in table
// or, as the last byte picks, AMOS Professional's as well: a program or a
// listing error, never anything else, and every program made lists.
#include "AMOSHandler.h"
#include "KeywordIndex.h"
#include "LineReader.h"
#include "NamingSources.h"
#include "ProgramMaker.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::ostringstream Messages;

// Made once each, as the program makes its one.
struct TTables {
    TAMOSHandler* Handler;
    TKeywordIndex Keywords;
};

TTables* MakeTables(bool Pro)
{
    TListingOptions Options;
    Options.InStep = Pro;
    auto* Handler = new TAMOSHandler(Messages, Options);
    Handler->GenerateTokenTable();
    if (Pro)
        Handler->NameTokens(BuiltInProNames());
    return new TTables{Handler, TKeywordIndex(*Handler, BuiltInProNames())};
}

// Whether Program lists by the tables: a program's header, and at least one line.
bool Lists(TAMOSHandler& Handler, const std::string& Program)
{
    return Handler.ReadSource("fuzz.amos", Program) && !Handler.Detokenize().empty();
}

// The program of Listing, or none when it is no program.
bool Made(const TKeywordIndex& Keywords, const std::string& Listing, std::string& Program)
{
    try {
        const TMadeSource Source = MakeSource(Keywords, Listing);
        Program = ProgramHead(NewHeader(Source.BuiltInOnly), Source) + Source.Records + BankList({});
        return true;
    } catch (const TListingError& Error) {
        if (Error.Line < 1 || Error.Column < 1 || std::string(Error.what()).empty())
            __builtin_trap();
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, std::size_t Size)
{
    static TTables* const Tables[2] = {MakeTables(false), MakeTables(true)};
    const bool Pro = Size > 0 && (Bytes[Size - 1] & 1);
    TTables& Chosen = *Tables[Pro];
    std::string Program;
    if (!Made(Chosen.Keywords, std::string(reinterpret_cast<const char*>(Bytes), Size), Program))
        return 0;
    if (!Lists(*Chosen.Handler, Program))
        __builtin_trap();
    return 0;
}
