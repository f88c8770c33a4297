// Arbitrary text as a listing made into a program (/m), by the built-in table,
// AMOS Professional's as well, or as the editor's text, as the last byte
// picks, and new or over a program whose lines it may keep: a program or a
// listing error, never anything else, and every program made lists.
#include "AMOSHandler.h"
#include "AmosBytes.h"
#include "BankReader.h"
#include "KeywordIndex.h"
#include "LineReader.h"
#include "NamingSources.h"
#include "ProgramMaker.h"
#include "ProgramOutput.h"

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

// The program of Listing, or none when it is no program; over the lines of
// a program replaced with Kept.
bool Made(const TKeywordIndex& Keywords, const std::string& Listing, std::string& Program, TKeptRecords* Kept = nullptr)
{
    try {
        const TMadeSource Source = MakeSource(Keywords, Listing, false, TLineStyle::Counted, Kept);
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
    const unsigned Last = Size > 0 ? Bytes[Size - 1] : 0;
    TTables& Chosen = *Tables[Last % 3];
    std::string Input(reinterpret_cast<const char*>(Bytes), Size);
    std::string Program;
    // Over a program: the first two bytes tell how many bytes behind them
    // are its records, and the rest is the listing.
    if (Last / 3 % 2 == 1 && Size >= 2) {
        const std::size_t Records = std::min<std::size_t>(Size - 2, std::size_t{Bytes[0]} << 8 | Bytes[1]);
        TKeptRecords Kept = KeptRecordsOf(*Chosen.Handler, "replaced.amos", HoldBytes(Amos::File(Input.substr(2, Records))));
        if (!Made(Chosen.Keywords, Input.substr(2 + Records), Program, &Kept))
            return 0;
    } else if (!Made(Chosen.Keywords, Input, Program)) {
        return 0;
    }
    if (!Lists(*Chosen.Handler, Program))
        __builtin_trap();
    return 0;
}
