#include "Lystrel.h"

#include "AMOSHandler.h"
#include "BankOutput.h"
#include "CLParser.h"
#include "FileUtils.h"
#include "ListingSinks.h"
#include "NamingSources.h"
#include "Platform.h"
#include "RunError.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>

namespace {

// The banner and usage text of a line with no arguments.
const char* const UsageLines[] = {
    "Lystrel " LYSTREL_VERSION " - AMOS source to text converter",
    "Usage: Lystrel.exe <infile>",
};

const char* const SwitchLines[] = {
    " /b ......... Break on error or unknown token",
    " /d ......... Don't save to file, only output to screen",
    " /l ......... Add line numbers to output",
    " /r ......... Reformat output to increase readability",
    " /s ......... Skip internal token table, only use file (implies /t)",
    " /t=<file> .. Load token table from an AMOS executable or other file",
    " /v ......... Output to screen and display various debug messages",
};

// Lystrel's own switches and the rest of --help, after the switches above.
const char* const OwnSwitchLines[] = {
    " /o ......... Listing alone on standard output, messages on standard error",
    " /p[=<dir>] . Name every token as AMOS Professional does (its tables, or an installation's)",
    " /u ......... Bytes 0x80-0xFF as UTF-8 of the Amiga's characters",
    " /x ......... Also write the program's banks into a folder beside its listing",
    " /a ......... Convert every .AMOS program in the named folders and all folders below",
    " -- ......... Every word after it is an input name",
};

const char* const HelpLines[] = {
    "",
    "With /o, /p, /u, /x, /a or --, every name given is converted in turn, each",
    "mask (* and ?) expanded without regard to case.",
    "",
    "Exit status: 0 when the run ended normally; 1 when a listing or standard",
    "output could not be written, or, with /o or /a, an input could not be converted.",
    "",
    "Examples:",
    "  lystrel /d /l examples/hello.amos     show the listing numbered, write no file",
    "  lystrel examples/hello.amos           write examples/hello.txt",
    "  lystrel /o /r examples/hello.amos > hello.bas",
    "  lystrel /o /u games/*.AMOS | grep Screen",
    "  lystrel /a games                      a listing beside every program under games",
};

const char* const VersionLines[] = {
    "lystrel " LYSTREL_VERSION,
    "Free software under the MIT licence: see its LICENSE file.",
};

template <std::size_t Count>
void PrintLines(const char* const (&Lines)[Count], std::ostream& Out)
{
    for (const char* Line : Lines)
        Out << Line << '\n';
}

void PrintUsage(std::ostream& Out)
{
    PrintLines(UsageLines, Out);
    Out << "Switches:\n";
    PrintLines(SwitchLines, Out);
}

void PrintHelp(std::ostream& Out)
{
    Out << UsageLines[0] << "\n"
        << "Usage: lystrel [switches] <infile>\n"
        << "       lystrel [switches] [--] <name>...\n"
        << "Switches:\n";
    PrintLines(SwitchLines, Out);
    PrintLines(OwnSwitchLines, Out);
    PrintLines(HelpLines, Out);
}

// A line that is only a request for the usage or the version, answered on Out.
bool AnswerRequest(const std::string& CommandLine, std::ostream& Out)
{
    const std::vector<TWord> Words = SplitWords(CommandLine);
    if (Words.size() != 1 || !Words[0].Switch)
        return false;
    const std::string& Word = Words[0].Text;
    if (Word == "--help" || Word == "-h" || Word == "/?")
        PrintHelp(Out);
    else if (Word == "--version")
        PrintLines(VersionLines, Out);
    else
        return false;
    return true;
}

bool HasWildcard(const std::string& Name)
{
    return Name.find_first_of("*?") != std::string::npos;
}

// The names of the files /a takes from a folder tree: the programs, and with
// the banks switch the bank files saved on their own as well.
std::vector<std::string> TreePatterns(bool WithBanks)
{
    std::vector<std::string> Patterns = {"*.amos"};
    if (WithBanks)
        Patterns.insert(Patterns.end(), {"*.abk", "*.abs"});
    return Patterns;
}

// One name of the input list, or why a name given gave none.
struct TInput {
    std::string Name;
    std::string Problem;
};

// How the run treats its inputs, set from the switches once.
struct TRun {
    TAMOSHandler& Handler;
    // Where the listings (/o) and the messages go, and where the problems of
    // a strict run are told.
    std::ostream& Listing;
    std::ostream& Messages;
    std::ostream& Problems;
    bool ListingOnly = false;
    bool ScreenOnly = false;
    bool Utf8 = false;
    // Lystrel's own rules: every name on the line converted, masks matched in
    // any case, and, with /o or /a, every input that fails reported and counted.
    bool OwnRules = false;
    bool Tree = false;
    bool Banks = false;
    bool Several = false;
    int Shown = 0;
    int Converted = 0;
    int Failed = 0;

    // With /o or /a, every input that fails is told and counted in the status.
    bool Strict() const { return ListingOnly || Tree; }
};

// The inputs a name given on the line stands for: itself, the files its mask
// matches, or with /a the programs in the folder tree it names.
void AddInputs(const TRun& Run, const std::string& Name, std::vector<TInput>& Inputs)
{
    bool IsFolder = false;
    if (Run.Tree && InputProblem(Name, IsFolder) == 0 && IsFolder) {
        for (std::string& Found : FindFilesInTree(Name, TreePatterns(Run.Banks)))
            Inputs.push_back(TInput{std::move(Found), std::string()});
        return;
    }
    if (!HasWildcard(Name)) {
        Inputs.push_back(TInput{Name, std::string()});
        return;
    }
    const std::vector<std::string> Found = FindFiles(Name, false);
    for (const std::string& File : Found)
        Inputs.push_back(TInput{File, std::string()});
    if (Found.empty() && Run.OwnRules)
        Inputs.push_back(TInput{std::string(), "no file matches " + Name});
}

// Why a strict run cannot convert Name, or nothing when it can try.
std::string StrictProblem(const std::string& Name)
{
    bool IsFolder = false;
    if (const TSystemError Error = InputProblem(Name, IsFolder))
        return Name + ": " + SystemReason(Error);
    if (IsFolder)
        return Name + ": is a folder; /a converts the programs in a folder tree";
    return std::string();
}

// Handler's listing into Listing, and with Verbose each line shown on Screen as well.
template <class TSink>
void DetokenizeShown(TAMOSHandler& Handler, TSink& Listing, bool Utf8, std::ostream& Screen)
{
    DecodeShown(Listing, Handler.GetOptions().Verbose, Screen, Utf8, [&Handler](auto& Sink) { Handler.Detokenize(Sink); });
}

bool ConvertFile(TAMOSHandler& Handler, const std::string& InputName, const std::string& OutputName, bool Utf8, std::ostream& Out)
{
    if (!Handler.ReadFile(InputName))
        return false;
    // A listing written over its own input would destroy the only copy. The
    // listing, often not there yet, is looked up first.
    if (!OutputName.empty() && SameFile(OutputName, InputName)) {
        Out << "Error: listing would overwrite the input file, skipped.\n";
        return false;
    }
    SaveFile(Handler, OutputName, Utf8, Out);
    return true;
}

// The listing alone onto Listing (/o). Of several inputs, each listing
// follows a head that names its input, as head(1) and tail(1) name theirs.
// False when the input could not be read.
bool ShowListing(TRun& Run, const std::string& InputName)
{
    if (!Run.Handler.ReadFile(InputName))
        return false;
    if (Run.Several)
        Run.Listing << (Run.Shown == 0 ? "" : "\n") << "==> " << InputName << " <==\n";
    ++Run.Shown;
    ShowFile(Run.Handler, Run.Listing, Run.Utf8);
    return true;
}

// Converts one input as the switches say; false when it failed.
bool ConvertInput(TRun& Run, const std::string& Input)
{
    if (Run.Strict()) {
        if (const std::string Problem = StrictProblem(Input); !Problem.empty()) {
            Run.Problems << "lystrel: " << Problem << '\n';
            return false;
        }
    }
    // /d shows every file's listing, as /v does, once the dictionary is built.
    if (Run.ScreenOnly) {
        TListingOptions Shown = Run.Handler.GetOptions();
        Shown.Verbose = true;
        Run.Handler.SetOptions(Shown);
    }
    if (Run.Several)
        Run.Messages << "Processing: " << Input << '\n';
    const TBankOptions BankOptions{Run.Utf8, Run.Handler.GetOptions().Verbose};
    // A loose bank file has banks and no listing.
    if (Run.Banks && IsBankFile(Input)) {
        const TFileBytes Bank = LoadFileBytes(Input, -1);
        WriteBanks(Input, Bank.Bytes, BankOptions, Run.Messages);
        return true;
    }
    const bool Done = Run.ListingOnly ? ShowListing(Run, Input)
                                      : ConvertFile(Run.Handler, Input, Run.ScreenOnly ? std::string() : ListingName(Input), Run.Utf8, Run.Messages);
    // The banks come from the bytes the listing was read from: the file is read once.
    if (Done && Run.Banks)
        WriteBanks(Input, Run.Handler.FileBytes(), BankOptions, Run.Messages);
    if (Done && Run.Strict()) {
        if (const int64_t Missing = Run.Handler.MissingSourceBytes())
            Run.Problems << "lystrel: " << Input << ": cut short, " << Missing
                         << " bytes of the program are missing; its listing ends early\n";
    }
    return Done;
}

// The options of every listing, as the switches set them.
TListingOptions ListingOptions(const std::vector<std::string>& Arguments)
{
    TListingOptions Options;
    Options.BreakOnError = SwitchPresent(Arguments, 'b');
    Options.LineNumbers = SwitchPresent(Arguments, 'l');
    Options.Reformat = SwitchPresent(Arguments, 'r');
    Options.Verbose = SwitchPresent(Arguments, 'v');
    Options.InStep = NamingSwitch(Arguments).has_value();
    return Options;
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

void SetUpRun(TRun& Run, const std::vector<std::string>& Arguments, bool OwnRules)
{
    Run.ListingOnly = SwitchPresent(Arguments, 'o');
    // With /o no file is written anyway, so /d has nothing left to change.
    Run.ScreenOnly = !Run.ListingOnly && SwitchPresent(Arguments, 'd');
    Run.Utf8 = SwitchPresent(Arguments, 'u');
    Run.OwnRules = OwnRules;
    Run.Tree = SwitchPresent(Arguments, 'a');
    Run.Banks = SwitchPresent(Arguments, 'x');
}

// Converts every input of the list in turn; gives the exit status.
int ConvertInputs(TRun& Run, const std::vector<TInput>& Inputs)
{
    for (const TInput& Input : Inputs) {
        const bool Done = Input.Problem.empty() && ConvertInput(Run, Input.Name);
        if (!Input.Problem.empty() && Run.Strict())
            Run.Problems << "lystrel: " << Input.Problem << '\n';
        ++(Done ? Run.Converted : Run.Failed);
    }
    if (Run.Tree)
        Run.Messages << Run.Converted << " converted, " << Run.Failed << " failed\n";
    // A filter that lost an input must say so to the command that reads it.
    return Run.Strict() && Run.Failed > 0 ? 1 : 0;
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
    // Lines for line tools: the separator of /r is a line break there.
    TShownListing<TNoListing> Shown(Listing, Screen, Utf8, Handler.GetOptions().Reformat);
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
    return WithExtension(InputName, ".txt");
}

int RunLystrel(const std::string& CommandLine, std::ostream& Out)
{
    return RunLystrel(CommandLine, Out, Out);
}

int RunLystrel(const std::string& CommandLine, std::ostream& Out, std::ostream& Err)
{
    if (AnswerRequest(CommandLine, Out))
        return 0;
    std::vector<std::string> Arguments, Names;
    const std::optional<TOwnCommandLine> Own = ParseOwnCommandLine(CommandLine);
    if (Own) {
        Arguments = Own->Switches;
        Names = Own->Inputs;
    } else if (ParseCommandLine(CommandLine, Arguments)) {
        Names = {Arguments.back()};
    } else {
        PrintUsage(Out);
        return 0;
    }
    const bool ListingOnly = SwitchPresent(Arguments, 'o');
    std::ostream& Messages = ListingOnly ? Err : Out;
    const TListingOptions Options = ListingOptions(Arguments);
    TAMOSHandler Handler(Messages, Options);
    BuildDictionary(Handler, Arguments, Messages);

    TRun Run{Handler, Out, Messages, Err};
    SetUpRun(Run, Arguments, Own.has_value());
    if (Run.OwnRules && Names.empty()) {
        Err << "lystrel: no input name given; lystrel --help lists the switches\n";
        return 1;
    }
    std::vector<TInput> Inputs;
    for (const std::string& Name : Names)
        AddInputs(Run, Name, Inputs);
    Run.Several = std::count_if(Inputs.begin(), Inputs.end(), [](const TInput& Input) { return Input.Problem.empty(); }) > 1;
    return ConvertInputs(Run, Inputs);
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
