/*
 * Writes the banks of one input as separate files into a folder named after that input. WriteBanks
 * takes the input apart, passes the warnings on to Messages and makes the folder only when there
 * is a file to put in it. The folders in a file's name are made before the file itself. A folder
 * that cannot be made throws and ends the export.
 */
#include "BankOutput.h"

#include "BankFiles.h"
#include "FileUtils.h"
#include "Platform.h"
#include "ReplacingFile.h"

#include <set>

namespace {

void MakeFolder(const std::string& Name)
{
    if (TSystemError Error = MakeDirectory(Name))
        throw TRunError("cannot make folder \"" + Name + "\": " + SystemReason(Error));
}

// The folders of Name below Folder, each made before the next; Made keeps
// those made already, so that a bank's hundred images make its folder once.
void MakeFolders(const std::string& Folder, const std::string& Name, std::set<std::string>& Made)
{
    // Each slash ends one folder: "a/b/c" gives Folder/a, then Folder/a/b. What follows the last
    // slash is the file's own name.
    for (std::size_t Slash = Name.find('/'); Slash != std::string::npos; Slash = Name.find('/', Slash + 1)) {
        const std::string Part = Folder + "/" + Name.substr(0, Slash);
        if (Made.insert(Part).second)
            MakeFolder(Part);
    }
}

void WriteFile(const std::string& Name, const std::string& Bytes)
{
    TReplacingFile File(Name);
    File.Write(Bytes.data(), Bytes.size());
    File.Commit();
}

} // namespace

std::string BanksFolderName(const std::string& InputName)
{
    std::size_t Dot = InputName.rfind('.');
    // A dot in the directory part starts no extension: "disk.1/game" becomes "disk.1/game.banks".
    if (Dot == std::string::npos || Dot < DirectoryPartLength(InputName))
        return InputName + ".banks";
    return InputName.substr(0, Dot) + ".banks";
}

bool IsBankFile(const std::string& InputName)
{
    // A missing or shorter file yields fewer than four bytes, which equal none of the marks, so
    // the answer is false, not an error.
    const std::string Magic = LoadFileToString(InputName, 4);
    return Magic == "AmBs" || Magic == "AmSp" || Magic == "AmIc" || Magic == "AmBk";
}

void WriteBanks(const std::string& InputName, const TBankOptions& Options, std::ostream& Messages)
{
    const TFileBytes Input = LoadFileBytes(InputName, -1);
    const TBankExport Export = ExportBanks(Input.Bytes, Options.Utf8);
    for (const std::string& Message : Export.Messages)
        Messages << "Warning: " << InputName << ": " << Message << '\n';
    if (Options.Verbose)
        for (const std::string& Bank : Export.Banks)
            Messages << "Bank " << Bank << '\n';
    if (Export.Files.empty())
        return;
    const std::string Folder = BanksFolderName(InputName);
    MakeFolder(Folder);
    std::set<std::string> Made;
    for (const TBankFile& File : Export.Files) {
        MakeFolders(Folder, File.Name, Made);
        const std::string Name = Folder + "/" + File.Name;
        // A banks folder holding the input itself (a link to it) must not lose it.
        if (SameFile(Name, InputName)) {
            Messages << "Error: " << Name << " would overwrite the input file, skipped.\n";
            continue;
        }
        WriteFile(Name, File.Bytes);
    }
}
