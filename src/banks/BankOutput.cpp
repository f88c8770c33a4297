#include "BankOutput.h"

#include "BankExport.h"
#include "BankItems.h"
#include "BankReader.h"
#include "FileUtils.h"
#include "Platform.h"
#include "ReplacingFile.h"
#include "RunError.h"

#include <algorithm>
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

void WriteFile(const std::string& Name, const std::string& Bytes)
{
    // A link among the banks' files is replaced, never written through.
    TReplacingFile File(Name, TLinkRule::Replaced);
    File.Write(Bytes.data(), Bytes.size());
    File.Commit();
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

// The files under Folder that are not among Written, each named as the
// index names files: relative to Folder, '/'-separated.
std::vector<std::string> NotWritten(const std::string& Folder, const std::set<std::string>& Written)
{
    std::vector<std::string> Left;
    const std::string Native = NativePath(Folder);
    for (std::string Name : FindFilesInTree(Folder, {"*"}, {}).Names) {
        Name.erase(0, Native.size() + 1);
        std::replace(Name.begin(), Name.end(), NativeSeparator, '/');
        if (Written.count(Name) == 0)
            Left.push_back(std::move(Name));
    }
    return Left;
}

// Text of TextLineEnd lines as the screen shows lines.
void ShowText(const std::string& Text, std::ostream& Screen)
{
    const std::string_view End = TextLineEnd;
    for (std::size_t At = 0; At < Text.size();) {
        const std::size_t Next = std::min(Text.find(End, At), Text.size());
        Screen << std::string_view(Text).substr(At, Next - At) << '\n';
        At = Next + End.size();
    }
}

} // namespace

void WriteBanks(const std::string& InputName, std::string_view Bytes, const TBankOptions& Options, std::ostream& Messages)
{
    const std::string Folder = BanksFolderName(InputName, StartsAsBankFile(Bytes));
    std::set<std::string> Made, Written;
    std::size_t Left = 0;
    const TBankReport Report = ExportBanks(Bytes, Options.Utf8, [&](TBankFile File) {
        if (Options.ScreenOnly) {
            if (File.Name == IndexName)
                ShowText(File.Bytes, Messages);
            return;
        }
        MakeFolders(Folder, File.Name, Made);
        Written.insert(File.Name);
        // The index comes last: what the folder holds besides is known then.
        if (File.Name == IndexName) {
            const std::vector<std::string> Others = NotWritten(Folder, Written);
            AddNotWritten(File.Bytes, Others);
            Left = Others.size();
        }
        const std::string Name = Folder + "/" + File.Name;
        // A banks folder holding the input itself (a link to it) must not lose it.
        if (SameFile(Name, InputName))
            Messages << "Error: " << Name << " would overwrite the input file, skipped.\n";
        else
            WriteFile(Name, File.Bytes);
    });
    for (const std::string& Message : Report.Messages)
        Messages << "Warning: " << InputName << ": " << Message << '\n';
    if (Left > 0)
        Messages << "Warning: " << InputName << ": " << Counted(Left, "file") << " in " << Folder
                 << " not written by this export, left in place and listed in its index\n";
    // The index shown says it all already.
    if (Options.Verbose && !Options.ScreenOnly)
        for (const std::string& Bank : Report.Banks)
            Messages << "Bank " << Bank << '\n';
}
