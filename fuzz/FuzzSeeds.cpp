// Writes the seed corpus of each fuzz target into the folder it is given:
// conversion/, tokentable/, commandline/, libraries/, naming/, banks/ and making/, built from
// the test fixtures; given a folder of real programs as well, each bank of
// theirs joins banks/ as a loose bank file.
#include "AmosBytes.h"
#include "BankBytes.h"
#include "BankReader.h"
#include "TempFolder.h"
#include "SampleSources.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Amos;

// Sources, each ending in a byte that picks the conversion target's options.
std::vector<std::string> ConversionSeeds()
{
    std::vector<std::string> Seeds;
    for (const TSampleSource& Sample : SampleSources())
        for (int Options : {0x00, 0x10, 0x1F})
            Seeds.push_back(File(Sample.Source) + Bytes({Options}));
    const std::string ForLoop = Line(WithData(0x023C, 2) + Name(0x0006, "i") + Word(0xFFA2) + Decimal(1) + Word(0x0094) + Decimal(10));
    Seeds.push_back(File(ForLoop + Line("", 3), TestedHeader, 0));
    Seeds.push_back(File(ForLoop, TestedHeader, -5));
    Seeds.push_back(File(Line(Word(0x0476) + Extension(1, 0x0006)) + ForLoop));
    // The shortest valid header: its zero padding starts at offset 12.
    Seeds.push_back(File(ForLoop, "AMOS Pro101v"));
    return Seeds;
}

// A table whose "resume next" lies at position 0x101, so the base is 0x21;
// it opens with the codes whose names it holds, for the target to look up,
// and ends in a name too long to be one, without an end mark.
std::string TokenTableSeed()
{
    return TTokenTable(0x101, 0x400)
        .PutAt(1, Word(0x00E0) + Word(0x0120) + Word(0x0140) + Word(0x0180) + Word(0x01A0))
        .Put(0x0120, StoredName("!rnd"))
        .Put(0x0140, StoredName("get bob palette"))
        .Put(0x0180, StoredName("x!y"))
        .Put(0x01A0, "a name far longer than thirty-one letters")
        .Data;
}

std::vector<std::string> TokenTableSeeds()
{
    std::string WithinFirst224(120, 'x');
    WithinFirst224.replace(99, 9, "resume ne");
    return {TokenTableSeed(), WithinFirst224, std::string(50, 'z') + "resume ne", "resume next"};
}

std::vector<std::string> CommandLineSeeds()
{
    return {"Lystrel.exe game.amos", "Lystrel.exe /b /l game.amos", "Lystrel.exe -B --l game.amos",
            "Lystrel.exe /t amos.exe /s game.amos", "Lystrel.exe /t=amos.exe game.amos", "Lystrel.exe /b",
            "Lystrel.exe game", "Lystrel.exe game.amos /b", "Lystrel.exe dir/*.amos",
            "\"C:\\Program Files\\Lystrel.exe\" \"my game.amos\"", "Lystrel.exe -/ \"a -b c.amos",
            "Lystrel.exe table=amos.exe x a=b dir.old\\game"};
}

// Libraries, a config, and installations: a config, then a library, then a
// byte that picks the slot of the config whose name the library takes.
std::vector<std::string> LibrarySeeds()
{
    const std::string Core = LibraryFile(LibraryTable({{"print", "I", 0xFF}, {"", "I0", 0xFF}, {"mid$", "2,0", 0xFE}}));
    const std::string Music = LibraryFile(LibraryTable({{"mubase", "0", 0xFF}, {"voice", "I0", 0xFF}, {"", "I0,0", 0xFF}}), 0x40);
    const std::string Single = LibraryFile(LibraryTable({{"request on", "I", 0xFF}}));
    const std::string Config = InterpreterConfig("APSystem/", {"AMOSPro.Lib", "AMOSPro_Music.Lib", "", "Work:Libs/Request.Lib"});
    return {Core, Music, Single, LibraryFile(Word(0)), Config, Config + Core + Bytes({0}), Config + Music + Bytes({1}),
            Config + Single + Bytes({3}), InterpreterConfig("", {"AMOSPro.Lib"}) + Core.substr(0, Core.size() / 2)};
}

// Sources for the naming switch, each ending in a byte that picks the
// options and, with 16, the installation: the conversion's seeds, a string
// holding binary data and a procedure whose body holds no tokens.
std::vector<std::string> NamingSeeds()
{
    std::vector<std::string> Seeds = ConversionSeeds();
    const std::string Binary("X\0\0\x4E\x01\0\0\x06", 8);
    const std::string Strings = Line(Name(0x0006, "a") + Word(0xFFA2) + Text(0x0026, Binary) + Word(0x0054) + Word(0x0BAE)) + Line(Word(0x0BAE));
    const std::string Body = Bytes({3, 1}) + Word(0x258C) + Word(0xFFD2);
    const std::string Header = Line(Word(0x0376) + Long(static_cast<int32_t>(8 + Body.size())) + Word(0) + Bytes({0xD0, 0}) + Name(0x0006, "p", 0x80));
    for (int Options : {0x00, 0x12, 0x13})
        for (const std::string& Source : {Strings, Header + Body + Line(Word(0x0390)) + Line(Extension(1, 0x0000))})
            Seeds.push_back(File(Source) + Bytes({Options}));
    return Seeds;
}

// A bank of each kind with a layout, alone, in a program and in a list.
std::vector<std::string> BankSeeds(const std::filesystem::path& Programs)
{
    const std::vector<uint16_t> Colours = {0x000, 0xF00, 0x0F0, 0x00F};
    const std::string Sprites = ImageBank({{1, 2, 2, 3, 4, std::string(8, '\x5A')}, {}}, Colours);
    const std::string Picture = MemoryBank(5, 1, "Pac.Pic.", PictureBankData(0x1200, 2, Colours, PackedPicture(2, 1, 4, 2, std::string(16, '\x3C'))));
    const std::string Ham = MemoryBank(6, 1, "Pac.Pic.", PictureBankData(0x6A00, 6, Colours, PackedPicture(1, 1, 1, 6, "abcdef")));
    const std::string Sample = std::string("boom    ", 8) + Word(8000) + Long(4) + Bytes({1, 2, 3, 4});
    const std::string Samples = MemoryBank(7, 0, "Samples ", Word(1) + Long(6) + Sample);
    const std::string Instruments = Word(1) + Long(34) + Long(0) + Word(2) + Word(2) + Word(64) + Word(2) + std::string(16, 'b') + Bytes({1, 2, 3, 4});
    const std::string Music = MemoryBank(3, 0, "Music   ", Long(0x10) + Long(0x10 + 38) + Long(0) + Long(0) + Instruments);
    const std::string Messages = Word(5) + "Hello" + Word(0x00FF);
    const std::string Resource = MemoryBank(16, 1, "Resource", Word(2) + Long(0) + Long(18) + Long(0) + Long(9) + Messages);
    std::vector<std::string> Seeds = {Sprites, Picture, Ham, Samples, Music, Resource, ProgramWithBanks({Sprites, Picture, Samples}),
                                      BankList({Music, Resource, Ham})};
    std::error_code Missing;
    if (Programs.empty() || !std::filesystem::is_directory(Programs, Missing))
        return Seeds;
    for (const std::filesystem::directory_entry& Entry : std::filesystem::recursive_directory_iterator(Programs)) {
        if (!Entry.is_regular_file())
            continue;
        const std::string Program = ReadBytes(Entry.path());
        std::vector<std::string> Ignored;
        for (const TBank& Bank : ReadBanks(Program, Ignored))
            Seeds.emplace_back(Bank.Bytes);
    }
    return Seeds;
}

// Listings for the way back, each ending in a byte that picks the tables.
std::vector<std::string> MakingSeeds()
{
    // Over a program: its records' size, the records, then the listing.
    const std::string Replaced = Line(Word(0x0476) + Bytes({0, 0x06, 0, 0x10, 2, 0}) + PaddedText("a")) + Line(WithData(0x0376, 8)) + Line(Word(0x0BAE), 4)
        + Line(Word(0x0390));
    return {"'A comment\r\nProcedure GREET[N]\r\n  For I=1 To N\r\n    Print \"Hello\"\r\n  Next I\r\nEnd Proc\r\nGREET[3]\r\n\x00",
            "START: A#=3.14 : B$='x' : C=$1F+<%>5+%101\nGoto START\nRem done\n\x00",
            "Else If A>=1 : Screen Copy 1,2,3 : <Unknown Token 0BAD><Unknown Extended 0A0010>\n\x01",
            Word(static_cast<uint16_t>(Replaced.size())) + Replaced + "Print A\r\nPrint 1\r\nProcedure\r\n   Cls\r\n   Cls\r\nEnd Proc\r\n\x03"};
}

void WriteSeeds(const std::filesystem::path& Folder, const std::vector<std::string>& Seeds)
{
    std::filesystem::create_directories(Folder);
    for (std::size_t I = 0; I < Seeds.size(); ++I)
        WriteBytes(Folder / ("seed-" + std::to_string(I)), Seeds[I]);
}

} // namespace

int main(int ArgC, char** ArgV)
{
    if (ArgC != 2 && ArgC != 3) {
        std::fprintf(stderr, "Usage: FuzzSeeds <folder> [<folder of programs>]\n");
        return 2;
    }
    const std::filesystem::path Folder = ArgV[1];
    WriteSeeds(Folder / "conversion", ConversionSeeds());
    WriteSeeds(Folder / "tokentable", TokenTableSeeds());
    WriteSeeds(Folder / "commandline", CommandLineSeeds());
    WriteSeeds(Folder / "libraries", LibrarySeeds());
    WriteSeeds(Folder / "naming", NamingSeeds());
    WriteSeeds(Folder / "banks", BankSeeds(ArgC == 3 ? ArgV[2] : ""));
    WriteSeeds(Folder / "making", MakingSeeds());
    return 0;
}
