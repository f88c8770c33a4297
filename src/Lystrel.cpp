/*
 * Carries out one command line: the switches set up a single TAMOSHandler, which then takes the
 * inputs in turn and gives each listing to a file, the screen or, with /o, the output stream.
 * Since all inputs share that handler, its options and token table are settled before the first is
 * read. Messages go to Out, but with /o they move to Err so that Out holds just the listings and
 * their heads. RunAndReport wraps the run and turns exceptions into an error line and status 1.
 */
#include "Lystrel.h"

#include "AMOSHandler.h"
#include "BankOutput.h"
#include "CLParser.h"
#include "FileUtils.h"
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

// False when the input could not be read.
bool ConvertFile(TAMOSHandler& Handler, const std::string& InputName, const std::string& OutputName, std::ostream& Out)
{
    if (!Handler.ReadFile(InputName))
        return false;
    // A listing written over its own input would destroy the only copy. The
    // listing, often not there yet, is looked up first.
    if (!OutputName.empty() && SameFile(OutputName, InputName)) {
        Out << "Error: listing would overwrite the input file, skipped.\n";
        // The input was read, so this counts as success and /x still writes its banks. An input
        // named "game.txt" ends here, its listing name being the same.
        return true;
    }
    Handler.SaveFile(OutputName);
    return true;
}

// The listing alone onto Listing (/o). Of several inputs, each listing
// follows a head that names its input, as head(1) and tail(1) name theirs;
// Shown counts the listings shown so far. False when the input could not be read.
bool ShowListing(TAMOSHandler& Handler, const std::string& InputName, bool Named, int& Shown, std::ostream& Listing)
{
    if (!Handler.ReadFile(InputName))
        return false;
    if (Named)
        Listing << (Shown == 0 ? "" : "\n") << "==> " << InputName << " <==\n";
    // Counted only after a successful read, so an unreadable first input does not put a blank line
    // before the first head.
    ++Shown;
    Handler.ShowFile(Listing);
    return true;
}

} // namespace

bool SwitchPresent(const std::vector<std::string>& Arguments, char Letter)
{
    // Letter must be given in lower case, as only the entry is folded. Longer entries such as
    // "t=x" do not match.
    for (const std::string& Entry : Arguments)
        if (Entry.size() == 1 && std::tolower(static_cast<unsigned char>(Entry[0])) == Letter)
            return true;
    return false;
}

std::optional<std::string> TokenTableSwitch(const std::vector<std::string>& Arguments)
{
    for (const std::string& Entry : Arguments) {
        // The first "=" splits the entry, so "t=a=b" gives "a=b", and "t=" gives an empty name
        // rather than nullopt.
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
        // "/p" alone gives an empty string, as "/p=" does, which the caller takes as a request for
        // the built-in names; nullopt means no naming at all. Other entries that begin with p,
        // such as an input "prog.amos", are passed over.
        if (Entry.size() == 1)
            return std::string();
        if (Entry[1] == '=')
            return Entry.substr(2);
    }
    return std::nullopt;
}

std::string ListingName(const std::string& InputName)
{
    std::size_t Dot = InputName.rfind('.');
    // The same rule as in BanksFolderName, so "game.amos" gets "game.txt" and "game.banks" side by
    // side.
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
    // Chosen before the handler is built, because the constructor takes the stream.
    std::ostream& Messages = ListingOnly ? Err : Out;
    TAMOSHandler Handler(Messages);
    Handler.BreakOnError = SwitchPresent(Arguments, 'b');
    Handler.LineNumbers = SwitchPresent(Arguments, 'l');
    Handler.Reformat = SwitchPresent(Arguments, 'r');
    Handler.Utf8 = SwitchPresent(Arguments, 'u');
    Handler.Verbose = SwitchPresent(Arguments, 'v');
    if (std::optional<std::string> TableName = TokenTableSwitch(Arguments))
        Handler.LoadTokenTable(*TableName);
    // Skipped when /t has loaded a table, and with /s even when it has not.
    if (!SwitchPresent(Arguments, 's') && !Handler.TableLoaded)
        Handler.GenerateTokenTable();
    if (std::optional<std::string> Installation = NamingSwitch(Arguments))
        Handler.NameTokens(Installation->empty() ? BuiltInProNames() : InstallationNames(*Installation, Messages));

    // ParseCommandLine has returned true, so there is a last entry, though it may be empty.
    const std::string& InputName = Arguments.back();
    // A name without wildcards is taken as it is, and whether it can be read shows only in the
    // loop. A mask that matches nothing leaves the list empty, and the run ends with status 0.
    const std::vector<std::string> Inputs = HasWildcard(InputName) ? FindFiles(InputName, false) : std::vector<std::string>{InputName};
    // With /o no file is written anyway, so /d has nothing left to change.
    const bool ScreenOnly = !ListingOnly && SwitchPresent(Arguments, 'd');
    bool AllRead = true;
    int Shown = 0;
    const bool Banks = SwitchPresent(Arguments, 'x');
    const TBankOptions BankOptions{Handler.Utf8, Handler.Verbose};
    for (const std::string& Input : Inputs) {
        std::string Output;
        if (ScreenOnly)
            Handler.Verbose = true;
        else
            Output = ListingName(Input);
        if (Inputs.size() > 1)
            Messages << "Processing: " << Input << '\n';
        // A loose bank file has banks and no listing.
        if (Banks && IsBankFile(Input)) {
            WriteBanks(Input, BankOptions, Messages);
            // Leaves Shown and AllRead alone, so a bank file affects neither the heads nor the
            // exit status.
            continue;
        }
        const bool Read = ListingOnly ? ShowListing(Handler, Input, Inputs.size() > 1, Shown, Out) : ConvertFile(Handler, Input, Output, Messages);
        // A failed read counts only with /o; otherwise the bracket is true whatever Read is. Once
        // false, AllRead stays false through later successes.
        AllRead = (Read || !ListingOnly) && AllRead;
        if (Banks && Read)
            WriteBanks(Input, BankOptions, Messages);
    }
    // A filter that lost an input must say so to the command that reads it.
    return AllRead ? 0 : 1;
}

int RunAndReport(const std::string& CommandLine, std::ostream& Out, std::ostream& Err)
{
    try {
        int Status = RunLystrel(CommandLine, Out, Err);
        // Buffered output may fail only when it is flushed, so the stream is tested after this.
        // The error thrown then is caught below and gives status 1.
        Out.flush();
        if (!Out)
            throw TRunError("cannot write standard output");
        return Status;
    } catch (const std::exception& Error) {
        // Puts out what was listed so far before the error line, which keeps the two in order when
        // both streams end in one place.
        Out.flush();
        Err << "Lystrel: " << Error.what() << std::endl;
        return 1;
    }
}
