// Arbitrary text as a listing made into a program (/m), by the built-in table,
// AMOS Professional's as well, or as the editor's text, as the last byte
// picks: a program or a listing error, never anything else, and every
// program made lists.
#include "AMOSHandler.h"
#include "BankReader.h"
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

TTables* MakeTables(bool Pro, TTextForm Form)
{
    TListingOptions Options;
    Options.InStep = Pro;
    auto* Handler = new TAMOSHandler(Messages, Options);
    Handler->GenerateTokenTable();
    if (Pro)
        Handler->NameTokens(BuiltInProNames());
    return new TTables{Handler, TKeywordIndex(*Handler, BuiltInProNames(), Form)};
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
        Program = ProgramHead(NewHeader(Source.BuiltInOnly), Source.Records.size()) + Source.Records + MakeBankList({});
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
    static TTables* const Tables[3] = {MakeTables(false, TTextForm::Listing), MakeTables(true, TTextForm::Listing),
                                       MakeTables(true, TTextForm::Editor)};
    TTables& Chosen = *Tables[Size > 0 ? Bytes[Size - 1] % 3 : 0];
    std::string Program;
    if (!Made(Chosen.Keywords, std::string(reinterpret_cast<const char*>(Bytes), Size), Program))
        return 0;
    if (!Lists(*Chosen.Handler, Program))
        __builtin_trap();
    return 0;
}
