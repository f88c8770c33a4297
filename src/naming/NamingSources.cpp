#include "NamingSources.h"

#include "FileUtils.h"
#include "AmigaText.h"
#include "LibraryFiles.h"
#include "NumberText.h"
#include "Platform.h"
#include "RunError.h"

#include <cctype>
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

// Folder without the separators it ends in ("" stays "").
std::string WithoutEndSeparators(std::string Folder)
{
    while (Folder.size() > 1 && IsDirectorySeparator(Folder.back()))
        Folder.pop_back();
    return Folder;
}

// Whether Folder's last name is one AMOS keeps its config in, below the
// installation's own folder: APSystem or S, whatever their case.
bool IsSystemFolder(const std::string& Folder)
{
    const std::string Trimmed = WithoutEndSeparators(Folder);
    std::string Last = Trimmed.substr(DirectoryPartLength(Trimmed));
    for (char& C : Last)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Last == "apsystem" || Last == "s";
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

// The installation a run of the naming switch reads: its config, the folder
// the config lies in, and the installation's own folder, the real path of
// which holds every file read.
struct TInstallation {
    std::string Config;
    std::string ConfigFolder;
    // The config lies in the installation's system folder, whose parent is the installation.
    bool InSystemFolder = false;
    std::string RealRoot;
};

// The installation named by Path: the config itself or a folder that holds
// it (directly, or in its APSystem or S folder). The installation is the
// folder named, or the config's, and that folder's parent when the config
// lies in its APSystem or S folder. Throws when there is none to use.
TInstallation FindInstallation(const std::string& Path)
{
    const auto Unusable = [&Path](const std::string& Why) { return TRunError("cannot use the AMOS installation \"" + Path + "\": " + Why); };
    TSystemError Error = 0;
    if (RealPath(Path, Error).empty())
        throw Unusable(SystemReason(Error));
    TInstallation Found;
    const bool NamedConfig = FileExists(Path);
    const std::string Base = NamedConfig ? DirectoryPart(Path) : Path;
    if (NamedConfig)
        Found.Config = Path;
    for (const std::string& Folder : {Path, Under(Path, "APSystem"), Under(Path, "S")})
        if (Found.Config.empty() && FileExists(Under(Folder, ConfigName)))
            Found.Config = Under(Folder, ConfigName);
    if (Found.Config.empty())
        throw Unusable("it holds no " + ConfigName);
    Found.ConfigFolder = DirectoryPart(Found.Config);
    const bool ConfigInBase = NamedConfig || Found.Config == Under(Path, ConfigName);
    Found.InSystemFolder = ConfigInBase && IsSystemFolder(Base);
    const std::string Root = Base.empty() ? "." : Base;
    Found.RealRoot = RealPath(Found.InSystemFolder ? Under(Root, "..") : Root, Error);
    if (Found.RealRoot.empty())
        throw Unusable(SystemReason(Error));
    return Found;
}

// Whether the real path Real lies inside the real folder Root.
bool LiesInside(const std::string& Real, const std::string& Root)
{
    if (Real.compare(0, Root.size(), Root) != 0)
        return false;
    return Real.size() > Root.size() && (IsDirectorySeparator(Real[Root.size()]) || IsDirectorySeparator(Root.back()));
}

// The bytes of the installation's file Name when it lies inside the
// installation, can be read and is not larger than LargestSystemFile; else
// false, and Refusal says why.
bool ReadInstallationFile(const TInstallation& Installation, const std::string& Name, TFileBytes& Bytes, std::string& Refusal)
{
    TSystemError Error = 0;
    const std::string Real = RealPath(Name, Error);
    if (Real.empty()) {
        Refusal = SystemReason(Error);
        return false;
    }
    if (!LiesInside(Real, Installation.RealRoot)) {
        Refusal = "it leads outside the installation";
        return false;
    }
    int64_t Size = 0;
    if (const TSystemError Unreadable = ProbeReadable(Real, Size); Unreadable != 0) {
        Refusal = SystemReason(Unreadable);
        return false;
    }
    if (Size > LargestSystemFile) {
        Refusal = std::to_string(Size) + " bytes, more than " + std::to_string(LargestSystemFile);
        return false;
    }
    Bytes = LoadFileBytes(Real, LargestSystemFile);
    return true;
}

// The library Relative (a name of the config, without its volume): beside
// the config, where AMOS keeps both, or in the system folder under the
// config's folder or, when the config lies in the installation's system
// folder, under the installation's own; else by its bare name beside the
// config. Empty when none of them is there.
std::string FindLibrary(const TInstallation& Installation, const std::string& System, const std::string& Relative)
{
    const std::string& ConfigFolder = Installation.ConfigFolder;
    std::vector<std::string> Candidates = {Under(ConfigFolder, Relative)};
    if (!System.empty()) {
        Candidates.push_back(Under(Under(ConfigFolder, System), Relative));
        if (Installation.InSystemFolder)
            Candidates.push_back(Under(Under(Under(ConfigFolder, ".."), System), Relative));
    }
    if (const std::size_t Folders = DirectoryPartLength(Relative); Folders != 0)
        Candidates.push_back(Under(ConfigFolder, Relative.substr(Folders)));
    for (const std::string& Candidate : Candidates)
        if (FileExists(Candidate))
            return Candidate;
    return {};
}

// The tokens of the library Name (as the config names it) in slot Number,
// or a message on Out, and none, when it cannot be used.
void AddLibrary(const TInstallation& Installation, const std::string& System, int32_t Number, const std::string& Name,
                std::vector<TLibraryNames>& Libraries, std::ostream& Out)
{
    if (Name.find('\0') != std::string::npos) {
        Out << "Error: Library " << ControlsEscaped(Name) << " holds a zero byte in its name, its tokens stay unknown\n";
        return;
    }
    const std::string Relative = WithoutVolume(Name);
    if (!StaysInside(Relative)) {
        Out << "Error: Library " << ControlsEscaped(Name) << " lies outside the installation, its tokens stay unknown\n";
        return;
    }
    const std::string File = FindLibrary(Installation, System, Relative);
    if (File.empty()) {
        Out << "Error: Unable to find library " << ControlsEscaped(Name) << ", its tokens stay unknown\n";
        return;
    }
    TFileBytes Bytes;
    std::string Refusal;
    if (!ReadInstallationFile(Installation, File, Bytes, Refusal)) {
        Out << "Error: Unable to read library " << ControlsEscaped(File) << ": " << Refusal << ", its tokens stay unknown\n";
        return;
    }
    std::vector<uint16_t> TooLong;
    std::vector<TLibraryToken> Tokens = ReadLibraryTokens(Bytes.Bytes, &TooLong);
    for (const uint16_t Offset : TooLong)
        Out << "Error: Library " << ControlsEscaped(File) << " names its token $" << Hex(Offset, 4) << " by more than " << LongestTokenName
            << " characters, it stays unknown\n";
    if (Tokens.empty() && TooLong.empty()) {
        Out << "Error: Unable to find token table from " << ControlsEscaped(File) << ", its tokens stay unknown\n";
        return;
    }
    Libraries.push_back({Number, Name, std::move(Tokens)});
}

} // namespace

std::vector<TLibraryNames> InstallationNames(const std::string& Path, std::ostream& Out)
{
    const TInstallation Installation = FindInstallation(Path);
    TFileBytes Bytes;
    std::string Refusal;
    if (!ReadInstallationFile(Installation, Installation.Config, Bytes, Refusal))
        throw TRunError("cannot use the AMOS installation \"" + Path + "\": " + Installation.Config + ": " + Refusal);
    const TConfigLibraries Listed = ReadConfigLibraries(Bytes.Bytes);
    if (Listed.Libraries.empty())
        throw TRunError("cannot use the AMOS installation \"" + Path + "\": " + Installation.Config + " names no libraries");
    if (Listed.CutShort)
        Out << "Error: " << Installation.Config << " ends inside its list of libraries, the slots it lacks stay empty\n";
    const std::string System = WithoutVolume(Listed.SystemFolder);
    const std::string SafeSystem = StaysInside(System) ? System : std::string();
    std::vector<TLibraryNames> Libraries;
    for (std::size_t Number = 0; Number < Listed.Libraries.size(); ++Number)
        if (!Listed.Libraries[Number].empty())
            AddLibrary(Installation, SafeSystem, static_cast<int32_t>(Number), Listed.Libraries[Number], Libraries, Out);
    // Listings without any of the names they were asked to have would
    // replace good ones: like a missing installation, that ends the run.
    if (Libraries.empty())
        throw TRunError("cannot use the AMOS installation \"" + Path + "\": none of the libraries " + Installation.Config +
                        " names can be used");
    return Libraries;
}
