// Writes the seed corpus of each fuzz target into the folder it is given:
// conversion/, tokentable/ and commandline/, built from the test fixtures.
#include "AmosFixture.h"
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
    Seeds.push_back(File(ForLoop + Line("", 3), "AMOS Basic V1.34", 0));
    Seeds.push_back(File(ForLoop, "AMOS Basic V1.34", -5));
    Seeds.push_back(File(Line(Word(0x0476) + Extension(1, 0x0006)) + ForLoop));
    // The shortest valid header: its zero padding starts at offset 12.
    Seeds.push_back(File(ForLoop, "AMOS Pro101v"));
    return Seeds;
}

// A table whose "resume next" lies at position 0x101, so the base is 0x21;
// it opens with the codes whose names it holds, for the target to look up.
std::string TokenTableAt(std::size_t ResumeIndex, std::size_t Size)
{
    std::string Table(Size, '\0');
    auto Put = [&Table](std::size_t Index, const std::string& Name, bool EndMark) {
        for (std::size_t I = 0; I < Name.size() && Index + I < Table.size(); ++I)
            Table[Index + I] = Name[I];
        if (EndMark && Index + Name.size() <= Table.size())
            Table[Index + Name.size() - 1] = static_cast<char>(Table[Index + Name.size() - 1] | 0x80);
    };
    Put(0, Word(0x00E0) + Word(0x0120) + Word(0x0140) + Word(0x0180) + Word(0x01A0), false);
    const std::size_t Base = ResumeIndex + 1 - 0xE0;
    Put(ResumeIndex, "resume next", true);
    for (const auto& [Code, Name] : std::vector<std::pair<std::size_t, std::string>>{
             {0x0120, "!rnd"}, {0x0140, "get bob palette"}, {0x0180, "x!y"}})
        Put(Code + Base - 1, Name, true);
    Put(0x01A0 + Base - 1, "a name far longer than thirty-one letters", false);
    return Table;
}

std::vector<std::string> TokenTableSeeds()
{
    std::string WithinFirst224(120, 'x');
    WithinFirst224.replace(99, 9, "resume ne");
    return {TokenTableAt(0x100, 0x400), WithinFirst224, std::string(50, 'z') + "resume ne", "resume next"};
}

std::vector<std::string> CommandLineSeeds()
{
    return {"Lystrel.exe game.amos", "Lystrel.exe /b /l game.amos", "Lystrel.exe -B --l game.amos",
            "Lystrel.exe /t amos.exe /s game.amos", "Lystrel.exe /t=amos.exe game.amos", "Lystrel.exe /b",
            "Lystrel.exe game", "Lystrel.exe game.amos /b", "Lystrel.exe dir/*.amos",
            "\"C:\\Program Files\\Lystrel.exe\" \"my game.amos\"", "Lystrel.exe -/ \"a -b c.amos",
            "Lystrel.exe table=amos.exe x a=b dir.old\\game"};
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
    if (ArgC != 2) {
        std::fprintf(stderr, "Usage: FuzzSeeds <folder>\n");
        return 2;
    }
    const std::filesystem::path Folder = ArgV[1];
    WriteSeeds(Folder / "conversion", ConversionSeeds());
    WriteSeeds(Folder / "tokentable", TokenTableSeeds());
    WriteSeeds(Folder / "commandline", CommandLineSeeds());
    return 0;
}
