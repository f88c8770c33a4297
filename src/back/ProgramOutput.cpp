#include "ProgramOutput.h"

#include "AMOSHandler.h"
#include "BankOutput.h"
#include "BankReader.h"
#include "FileUtils.h"
#include "KeptRecords.h"
#include "ListingSinks.h"
#include "Platform.h"
#include "ProgramLayout.h"
#include "ProgramMaker.h"
#include "ReplacingFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

namespace {


// What a replaced program keeps: its header text, its lines' records and its banks.
struct TReplaced {
    bool Exists = false;
    TFileBytes Program;
    std::string Header;
    std::optional<TKeptRecords> Records;
    std::string Banks;
};

// What the program Name keeps, when there is one, its records found by their
// listing as Lister lists them; why it cannot be replaced, or nothing.
std::string ReadReplaced(const std::string& Name, TAMOSHandler& Lister, TReplaced& Replaced)
{
    if (!FileExists(Name))
        return std::string();
    Replaced.Program = LoadFileBytes(Name, -1);
    const std::string_view Bytes = Replaced.Program.Bytes;
    if (!TAMOSHandler::IsProgram(Bytes))
        return Name + " is not an AMOS program: not replaced";
    Replaced.Exists = true;
    Replaced.Header = std::string(Bytes.substr(0, ProgramHeaderSize));
    int32_t Pos = ProgramHeaderSize + 1;
    const int64_t BanksAt = int64_t{SourceOffset} + static_cast<uint32_t>(ReadLongBE(Bytes, Pos));
    if (BanksAt < static_cast<int64_t>(Bytes.size()))
        Replaced.Banks = std::string(Bytes.substr(static_cast<std::size_t>(BanksAt)));
    Replaced.Records.emplace(KeptRecordsOf(Lister, Name, Replaced.Program));
    return std::string();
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
    Banks = MakeBankList(Bytes);
    return true;
}

} // namespace

TKeptRecords KeptRecordsOf(TAMOSHandler& Lister, const std::string& Name, const TFileBytes& Program)
{
    // Listed as the listing read was, but never on the screen.
    const TListingOptions Options = Lister.GetOptions();
    TListingOptions Quiet = Options;
    Quiet.Verbose = Quiet.BreakOnError = false;
    Lister.SetOptions(Quiet);
    TListingText Listing;
    if (Lister.UseSource(Name, Program))
        Lister.Detokenize(Listing);
    Lister.SetOptions(Options);
    const std::string_view Bytes = Program.Bytes;
    int32_t Pos = ProgramHeaderSize + 1;
    const int64_t Stated = int64_t{SourceOffset} + static_cast<uint32_t>(ReadLongBE(Bytes, Pos));
    const std::size_t Start = std::min<std::size_t>(SourceOffset, Bytes.size());
    const std::size_t End = static_cast<std::size_t>(std::clamp<int64_t>(Stated, static_cast<int64_t>(Start), static_cast<int64_t>(Bytes.size())));
    return TKeptRecords(Bytes.substr(Start, End - Start), std::move(Listing.Text));
}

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

std::string MakeProgramFile(const TKeywordIndex& Keywords, TAMOSHandler& Lister, const std::string& ListingName, std::string_view Listing,
                            bool Utf8, const std::string& Program, bool ToOutput, std::ostream& Output)
{
    // The replaced program's header tells how its lines are held; a listing
    // that cannot be a program is told before a program that cannot be replaced.
    TReplaced Replaced;
    std::string Problem;
    const bool Itself = !Program.empty() && SameFile(Program, ListingName);
    if (!Program.empty() && !Itself)
        Problem = ReadReplaced(Program, Lister, Replaced);
    // A new program's records hold the counts of parameters, which agree
    // with more real programs' lines than any other form, whatever its header.
    const TLineStyle Style = Replaced.Exists ? LineStyleOf(Replaced.Header) : TLineStyle::Counted;
    TKeptRecords* const Kept = Replaced.Records ? &*Replaced.Records : nullptr;
    const auto HeaderOf = [&Replaced](const TSourceFacts& Facts) {
        return ProgramHead(Replaced.Exists ? UntestedHeader(Replaced.Header) : NewHeader(Facts.BuiltInOnly), Facts.Size);
    };
    if (Itself || !Problem.empty()) {
        WriteSource(Keywords, Listing, Utf8, Style, [](std::string_view) {});
        return Itself ? "the program would overwrite its own listing" : Problem;
    }
    std::string Banks;
    if (Program.empty() || !FolderBanks(BanksFolderName(ListingName, false), Banks))
        Banks = Replaced.Exists && !Replaced.Banks.empty() ? Replaced.Banks : MakeBankList({});
    if (ToOutput) {
        // Standard output cannot go back for the head: the records are held.
        const TMadeSource Source = MakeSource(Keywords, Listing, Utf8, Style, Kept);
        const std::string Head = HeaderOf({Source.Records.size(), Source.BuiltInOnly});
        for (const std::string_view Part : {std::string_view(Head), std::string_view(Source.Records), std::string_view(Banks)})
            Output.write(Part.data(), static_cast<std::streamsize>(Part.size()));
        return std::string();
    }
    // The head, known once the records are written, goes over its room.
    TReplacingFile File(Program);
    const std::string Room(SourceOffset, '\0');
    File.Write(Room.data(), Room.size());
    const TSourceFacts Facts = WriteSource(
        Keywords, Listing, Utf8, Style, [&File](std::string_view Records) { File.Write(Records.data(), Records.size()); }, Kept);
    File.Write(Banks.data(), Banks.size());
    const std::string Head = HeaderOf(Facts);
    File.Overwrite(0, Head.data(), Head.size());
    File.Commit();
    return std::string();
}
