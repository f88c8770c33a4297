#include "NamingSources.h"

#include "AMOSProTables.h"
#include "FileUtils.h"
#include "Platform.h"

#include <initializer_list>
#include <vector>

namespace {

const std::string ConfigName = "AMOSPro_Interpreter_Config";

// Name under Folder, which may or may not end in a separator.
std::string Under(const std::string& Folder, const std::string& Name)
{
    if (Folder.empty() || IsDirectorySeparator(Folder.back()))
        return Folder + Name;
    return Folder + '/' + Name;
}

// The config at Path, or in the folder Path, where AMOS keeps it; empty when none is there.
std::string FindConfig(const std::string& Path)
{
    if (FileExists(Path))
        return Path;
    for (const std::string& Folder : {Path, Under(Path, "APSystem"), Under(Path, "S")})
        if (FileExists(Under(Folder, ConfigName)))
            return Under(Folder, ConfigName);
    return {};
}

// An Amiga name without its volume ("Work:"), which means nothing here.
std::string WithoutVolume(const std::string& Name)
{
    const std::size_t Colon = Name.rfind(':');
    return Colon == std::string::npos ? Name : Name.substr(Colon + 1);
}

// Whether Name, relative to the installation, stays inside it: the config is
// outside input, and no library of a real one lies above its folders.
bool StaysInside(const std::string& Name)
{
    if (!Name.empty() && IsDirectorySeparator(Name[0]))
        return false;
    std::size_t Begin = 0;
    for (std::size_t End = 0; End <= Name.size(); ++End) {
        if (End < Name.size() && !IsDirectorySeparator(Name[End]))
            continue;
        if (Name.compare(Begin, End - Begin, "..") == 0)
            return false;
        Begin = End + 1;
    }
    return true;
}

// The library Relative (a name of the config, without its volume) of a
// config in ConfigFolder whose system folder is System: beside the config,
// where AMOS keeps both, or in the system folder under the config's folder or
// the one above it (the installation's root), else by its bare name beside
// the config.
std::string FindLibrary(const std::string& ConfigFolder, const std::string& System, const std::string& Relative)
{
    std::vector<std::string> Candidates = {Under(ConfigFolder, Relative)};
    if (!System.empty()) {
        Candidates.push_back(Under(Under(ConfigFolder, System), Relative));
        Candidates.push_back(Under(Under(Under(ConfigFolder, ".."), System), Relative));
    }
    if (const std::size_t Folders = DirectoryPartLength(Relative); Folders != 0)
        Candidates.push_back(Under(ConfigFolder, Relative.substr(Folders)));
    for (const std::string& Candidate : Candidates)
        if (FileExists(Candidate))
            return Candidate;
    return {};
}

} // namespace

std::vector<TLibraryNames> BuiltInProNames()
{
    std::vector<TLibraryNames> Libraries;
    for (std::size_t Index = 0; Index < AMOSProLibraryCount; ++Index) {
        const TProLibrary& Library = AMOSProLibraries[Index];
        TLibraryNames& Names = Libraries.emplace_back();
        Names.Number = Library.Number;
        Names.File = Library.File;
        for (std::size_t Token = 0; Token < Library.Count; ++Token)
            Names.Tokens.push_back({Library.Tokens[Token].Offset, Library.Tokens[Token].Text});
    }
    return Libraries;
}

std::vector<TLibraryNames> InstallationNames(const std::string& Path, std::ostream& Out)
{
    std::vector<TLibraryNames> Libraries;
    const std::string Config = FindConfig(Path);
    if (Config.empty()) {
        Out << "Error: Unable to find " << ConfigName << " in " << Path << '\n';
        return Libraries;
    }
    const TConfigLibraries Listed = ReadConfigLibraries(LoadFileToString(Config, -1));
    if (Listed.Libraries.empty()) {
        Out << "Error: Unable to find the libraries' names in " << Config << '\n';
        return Libraries;
    }
    const std::string ConfigFolder = DirectoryPart(Config);
    const std::string System = WithoutVolume(Listed.SystemFolder);
    const std::string SafeSystem = StaysInside(System) ? System : std::string();
    for (std::size_t Number = 0; Number < Listed.Libraries.size(); ++Number) {
        const std::string& Name = Listed.Libraries[Number];
        if (Name.empty())
            continue;
        const std::string Relative = WithoutVolume(Name);
        if (!StaysInside(Relative)) {
            Out << "Error: Library " << Name << " lies outside the installation, its tokens stay unknown\n";
            continue;
        }
        const std::string File = FindLibrary(ConfigFolder, SafeSystem, Relative);
        if (File.empty()) {
            Out << "Error: Unable to find library " << Name << ", its tokens stay unknown\n";
            continue;
        }
        std::vector<TLibraryToken> Tokens = ReadLibraryTokens(LoadFileToString(File, -1));
        if (Tokens.empty()) {
            Out << "Error: Unable to find token table from " << File << ", its tokens stay unknown\n";
            continue;
        }
        Libraries.push_back({static_cast<int32_t>(Number), Name, std::move(Tokens)});
    }
    return Libraries;
}
