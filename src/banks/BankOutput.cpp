#include "BankOutput.h"

#include "BankExport.h"
#include "BankReader.h"
#include "FileUtils.h"
#include "Platform.h"
#include "ReplacingFile.h"
#include "RunError.h"

#include <map>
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
    // The files begun and not yet ended; none for a file skipped.
    std::map<std::string, std::unique_ptr<TReplacingFile>> Open;
    const std::vector<std::string> Lines = ExportBanks(
        Bytes, Options.Utf8,
        [&](const TBankPiece& Piece) {
            auto Found = Open.find(Piece.Name);
            if (Found == Open.end()) {
                const std::string Name = Folder + "/" + Piece.Name;
                MakeFolders(Folder, Piece.Name, Made);
                // A banks folder holding the input itself (a link to it) must not lose it.
                const bool Skipped = SameFile(Name, InputName);
                if (Skipped)
                    Messages << "Error: " << Name << " would overwrite the input file, skipped.\n";
                Found = Open.emplace(Piece.Name, Skipped ? nullptr : std::make_unique<TReplacingFile>(Name)).first;
            }
            if (Found->second)
                Found->second->Write(Piece.Bytes.data(), Piece.Bytes.size());
            if (Piece.Last) {
                if (Found->second)
                    Found->second->Commit();
                Open.erase(Found);
            }
        },
        [&](const std::string& Message) { Messages << "Warning: " << InputName << ": " << Message << '\n'; });
    if (Options.Verbose)
        for (const std::string& Bank : Lines)
            Messages << "Bank " << Bank << '\n';
}
