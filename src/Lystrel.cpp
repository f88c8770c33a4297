#include "Lystrel.h"

#include "AMOSHandler.h"
#include "CLParser.h"
#include "FileUtils.h"
#include "ListingSinks.h"
#include "NamingSources.h"
#include "Platform.h"

#include <cctype>
#include <exception>

namespace {

const char* const UsageLines[] = {
    "Lystrel 1.0 - AMOS source to text converter",
    "Usage: Lystrel.exe <infile>",
    "Switches:",
    " /b ......... Break on error or unknown token",
    " /d ......... Don't save to file, only output to screen",
    " /l ......... Add line numbers to output",
    " /r ......... Reformat output to increase readability",
    " /s ......... Skip internal token table, only use file (implies /t)",
    " /t=<file> .. Load token table from an AMOS executable or other file",
    " /v ......... Output to screen and display various debug messages",
};

bool HasWildcard(const std::string& Name)
{
    return Name.find_first_of("*?") != std::string::npos;
}

// Handler's listing into Listing, and with Verbose each line shown on Screen
// as well: a sink of its own, so that a listing not shown pays nothing for it per line.
template <class TSink>
void DetokenizeShown(TAMOSHandler& Handler, TSink& Listing, bool Utf8, std::ostream& Screen)
{
    if (!Handler.GetOptions().Verbose) {
        Handler.Detokenize(Listing);
        return;
    }
    TShownListing<TSink> Shown(Listing, Screen, Utf8);
    Handler.Detokenize(Shown);
}

void ConvertFile(TAMOSHandler& Handler, const std::string& InputName, const std::string& OutputName, bool Utf8, std::ostream& Out)
{
    if (!Handler.ReadFile(InputName))
        return;
    // A listing written over its own input would destroy the only copy. The
    // listing, often not there yet, is looked up first.
    if (!OutputName.empty() && SameFile(OutputName, InputName)) {
        Out << "Error: listing would overwrite the input file, skipped.\n";
        return;
    }
    SaveFile(Handler, OutputName, Utf8, Out);
}

// The listing alone onto Listing (/o). Of several inputs, each listing
// follows a head that names its input, as head(1) and tail(1) name theirs;
// Shown counts the listings shown so far. False when the input could not be read.
bool ShowListing(TAMOSHandler& Handler, const std::string& InputName, bool Named, bool Utf8, int& Shown, std::ostream& Listing)
{
    if (!Handler.ReadFile(InputName))
        return false;
    if (Named)
        Listing << (Shown == 0 ? "" : "\n") << "==> " << InputName << " <==\n";
    ++Shown;
    ShowFile(Handler, Listing, Utf8);
    return true;
}

// The dictionary the switches ask for. For each code the first of these
// that names it wins, whatever the order of registration (TNameSource): the
// fixed entries, the built-in keywords (unless /s, or a /t= table is
// loaded), the naming switch's inline-data codes, the /t= table's names, and
// the /p tables (built in, or an installation's).
void BuildDictionary(TAMOSHandler& Handler, const std::vector<std::string>& Arguments, std::ostream& Messages)
{
    if (std::optional<std::string> TableName = TokenTableSwitch(Arguments))
        Handler.LoadTokenTable(*TableName);
    if (!SwitchPresent(Arguments, 's') && !Handler.TableLoaded())
        Handler.GenerateTokenTable();
    if (std::optional<std::string> Installation = NamingSwitch(Arguments))
        Handler.NameTokens(Installation->empty() ? BuiltInProNames() : InstallationNames(*Installation, Messages));
}

} // namespace

void SaveFile(TAMOSHandler& Handler, const std::string& Filename, bool Utf8, std::ostream& Screen)
{
    if (Filename.empty()) {
        TNoListing Listing;
        DetokenizeShown(Handler, Listing, Utf8, Screen);
        return;
    }
    TListingFile Listing(Filename, Handler.SourceBytes(), Utf8);
    DetokenizeShown(Handler, Listing, Utf8, Screen);
    Listing.Commit();
}

void ShowFile(TAMOSHandler& Handler, std::ostream& Screen, bool Utf8)
{
    TNoListing Listing;
    TShownListing<TNoListing> Shown(Listing, Screen, Utf8);
    Handler.Detokenize(Shown);
}

bool SwitchPresent(const std::vector<std::string>& Arguments, char Letter)
{
    for (const std::string& Entry : Arguments)
        if (Entry.size() == 1 && std::tolower(static_cast<unsigned char>(Entry[0])) == Letter)
            return true;
    return false;
}

std::optional<std::string> TokenTableSwitch(const std::vector<std::string>& Arguments)
{
    for (const std::string& Entry : Arguments) {
        std::size_t Equals = Entry.find('=');
        if (!Entry.empty() && Entry[0] == 't' && Equals != std::string::npos)
            return Entry.substr(Equals + 1);
    }
    return std::nullopt;
}

std::optional<std::string> NamingSwitch(const std::vector<std::string>& Arguments)
{
    for (const std::string& Entry : Arguments) {
        if (Entry.empty() || std::tolower(static_cast<unsigned char>(Entry[0])) != 'p')
            continue;
        if (Entry.size() == 1)
            return std::string();
        if (Entry[1] != '=')
            continue;
        if (Entry.size() == 2)
            throw TRunError("/p= names no AMOS installation");
        return Entry.substr(2);
    }
    return std::nullopt;
}

std::string ListingName(const std::string& InputName)
{
    std::size_t Dot = InputName.rfind('.');
    if (Dot == std::string::npos || Dot < DirectoryPartLength(InputName))
        return InputName + ".txt";
    return InputName.substr(0, Dot) + ".txt";
}

int RunLystrel(const std::string& CommandLine, std::ostream& Out)
{
    return RunLystrel(CommandLine, Out, Out);
}

int RunLystrel(const std::string& CommandLine, std::ostream& Out, std::ostream& Err)
{
    std::vector<std::string> Arguments;
    if (!ParseCommandLine(CommandLine, Arguments)) {
        for (const char* Line : UsageLines)
            Out << Line << '\n';
        return 0;
    }
    const bool ListingOnly = SwitchPresent(Arguments, 'o');
    std::ostream& Messages = ListingOnly ? Err : Out;
    TListingOptions Options;
    Options.BreakOnError = SwitchPresent(Arguments, 'b');
    Options.LineNumbers = SwitchPresent(Arguments, 'l');
    Options.Reformat = SwitchPresent(Arguments, 'r');
    Options.Verbose = SwitchPresent(Arguments, 'v');
    Options.InStep = NamingSwitch(Arguments).has_value();
    const bool Utf8 = SwitchPresent(Arguments, 'u');
    TAMOSHandler Handler(Messages, Options);
    BuildDictionary(Handler, Arguments, Messages);

    const std::string& InputName = Arguments.back();
    const std::vector<std::string> Inputs = HasWildcard(InputName) ? FindFiles(InputName, false) : std::vector<std::string>{InputName};
    // With /o no file is written anyway, so /d has nothing left to change.
    const bool ScreenOnly = !ListingOnly && SwitchPresent(Arguments, 'd');
    // /d shows every file's listing, as /v does, once the dictionary is built.
    TListingOptions ScreenOptions = Options;
    ScreenOptions.Verbose = true;
    bool AllRead = true;
    int Shown = 0;
    for (const std::string& Input : Inputs) {
        std::string Output;
        if (ScreenOnly)
            Handler.SetOptions(ScreenOptions);
        else
            Output = ListingName(Input);
        if (Inputs.size() > 1)
            Messages << "Processing: " << Input << '\n';
        if (ListingOnly)
            AllRead = ShowListing(Handler, Input, Inputs.size() > 1, Utf8, Shown, Out) && AllRead;
        else
            ConvertFile(Handler, Input, Output, Utf8, Messages);
    }
    // A filter that lost an input must say so to the command that reads it.
    return AllRead ? 0 : 1;
}

int RunAndReport(const std::string& CommandLine, std::ostream& Out, std::ostream& Err)
{
    try {
        int Status = RunLystrel(CommandLine, Out, Err);
        Out.flush();
        if (!Out)
            throw TRunError("cannot write standard output");
        return Status;
    } catch (const std::exception& Error) {
        Out.flush();
        Err << "Lystrel: " << Error.what() << std::endl;
        return 1;
    }
}
