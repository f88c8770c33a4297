#include "ProgramOutput.h"

#include "BankOutput.h"
#include "FileUtils.h"
#include "LineReader.h"
#include "Platform.h"
#include "ProgramMaker.h"
#include "ReplacingFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

constexpr std::size_t HeaderSize = 16;
// A listing, a program or a bank is read up to what a position reaches.
constexpr std::size_t LargestInput = static_cast<std::size_t>(MaxPosition);

// What a replaced program keeps: its header text and its banks.
struct TReplaced {
    bool Exists = false;
    std::string Header;
    std::string Banks;
};

TReplaced ReadReplaced(const std::string& Name)
{
    TReplaced Replaced;
    if (!FileExists(Name))
        return Replaced;
    const TFileBytes Program = LoadFileBytes(Name, -1);
    const std::string_view Bytes = Program.Bytes;
    int32_t Pos = 1;
    const std::string Text = ReadString(Bytes, Pos, HeaderSize, 0);
    if (Text.size() < 12 || Text.compare(0, 4, "AMOS") != 0)
        throw TRunError(Name + " is not an AMOS program: not replaced");
    Replaced.Exists = true;
    Replaced.Header = std::string(Bytes.substr(0, HeaderSize));
    Pos = HeaderSize + 1;
    const int64_t BanksAt = int64_t{20} + static_cast<uint32_t>(ReadLongBE(Bytes, Pos));
    if (BanksAt < static_cast<int64_t>(Bytes.size()))
        Replaced.Banks = std::string(Bytes.substr(static_cast<std::size_t>(BanksAt)));
    return Replaced;
}

// The bank number an "N-kind.abk" file name begins with, or -1.
int64_t BankNumber(const std::string& Name)
{
    const std::string File = Name.substr(DirectoryPartLength(Name));
    const std::size_t Dash = File.find('-');
    const bool Named = Dash != std::string::npos && Dash > 0 && Dash < 10
        && std::all_of(File.begin(), File.begin() + static_cast<std::ptrdiff_t>(Dash), [](char C) { return C >= '0' && C <= '9'; });
    return Named ? std::stoll(File.substr(0, Dash)) : -1;
}

// The banks of the folder's "N-kind.abk" files, in number order; none when
// Folder is no folder.
bool FolderBanks(const std::string& Folder, std::string& Banks)
{
    bool IsFolder = false;
    if (InputProblem(Folder, IsFolder) != 0 || !IsFolder)
        return false;
    std::vector<std::pair<int64_t, std::string>> Files;
    for (std::string& Name : FindFiles(Folder + "/*.abk", false))
        if (const int64_t Number = BankNumber(Name); Number >= 0)
            Files.emplace_back(Number, std::move(Name));
    std::sort(Files.begin(), Files.end());
    std::vector<std::string> Bytes;
    for (const auto& File : Files)
        Bytes.push_back(LoadFileToString(File.second, -1));
    Banks = BankList(Bytes);
    return true;
}

} // namespace

std::string ProgramName(const std::string& ListingName)
{
    const std::string Lower = WithExtension(ListingName, ".amos");
    std::vector<std::string> Found = FindFiles(Lower, false);
    const auto Exact = std::find_if(Found.begin(), Found.end(), [&](const std::string& Name) {
        return Name.compare(0, Name.size() - 5, Lower, 0, Lower.size() - 5) == 0;
    });
    if (Exact != Found.end())
        return *Exact;
    return WithExtension(ListingName, ".AMOS");
}

bool MakeProgramFile(const TKeywordIndex& Keywords, const std::string& ListingName, bool ToOutput, std::ostream& Output,
                     std::ostream& Problems)
{
    const bool FromInput = ListingName == "-";
    if (FromInput && !ToOutput) {
        Problems << "lystrel: -: a listing from standard input makes a program on standard output alone (/o)\n";
        return false;
    }
    const TFileBytes Listing = FromInput ? HoldBytes(ReadStandardInput(LargestInput)) : LoadFileBytes(ListingName, -1);
    TMadeSource Source;
    try {
        Source = MakeSource(Keywords, Listing.Bytes);
    } catch (const TListingError& Error) {
        Problems << "lystrel: " << ListingName << ':' << Error.Line << ':' << Error.Column << ": " << Error.what() << '\n';
        return false;
    }
    const std::string Name = FromInput ? std::string() : ProgramName(ListingName);
    if (!FromInput && SameFile(Name, ListingName)) {
        Problems << "lystrel: " << ListingName << ": the program would overwrite its own listing\n";
        return false;
    }
    TReplaced Replaced;
    try {
        if (!FromInput)
            Replaced = ReadReplaced(Name);
    } catch (const TRunError& Error) {
        Problems << "lystrel: " << Error.what() << '\n';
        return false;
    }
    std::string Banks;
    if (FromInput || !FolderBanks(BanksFolderName(ListingName), Banks))
        Banks = Replaced.Exists && !Replaced.Banks.empty() ? Replaced.Banks : BankList({});
    std::string Head = ProgramHead(Replaced.Exists ? UntestedHeader(Replaced.Header) : NewHeader(Source.BuiltInOnly), Source);
    if (ToOutput) {
        for (const std::string_view Part : {std::string_view(Head), std::string_view(Source.Records), std::string_view(Banks)})
            Output.write(Part.data(), static_cast<std::streamsize>(Part.size()));
        return true;
    }
    TReplacingFile File(Name);
    for (const std::string_view Part : {std::string_view(Head), std::string_view(Source.Records), std::string_view(Banks)})
        File.Write(Part.data(), Part.size());
    File.Commit();
    return true;
}
