// Arbitrary bytes as AMOS Professional's system files, which the naming
// switch reads: as a library and as an interpreter config, then as an
// installation in a folder (the bytes before the first hunk header the
// config, the rest one library the config names), whose names a converter
// takes to decode a small source of extension tokens and core codes.
#include "AmosBytes.h"
#include "AMOSHandler.h"
#include "AMOSLibraries.h"
#include "LibraryFiles.h"
#include "NamingSources.h"
#include "RunError.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The config gives the core library and the extension slots, or nothing.
constexpr std::size_t ConfigEntries = 27;
// Tokens of each library that the source uses, so that a run stays short.
constexpr std::size_t TokensUsed = 8;
const std::string ConfigName = "AMOSPro_Interpreter_Config";
const std::string HunkHeader = Amos::Long(0x3F3);
// The extension key that marks a compiled program: it ends the listing, so
// only the source's last line holds it.
constexpr int32_t CompiledCodeKey = 0x10006;

void CheckTokens(const std::vector<TLibraryToken>& Tokens)
{
    for (std::size_t I = 0; I < Tokens.size(); ++I) {
        // Listed texts are printable ASCII, and each entry lies past the one before.
        if (Tokens[I].Text.empty() || (I > 0 && Tokens[I].Offset <= Tokens[I - 1].Offset))
            __builtin_trap();
        for (char C : Tokens[I].Text)
            if (C < 32 || C > 126)
                __builtin_trap();
    }
}

// One folder per process, emptied of the last run's files by each run and
// removed when the process ends.
struct TInstallation {
    std::filesystem::path Folder
        = std::filesystem::temp_directory_path() / ("lystrel-fuzz-libraries-" + std::to_string(getpid()));
    std::filesystem::path Library;
    TInstallation() { std::filesystem::create_directories(Folder); }
    ~TInstallation()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }
};

void Write(const std::filesystem::path& Path, std::string_view Bytes)
{
    std::ofstream(Path, std::ios::binary).write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

// The last part of a library's name as a config gives it ("Work:Libs/x.Lib"
// gives "x.Lib"), when it is a plain file name; else empty, so that no file
// goes outside the folder.
std::string PlainFileName(const std::string& Name)
{
    const std::size_t Cut = Name.find_last_of(":/");
    const std::string Last = Cut == std::string::npos ? Name : Name.substr(Cut + 1);
    if (Last.empty() || Last.size() > 64 || Last == "." || Last == ".." || Last == ConfigName)
        return {};
    for (char C : Last)
        if (!std::isalnum(static_cast<unsigned char>(C)) && C != '.' && C != '_' && C != '-' && C != ' ')
            return {};
    return Last;
}

// The config and the library in the folder, the library under the name of
// the first slot from Slot on that names a plain file; the libraries read.
std::vector<TLibraryNames> Installation(std::string_view Config, std::string_view Library, std::size_t Slot)
{
    static TInstallation Files;
    std::error_code Ignored;
    if (!Files.Library.empty())
        std::filesystem::remove(Files.Library, Ignored);
    Files.Library.clear();
    Write(Files.Folder / ConfigName, Config);
    const std::vector<std::string> Named = ReadConfigLibraries(Config).Libraries;
    for (std::size_t I = 0; I < Named.size() && !Library.empty(); ++I) {
        const std::string Name = PlainFileName(Named[(Slot + I) % Named.size()]);
        if (Name.empty())
            continue;
        Files.Library = Files.Folder / Name;
        Write(Files.Library, Library);
        break;
    }
    static std::ostringstream Messages;
    Messages.str("");
    // A folder whose config cannot be used ends a run, as a bad switch does.
    try {
        return InstallationNames(Files.Folder.string(), Messages);
    } catch (const TRunError&) {
        return {};
    }
}

// A source of one line per token the libraries name (up to TokensUsed of
// each): first the extension tokens, a line of a core keyword and an
// extension token and one of an extension token no library names, then the
// core codes and the compiled code's mark. Each line up to the core codes
// must be listed, each extension token by its library's text; a core code
// may be one that needs inline data the line does not hold.
void DecodeWithNames(const std::vector<TLibraryNames>& Libraries)
{
    static std::ostringstream Messages;
    Messages.str("");
    // A converter of its own, so that no run keeps the names of one before;
    // the built-in keywords first, as the program registers them.
    TListingOptions Options;
    Options.InStep = true;
    TAMOSHandler Handler(Messages, Options);
    Handler.GenerateTokenTable();
    Handler.NameTokens(Libraries);
    std::vector<std::string> Texts;
    std::string Source, CoreLines;
    for (const TLibraryNames& Library : Libraries) {
        if (Library.Number < 0 || Library.Number >= static_cast<int32_t>(ConfigEntries) || Library.Tokens.empty())
            __builtin_trap();
        for (std::size_t I = 0; I < Library.Tokens.size() && I < TokensUsed; ++I) {
            const TLibraryToken& Token = Library.Tokens[I];
            const int32_t Key = Library.Number * 65536 + Token.Offset;
            if (Library.Number == 0) {
                CoreLines += Amos::Line(Amos::Word(Token.Offset));
                continue;
            }
            if (Key == CompiledCodeKey)
                continue;
            const TAMOSToken* Named = Handler.FindToken(Key);
            if (Named == nullptr)
                __builtin_trap();
            // Blanks aside, as the line's tidying may drop them.
            const std::size_t First = Named->Text.find_first_not_of(' ');
            Texts.push_back(Named->Text == Token.Text && First != std::string::npos
                                ? Named->Text.substr(First, Named->Text.find_last_not_of(' ') + 1 - First)
                                : std::string());
            Source += Amos::Line(Amos::Extension(Library.Number, Token.Offset));
        }
    }
    Source += Amos::Line(Amos::Word(0x0476) + Amos::Extension(2, 0x0006));
    Source += Amos::Line(Amos::Extension(26, 0xFFFE));
    const std::size_t Listed = Texts.size() + 2;
    Source += CoreLines + Amos::Line(Amos::Extension(1, CompiledCodeKey & 0xFFFF));
    if (!Handler.ReadSource("fuzz.amos", Amos::File(Source)))
        __builtin_trap();
    const std::vector<std::string> Lines = Handler.Detokenize();
    if (Lines.size() < Listed)
        __builtin_trap();
    for (std::size_t I = 0; I < Texts.size(); ++I)
        if (Lines[I].find(Texts[I]) == std::string::npos)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, std::size_t Size)
{
    const std::string_view Input(reinterpret_cast<const char*>(Bytes), Size);
    CheckTokens(ReadLibraryTokens(Input));
    const TConfigLibraries Config = ReadConfigLibraries(Input);
    if (!Config.Libraries.empty() && Config.Libraries.size() != ConfigEntries)
        __builtin_trap();

    const std::size_t Split = std::min(Input.find(HunkHeader), Input.size());
    const std::size_t Slot = Size > 0 ? Bytes[Size - 1] % ConfigEntries : 0;
    const std::vector<TLibraryNames> Libraries = Installation(Input.substr(0, Split), Input.substr(Split), Slot);
    for (const TLibraryNames& Library : Libraries)
        CheckTokens(Library.Tokens);
    // Most inputs name no library that could be read: FuzzConversion decodes
    // without names, and a converter is costly to create.
    if (!Libraries.empty())
        DecodeWithNames(Libraries);
    return 0;
}
