#include "BankOutput.h"

#include "BankExport.h"
#include "BankItems.h"
#include "BankReader.h"
#include "FileUtils.h"
#include "Platform.h"
#include "ReplacingFile.h"
#include "RunError.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

// The banks folder and those below it are made here or were made by an
// export before: a link or a file in the place of one would lead the files
// elsewhere, and is refused.
void MakeFolder(const std::string& Name)
{
    if (TSystemError Error = MakeDirectory(Name))
        throw TRunError("cannot make folder \"" + Name + "\": " +
                        (Error == NameTaken ? std::string("a link or a file is in its place") : SystemReason(Error)));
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

std::string BanksFolderName(const std::string& InputName, bool BankFile)
{
    return BankFile ? InputName + BanksFolderEnd : WithExtension(InputName, BanksFolderEnd);
}

bool IsBankFile(const std::string& InputName)
{
    return StartsAsBankFile(LoadFileToString(InputName, 4));
}

namespace {

// The files under Folder, each named as the index names files: relative to
// Folder, '/'-separated.
std::set<std::string> FilesIn(const std::string& Folder)
{
    std::set<std::string> Files;
    const std::string Native = NativePath(Folder);
    for (std::string Name : FindFilesInTree(Folder, {"*"}, {}).Names) {
        Name.erase(0, Native.size() + 1);
        std::replace(Name.begin(), Name.end(), NativeSeparator, '/');
        Files.insert(std::move(Name));
    }
    return Files;
}

// Text of TextLineEnd lines as the screen shows lines.
void ShowText(std::string_view Text, std::ostream& Screen)
{
    const std::string_view End = TextLineEnd;
    for (std::size_t At = 0; At < Text.size();) {
        const std::size_t Next = std::min(Text.find(End, At), Text.size());
        Screen << Text.substr(At, Next - At) << '\n';
        At = Next + End.size();
    }
}

} // namespace

void WriteBanks(const std::string& InputName, std::string_view Bytes, const TBankOptions& Options, std::ostream& Messages)
{
    const std::string Folder = BanksFolderName(InputName, StartsAsBankFile(Bytes));
    std::set<std::string> Made;
    // What the folder held before the export and the export has not written,
    // looked at before its first file is written.
    std::set<std::string> Left;
    bool Begun = false;
    // The files begun and not yet ended; none for a file skipped.
    std::map<std::string, std::unique_ptr<TReplacingFile>> Open;
    const std::vector<std::string> Lines = ExportBanks(
        Bytes, Options.Utf8,
        [&](const TBankPiece& Piece) {
            if (Options.ScreenOnly) {
                if (Piece.Name == IndexName)
                    ShowText(Piece.Bytes, Messages);
                return;
            }
            auto Found = Open.find(Piece.Name);
            if (Found == Open.end()) {
                const std::string Name = Folder + "/" + Piece.Name;
                MakeFolders(Folder, Piece.Name, Made);
                if (!Begun)
                    Left = FilesIn(Folder);
                Begun = true;
                Left.erase(Piece.Name);
                // A banks folder holding the input itself (a link to it) must not lose it.
                const bool Skipped = SameFile(Name, InputName);
                if (Skipped)
                    Messages << "Error: " << Name << " would overwrite the input file, skipped.\n";
                // A link among the banks' files is replaced, never written through.
                Found = Open.emplace(Piece.Name, Skipped ? nullptr : std::make_unique<TReplacingFile>(Name, TLinkRule::Replaced)).first;
            }
            if (!Found->second) {
                if (Piece.Last)
                    Open.erase(Found);
                return;
            }
            TReplacingFile& File = *Found->second;
            File.Write(Piece.Bytes.data(), Piece.Bytes.size());
            if (!Piece.Last)
                return;
            // The index ends last: what the folder holds besides is known then.
            if (Piece.Name == IndexName) {
                std::string Others;
                AddNotWritten(Others, std::vector<std::string>(Left.begin(), Left.end()));
                File.Write(Others.data(), Others.size());
            }
            File.Commit();
            Open.erase(Found);
        },
        [&](const std::string& Message) { Messages << "Warning: " << InputName << ": " << Message << '\n'; });
    if (!Left.empty())
        Messages << "Warning: " << InputName << ": " << Counted(Left.size(), "file") << " in " << Folder
                 << " not written by this export, left in place and listed in its index\n";
    // The index shown says it all already.
    if (Options.Verbose && !Options.ScreenOnly)
        for (const std::string& Bank : Lines)
            Messages << "Bank " << Bank << '\n';
}
