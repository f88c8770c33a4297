// Arbitrary bytes as the "/t=" file: names looked up for codes taken from the
// same bytes, then a small source decoded with nothing but that table.
#include "AMOSHandler.h"
#include "AmosBytes.h"
#include "FileUtils.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

constexpr int CodesTried = 32;

void CheckName(const std::string& Name)
{
    // Names are plain ASCII and at most 31 characters long.
    if (Name.size() > 31)
        __builtin_trap();
    for (char C : Name)
        if (static_cast<unsigned char>(C) >= 0x80)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, std::size_t Size)
{
    const std::string Table(reinterpret_cast<const char*>(Bytes), Size);
    // Made once, as a converter is costly to create; each run loads its own table.
    static std::ostringstream Messages;
    static TAMOSHandler Handler(Messages);
    Messages.str("");
    TListingOptions Options;
    Options.Verbose = Size > 0 && (Bytes[0] & 1);
    Handler.SetOptions(Options);
    Handler.UseTokenTable("fuzz.exe", Table);

    // Both the 16-bit codes the decoder asks for and any signed 32-bit value.
    std::string Tokens;
    int32_t Pos = 1;
    for (int I = 0; I < CodesTried; ++I) {
        const int32_t Code = ReadWordBE(Table, Pos);
        CheckName(Handler.GetTableTokenName(Code));
        if (I < CodesTried / 2)
            Tokens += Amos::Word(static_cast<uint16_t>(Code));
    }
    Pos = 1;
    for (int I = 0; I < CodesTried / 4; ++I)
        CheckName(Handler.GetTableTokenName(ReadLongBE(Table, Pos)));

    // Both comment codes ask the table too when no built-in entry names them.
    Tokens += Amos::Text(0x0652, "hi") + Amos::Text(0x064A, "");
    if (Handler.ReadSource("fuzz.amos", Amos::File(Amos::Line(Tokens))))
        Handler.Detokenize();
    return 0;
}
