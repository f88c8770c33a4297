// Arbitrary bytes as an AMOS source, converted under the naming switch:
// with AMOS Professional's built-in tables, and with a small installation of
// a config and two libraries in a folder. The last byte picks the options
// (the editor's text among them) and which of the two. Every listing holds a
// line, and far from the end of the data the same bytes give the same lines.
#include "AMOSHandler.h"
#include "AmosBytes.h"
#include "Converter.h"
#include "NamingSources.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::ostringstream Messages;

// Zeros after the input, enough for every line of it to lie far from the end.
const std::string Zeros(1 << 17, '\0');

// The installation's folder, one per process, removed when the process ends.
struct TInstallation {
    std::filesystem::path Folder = std::filesystem::temp_directory_path() / ("lystrel-fuzz-naming-" + std::to_string(getpid()));
    TInstallation()
    {
        using namespace Amos;
        std::filesystem::create_directories(Folder / "APSystem");
        const auto Write = [this](const std::string& Name, const std::string& Bytes) {
            std::ofstream(Folder / "APSystem" / Name, std::ios::binary) << Bytes;
        };
        Write("AMOSPro_Interpreter_Config", InterpreterConfig("APSystem/", {"Core.Lib", "Music.Lib"}));
        Write("Core.Lib", LibraryFile(LibraryTable({{"print", "I", 0xFF}, {"", "I0", 0xFF}, {"mid$", "2,0", 0xFE}})));
        Write("Music.Lib", LibraryFile(LibraryTable({{"mubase", "0", 0xFF}, {"voice", "I0", 0xFF}, {"", "I0,0", 0xFF}})));
    }
    ~TInstallation()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }
};

// Converters made once each (a converter is costly to create), as the
// program makes its one: the built-in keywords, then the naming switch's
// names. Far ones decode the input placed in front of Zeros.
TAMOSHandler& Converter(bool FromInstallation, bool Far)
{
    static std::ostringstream FarMessages;
    static const auto Make = [](std::ostream& Out, bool Installed) {
        static TInstallation Files;
        TListingOptions Options;
        Options.InStep = true;
        auto* Handler = new TAMOSHandler(Out, Options);
        Handler->GenerateTokenTable();
        Handler->NameTokens(Installed ? InstallationNames(Files.Folder.string(), Out) : BuiltInProNames());
        return Handler;
    };
    static TAMOSHandler* const Converters[2][2] = {{Make(Messages, false), Make(FarMessages, false)},
                                                   {Make(Messages, true), Make(FarMessages, true)}};
    return *Converters[FromInstallation][Far];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, std::size_t Size)
{
    const uint8_t Options = Size > 0 ? Bytes[Size - 1] : 0;
    const std::string Source(reinterpret_cast<const char*>(Bytes), Size);
    TAMOSHandler& Handler = Converter(Options & 16, false);
    TListingOptions Chosen = Handler.GetOptions();
    Chosen.Reformat = Options & 1;
    Chosen.BreakOnError = Options & 2;
    Chosen.LineNumbers = Options & 4;
    Chosen.EditorText = Options & 32;
    Handler.SetOptions(Chosen);
    Messages.str("");
    if (!Handler.ReadSource("fuzz.amos", Source))
        return 0;
    const std::vector<std::string> Lines = Handler.Detokenize();
    if (Lines.empty())
        __builtin_trap();
    if (Chosen.LineNumbers)
        return 0;
    // The last line is left out: it may read past the end, where a value cut
    // by the end reads as zero whole.
    TAMOSHandler& Far = Converter(Options & 16, true);
    Far.SetOptions(Chosen);
    if (!Far.ReadSource("fuzz.amos", Source + Zeros))
        __builtin_trap();
    for (std::size_t I = 0; I + 1 < Lines.size(); ++I)
        if (Far.DecodeLine() != Lines[I])
            __builtin_trap();
    return 0;
}
