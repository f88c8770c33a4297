#include "Lystrel.h"

#include "AMOSHandler.h"
#include "AMOSLibraries.h"
#include "BankOutput.h"
#include "CLParser.h"
#include "FileUtils.h"
#include "KeywordIndex.h"
#include "LineReader.h"
#include "ListingSinks.h"
#include "NamingSources.h"
#include "Platform.h"
#include "ProgramOutput.h"
#include "RunError.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>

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
    " /e ......... The text AMOS Professional's editor saves, byte for byte, in NAME.Asc (implies /p)",
    " /u ......... Bytes 0x80-0xFF as UTF-8 of the Amiga's characters",
    " /x ......... Also write the program's banks into a folder beside its listing",
    " /a ......... Convert every .AMOS program in the named folders and all folders below",
    " /m ......... Make each listing named into its program again (NAME.txt -> NAME.AMOS)",
    " /g ......... git's textconv filter: /o /u /p, and a note for a file that is no program",
    " -- ......... Every word after it is an input name",
    " - .......... With /o, read the program from standard input",
};

const char* const HelpLines[] = {
    "",
    "With /o, /p, /e, /u, /x, /a, /g, /m or --, every name given is converted in turn, each",
    "mask (* and ?) expanded without regard to case, and every input that cannot",
    "be converted is named on standard error.",
    "",
    "Exit status: 0 when the run ended normally; 1 when a listing or standard",
    "output could not be written, or, with the switches above, an input could not",
    "be converted; 2 when the command line was refused (an unknown switch, or a",
    "/t= file that holds no token table) and nothing was converted.",
    "",
    "Examples:",
    "  lystrel /d /l examples/hello.amos     show the listing numbered, write no file",
    "  lystrel examples/hello.amos           write examples/hello.txt",
    "  lystrel /o /r examples/hello.amos > hello.bas",
    "  lystrel /o /u games/*.AMOS | grep Screen",
    "  lystrel /a games                      a listing beside every program under games",
    "  cat game.amos | lystrel /o -          the listing of the program piped in",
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

// A command line refused before anything is converted, and why: the run
// ends with exit status 2, as a Unix command ends on a line it cannot use.
class TRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const char* const HelpHint = " (lystrel --help lists them)";

// A line that is only a request for the usage or the version, answered on
// Out. A long option Lystrel does not know, alone, is refused: it reads as
// a mistyped --help, not as the name of a damaged file.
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
    else if (Word.size() > 2 && Word.compare(0, 2, "--") == 0)
        throw TRefusal("unknown option " + Word + HelpHint);
    else
        return false;
    return true;
}

// Switches that stand for others as well: git's form is /o /u /p, and the
// editor's text is spelled as the editor spells it (/p, or a /p= given).
struct TImpliedSwitches {
    char Switch;
    const char* Implied;
};
const TImpliedSwitches ImpliedSwitches[] = {{'g', "oup"}, {'e', "p"}};

void AddImpliedSwitches(std::vector<std::string>& Arguments)
{
    for (const TImpliedSwitches& Entry : ImpliedSwitches) {
        if (!SwitchPresent(Arguments, Entry.Switch))
            continue;
        for (const char* Letter = Entry.Implied; *Letter != '\0'; ++Letter)
            if (!SwitchPresent(Arguments, *Letter))
                Arguments.push_back(std::string(1, *Letter));
    }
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
    // Found by the walk of a folder tree: the system's own name, used as it is.
    bool Found = false;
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
    // any case, and every input that fails told and counted in the status.
    bool OwnRules = false;
    bool Tree = false;
    bool Banks = false;
    // With /m, the keywords the listings are read back by.
    const TKeywordIndex* Making = nullptr;
    // git's form (/g): what is no program gets a note in its listing's place.
    bool GitNotes = false;
    bool Several = false;
    int Shown = 0;
    int Converted = 0;
    int Failed = 0;
};

// The inputs a name given on the line stands for: itself, the files its mask
// matches, or with /a the programs in the folder tree it names.
void AddInputs(const TRun& Run, const std::string& Name, std::vector<TInput>& Inputs)
{
    bool IsFolder = false;
    if (Run.Tree && InputProblem(Name, IsFolder) == 0 && IsFolder) {
        // The banks folders hold what earlier runs wrote, not inputs.
        TTreeFiles Tree = FindFilesInTree(Name, TreePatterns(Run.Banks), {"*" + BanksFolderEnd});
        for (const auto& [Folder, Error] : Tree.Unread)
            Inputs.push_back(TInput{std::string(), Folder + ": " + SystemReason(Error)});
        for (std::string& Found : Tree.Names)
            Inputs.push_back(TInput{std::move(Found), std::string(), true});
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

// Why Lystrel's own rules cannot read Name, or nothing when its bytes are in Bytes.
std::string ReadOwnInput(const TRun& Run, const std::string& Name, TFileBytes& Bytes)
{
    if (Name == StandardInputName) {
        // A listing file or a banks folder is named after its input.
        if (!Run.ListingOnly || Run.Banks)
            return "standard input is read only with /o and without /x, as no file can be named after it";
        std::string Read;
        if (const TSystemError Error = ReadStandardInput(Read, MaxPosition))
            return SystemReason(Error);
        Bytes = HoldBytes(std::move(Read));
        return std::string();
    }
    bool IsFolder = false;
    if (const TSystemError Error = InputProblem(Name, IsFolder))
        return SystemReason(Error);
    if (IsFolder)
        return "is a folder; /a converts the programs in a folder tree";
    Bytes = LoadFileBytes(Name, -1);
    return std::string();
}

// Handler's listing into Listing, and with Verbose each line shown on Screen as well.
template <class TSink>
void DetokenizeShown(TAMOSHandler& Handler, TSink& Listing, bool Utf8, std::ostream& Screen)
{
    DecodeShown(Listing, Handler.GetOptions().Verbose, Screen, Utf8, [&Handler](auto& Sink) { Handler.Detokenize(Sink); });
}

// Of several inputs shown (/o), each one's output follows a head that names
// its input, as head(1) and tail(1) name theirs.
void ShowHead(TRun& Run, const std::string& InputName)
{
    if (Run.Several)
        Run.Listing << (Run.Shown == 0 ? "" : "\n") << "==> " << InputName << " <==\n";
    ++Run.Shown;
}

// The file an input's text goes to: its listing, or the editor's text.
std::string TextName(const TRun& Run, const std::string& Input)
{
    return Run.Handler.GetOptions().EditorText ? WithExtension(Input, ".Asc") : ListingName(Input);
}

TBankOptions BankOptions(const TRun& Run)
{
    return TBankOptions{Run.Utf8, Run.Handler.GetOptions().Verbose, Run.ScreenOnly};
}

const char* const WouldOverwrite = "its listing would overwrite it";

// The listing of the source just read: shown (/o), or written beside its
// input, and its banks with /x. Why it could not be, or nothing.
std::string WriteListing(TRun& Run, const std::string& Input)
{
    if (Run.ListingOnly) {
        ShowHead(Run, Input);
        ShowFile(Run.Handler, Run.Listing, Run.Utf8);
    } else {
        const std::string OutputName = Run.ScreenOnly ? std::string() : TextName(Run, Input);
        // A listing written over its own input would destroy the only copy.
        // The listing, often not there yet, is looked up first.
        if (!OutputName.empty() && SameFile(OutputName, Input))
            return WouldOverwrite;
        SaveFile(Run.Handler, OutputName, Run.Utf8, Run.Messages);
    }
    // The banks come from the bytes the listing was read from: the file is read once.
    if (Run.Banks)
        WriteBanks(Input, Run.Handler.FileBytes(), BankOptions(Run), Run.Messages);
    return std::string();
}

// Converts one input by Lystrel's own rules; why it could not be, or nothing.
std::string ConvertOwnInput(TRun& Run, const std::string& Input)
{
    TFileBytes Bytes;
    if (std::string Problem = ReadOwnInput(Run, Input, Bytes); !Problem.empty())
        return Problem;
    // A loose bank file has banks and no listing.
    if (Run.Banks && IsBankFile(Input)) {
        WriteBanks(Input, Bytes.Bytes, BankOptions(Run), Run.Messages);
        return std::string();
    }
    if (!TAMOSHandler::IsProgram(Bytes.Bytes)) {
        if (!Run.GitNotes)
            return "not an AMOS program";
        // git stops every diff and log at a filter that fails: what is no
        // program is said in the listing's place.
        ShowHead(Run, Input);
        Run.Listing << "(not an AMOS program, " << Bytes.Bytes.size() << " bytes)\n";
        return std::string();
    }
    Run.Handler.UseSource(Input, std::move(Bytes));
    if (std::string Problem = WriteListing(Run, Input); !Problem.empty())
        return Problem;
    if (const int64_t Missing = Run.Handler.MissingSourceBytes())
        Run.Problems << "lystrel: " << Input << ": cut short, " << Missing
                     << " bytes of the program are missing; its listing ends early\n";
    return std::string();
}

// Makes the program of one listing (/m), beside it or onto Listing (/o);
// false when it could not be, and why is told on Problems.
bool MakeOwnProgram(TRun& Run, const std::string& Input)
{
    TFileBytes Bytes;
    std::string Problem = ReadOwnInput(Run, Input, Bytes);
    if (Problem.empty()) {
        try {
            const std::string Program = Input == StandardInputName ? std::string() : ProgramName(Input);
            Problem = MakeProgramFile(*Run.Making, Run.Handler, Input, Bytes.Bytes, Run.Utf8, Program, Run.ListingOnly, Run.Listing);
        } catch (const TListingError& Error) {
            Run.Problems << "lystrel: " << Input << ':' << Error.Line << ':' << Error.Column << ": " << Error.what() << '\n';
            return false;
        }
    }
    if (!Problem.empty())
        Run.Problems << "lystrel: " << Input << ": " << Problem << '\n';
    return Problem.empty();
}

// Converts one input as the switches say; false when it failed. Under
// Lystrel's own rules why it failed is told on Problems, else ReadFile has
// told it.
bool ConvertInput(TRun& Run, const std::string& Input)
{
    // /d shows every file's listing, as /v does, once the dictionary is built.
    if (Run.ScreenOnly) {
        TListingOptions Shown = Run.Handler.GetOptions();
        Shown.Verbose = true;
        Run.Handler.SetOptions(Shown);
    }
    // Under /o the head of each listing names its input already.
    if (Run.Several && !Run.ListingOnly)
        Run.Messages << "Processing: " << Input << '\n';
    if (Run.Making != nullptr)
        return MakeOwnProgram(Run, Input);
    if (Run.OwnRules) {
        const std::string Problem = ConvertOwnInput(Run, Input);
        if (!Problem.empty())
            Run.Problems << "lystrel: " << Input << ": " << Problem << '\n';
        return Problem.empty();
    }
    if (!Run.Handler.ReadFile(Input))
        return false;
    if (WriteListing(Run, Input).empty())
        return true;
    Run.Messages << "Error: listing would overwrite the input file, skipped.\n";
    return false;
}

// ConvertInput. Under Lystrel's own rules a run over many inputs (several,
// or a folder tree) tells and counts an input's error and goes on to the
// next; any other run ends at it.
bool ConvertCaught(TRun& Run, const TInput& Input)
{
    std::optional<TNamesAsFound> AsFound;
    if (Input.Found)
        AsFound.emplace();
    if (!Run.OwnRules || !(Run.Tree || Run.Several))
        return ConvertInput(Run, Input.Name);
    try {
        return ConvertInput(Run, Input.Name);
    } catch (const TRunError& Error) {
        Run.Problems << "lystrel: " << Error.what() << '\n';
        return false;
    }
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
    Options.EditorText = SwitchPresent(Arguments, 'e');
    return Options;
}

// Under Lystrel's own rules a token table that cannot be used ends the run
// before any listing is made without it.
void UseTokenTableOrRefuse(TAMOSHandler& Handler, const std::string& Name)
{
    bool IsFolder = false;
    if (const TSystemError Error = InputProblem(Name, IsFolder))
        throw TRefusal(Name + ": " + SystemReason(Error));
    std::string Bytes = IsFolder ? std::string() : LoadFileToString(Name, -1);
    if (TTableNames Probe; !Probe.Use(Bytes))
        throw TRefusal(Name + ": holds no AMOS token table");
    Handler.UseTokenTable(Name, std::move(Bytes));
}

// The dictionary the switches ask for. For each code the first of these
// that names it wins, whatever the order of registration (TNameSource): the
// fixed entries, the built-in keywords (unless /s, or a /t= table is
// loaded), the naming switch's inline-data codes, the /t= table's names, and
// the /p tables (built in, or an installation's).
void BuildDictionary(TAMOSHandler& Handler, const std::vector<std::string>& Arguments, bool OwnRules, std::ostream& Messages)
{
    if (std::optional<std::string> TableName = TokenTableSwitch(Arguments)) {
        if (OwnRules)
            UseTokenTableOrRefuse(Handler, *TableName);
        else
            Handler.LoadTokenTable(*TableName);
    }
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
    Run.GitNotes = SwitchPresent(Arguments, 'g');
}

// Converts every input of the list in turn; gives the exit status.
int ConvertInputs(TRun& Run, const std::vector<TInput>& Inputs)
{
    for (const TInput& Input : Inputs) {
        const bool Done = Input.Problem.empty() && ConvertCaught(Run, Input);
        if (!Input.Problem.empty() && Run.OwnRules)
            Run.Problems << "lystrel: " << Input.Problem << '\n';
        ++(Done ? Run.Converted : Run.Failed);
    }
    if (Run.Tree)
        Run.Messages << Run.Converted << " converted, " << Run.Failed << " failed\n";
    // A filter that lost an input must say so to the command that reads it.
    return Run.OwnRules && Run.Failed > 0 ? 1 : 0;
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

namespace {

int RunRefusing(const std::string& CommandLine, std::ostream& Out, std::ostream& Err)
{
    if (AnswerRequest(CommandLine, Out))
        return 0;
    std::vector<std::string> Arguments, Names;
    const std::optional<TOwnCommandLine> Own = ParseOwnCommandLine(CommandLine);
    if (Own) {
        if (!Own->Unknown.empty())
            throw TRefusal("unknown switch " + Own->Unknown + HelpHint);
        Arguments = Own->Switches;
        Names = Own->Inputs;
        AddImpliedSwitches(Arguments);
    } else if (ParseCommandLine(CommandLine, Arguments)) {
        Names = {Arguments.back()};
    } else {
        PrintUsage(Out);
        return 0;
    }
    // The editor's text is neither tidied nor numbered.
    if (SwitchPresent(Arguments, 'e') && (SwitchPresent(Arguments, 'r') || SwitchPresent(Arguments, 'l')))
        throw TRefusal("unknown combination of switches: /e with /r or /l, which would change the editor's text");
    const bool ListingOnly = SwitchPresent(Arguments, 'o');
    // The editor's text ends its lines with LF on every platform.
    if (ListingOnly && SwitchPresent(Arguments, 'e'))
        WriteStandardOutputAsBytes();
    std::ostream& Messages = ListingOnly ? Err : Out;
    const TListingOptions Options = ListingOptions(Arguments);
    TAMOSHandler Handler(Messages, Options);
    BuildDictionary(Handler, Arguments, Own.has_value(), Messages);

    TRun Run{Handler, Out, Messages, Err};
    SetUpRun(Run, Arguments, Own.has_value());
    std::optional<TKeywordIndex> Keywords;
    if (SwitchPresent(Arguments, 'm'))
        Run.Making = &Keywords.emplace(Handler, BuiltInProNames(), Options.EditorText ? TTextForm::Editor : TTextForm::Listing);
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

} // namespace

int RunLystrel(const std::string& CommandLine, std::ostream& Out, std::ostream& Err)
{
    try {
        return RunRefusing(CommandLine, Out, Err);
    } catch (const TRefusal& Refusal) {
        Err << "lystrel: " << Refusal.what() << '\n';
        return 2;
    }
}

int RunAndReport(const std::string& CommandLine, std::ostream& Out, std::ostream& Err)
{
    int Status = 1;
    std::string Error;
    try {
        Status = RunLystrel(CommandLine, Out, Err);
    } catch (const std::exception& Failure) {
        Error = Failure.what();
    }
    // What the run wrote comes out before the error that ended it.
    try {
        Out.flush();
        if (!Out)
            throw TRunError("cannot write standard output");
    } catch (const std::exception& Failure) {
        if (Error.empty())
            Error = Failure.what();
    }
    if (Error.empty())
        return Status;
    Err << "lystrel: " << Error << std::endl;
    return 1;
}
