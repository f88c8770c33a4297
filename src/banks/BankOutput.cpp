#include "BankOutput.h"

#include "BankExport.h"
#include "BankReader.h"
#include "FileUtils.h"
#include "Platform.h"
#include "ReplacingFile.h"
#include "RunError.h"

#include <set>

namespace {

void MakeFolder(const std::string& Name)
{
    if (TSystemError Error = MakeDirectory(Name))
        throw TRunError("cannot make folder \"" + Name + "\": " + SystemReason(Error));
}

// Folder, then the folders of Name below it, each made before the next;
// Made keeps those made already, so that the first file makes the banks
// folder and a bank's hundred images make theirs once.
void MakeFolders(const std::string& Folder, const std::string& Name, std::set<std::string>& Made)
{
    const std::string Path = Folder + "/" + Name;
    for (std::size_t Slash = Folder.size(); Slash != std::string::npos; Slash = Path.find('/', Slash + 1)) {
        const std::string Part = Path.substr(0, Slash);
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
    return WithExtension(InputName, ".banks");
}

bool IsBankFile(const std::string& InputName)
{
    return StartsAsBankFile(LoadFileToString(InputName, 4));
}

void WriteBanks(const std::string& InputName, std::string_view Bytes, const TBankOptions& Options, std::ostream& Messages)
{
    const std::string Folder = BanksFolderName(InputName);
    std::set<std::string> Made;
    const TBankReport Report = ExportBanks(Bytes, Options.Utf8, [&](TBankFile File) {
        MakeFolders(Folder, File.Name, Made);
        const std::string Name = Folder + "/" + File.Name;
        // A banks folder holding the input itself (a link to it) must not lose it.
        if (SameFile(Name, InputName))
            Messages << "Error: " << Name << " would overwrite the input file, skipped.\n";
        else
            WriteFile(Name, File.Bytes);
    });
    for (const std::string& Message : Report.Messages)
        Messages << "Warning: " << InputName << ": " << Message << '\n';
    if (Options.Verbose)
        for (const std::string& Bank : Report.Banks)
            Messages << "Bank " << Bank << '\n';
}
