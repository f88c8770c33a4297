#include "BankOutput.h"

#include "BankExport.h"
#include "BankReader.h"
#include "FileUtils.h"
#include "Platform.h"
#include "ReplacingFile.h"
#include "RunError.h"

#include <memory>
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
    // The file being written, from its first piece to its last.
    std::unique_ptr<TReplacingFile> File;
    bool Skipped = false;
    const TBankReport Report = ExportBanks(Bytes, Options.Utf8, [&](const TBankPiece& Piece) {
        if (!File && !Skipped) {
            const std::string Name = Folder + "/" + Piece.Name;
            MakeFolders(Folder, Piece.Name, Made);
            // A banks folder holding the input itself (a link to it) must not lose it.
            Skipped = SameFile(Name, InputName);
            if (Skipped)
                Messages << "Error: " << Name << " would overwrite the input file, skipped.\n";
            else
                File = std::make_unique<TReplacingFile>(Name);
        }
        if (File)
            File->Write(Piece.Bytes.data(), Piece.Bytes.size());
        if (Piece.Last) {
            if (File)
                File->Commit();
            File.reset();
            Skipped = false;
        }
    });
    for (const std::string& Message : Report.Messages)
        Messages << "Warning: " << InputName << ": " << Message << '\n';
    if (Options.Verbose)
        for (const std::string& Bank : Report.Banks)
            Messages << "Bank " << Bank << '\n';
}
