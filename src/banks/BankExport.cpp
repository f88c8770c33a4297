#include "BankFiles.h"
#include "BankKinds.h"
#include "ListingSinks.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace {

// index.txt: a line a bank, each item of it indented below, lines ended as the listing's are.
const char* const IndexHead = "Banks: number, kind, size in bytes, flags (- for none): the files written\r\n";

// The kinds with a layout of their own: the bank's name in the file, what
// its files are called, and its decoder.
struct TKnownKind {
    const char* Name;
    const char* Kind;
    void (*Decode)(const TBank&, TBankOutput&);
};

constexpr TKnownKind KnownKinds[] = {
    {"AmSp", "sprites", ExportImageBank},   {"AmIc", "icons", ExportImageBank},      {"Pac.Pic.", "picture", ExportPackedPicture},
    {"Samples ", "samples", ExportSamples}, {"Music   ", "music", ExportMusic}, {"Resource", "resource", ExportResource},
};

// The bank's known kind; null for kinds written only as themselves.
const TKnownKind* KnownKind(const TBank& Bank)
{
    for (const TKnownKind& Known : KnownKinds)
        if (Bank.Name == Known.Name)
            return &Known;
    return nullptr;
}

// Whether C may stand in a name taken from the file: no other character can
// lead out of the folder or make two names one.
bool KeptInName(char C)
{
    return std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == '_';
}

// What a bank is called in its files' names.
std::string KindName(const TBank& Bank)
{
    if (const TKnownKind* Known = KnownKind(Bank))
        return Known->Kind;
    std::string Kind;
    for (char C : Bank.Name)
        if (KeptInName(C))
            Kind += static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Kind.empty() ? "bank" : Kind;
}

// The prefixes given so far, and how often each "N-kind" came.
struct TPrefixes {
    std::set<std::string> Taken;
    std::map<std::string, unsigned> Seen;
};

// "N-kind", or, where a file repeats a bank's number and kind, "N-kind-2"
// and on (past any name a bank of its own took).
std::string UniquePrefix(const TBank& Bank, TPrefixes& Prefixes)
{
    const std::string Base = std::to_string(Bank.Number) + "-" + KindName(Bank);
    unsigned& Again = Prefixes.Seen[Base];
    std::string Prefix = Base;
    while (!Prefixes.Taken.insert(Prefix).second) {
        Again = std::max(Again + 1, 2u);
        Prefix = Base + "-" + std::to_string(Again);
    }
    return Prefix;
}

std::string IndexLine(const TBank& Bank, const TBankOutput& Out)
{
    std::string Line = std::to_string(Bank.Number) + " " + KindName(Bank) + " " + std::to_string(Bank.Bytes.size()) + " bytes, flags " +
                       (Bank.Flags < 0 ? std::string("-") : std::to_string(Bank.Flags)) + ": " + Out.Prefix + ".abk";
    for (const std::string& Part : Out.Written)
        Line += ", " + Part;
    if (Bank.Missing > 0)
        Line += ", cut short";
    return Line;
}

// Adds the bank's files and index lines; gives its own line.
std::string ExportBank(const TBank& Bank, TBankOutput& Out, std::string& Index)
{
    if (Bank.Missing > 0)
        Out.Problem(std::string("cut short, ") + (Bank.MissingExact ? "" : "at least ") + std::to_string(Bank.Missing) + " bytes missing");
    Out.Add(Out.Prefix + ".abk", Bank.Bytes);
    if (const TKnownKind* Known = KnownKind(Bank))
        Known->Decode(Bank, Out);
    if (Out.OverBudget > 0)
        Out.Problem(std::to_string(Out.OverBudget) + " items past what the bank's size allows to decode, not written");
    const std::string Line = IndexLine(Bank, Out);
    Index += Line + "\r\n";
    for (const std::string& Detail : Out.Details)
        Index += Detail + "\r\n";
    return Line;
}

} // namespace

std::string NumberedName(unsigned Number, unsigned Digits, std::string_view FromFile)
{
    std::string Name = std::to_string(Number);
    Name.insert(0, Digits > Name.size() ? Digits - Name.size() : 0, '0');
    std::string Kept;
    for (char C : FromFile)
        if (KeptInName(C))
            Kept += C;
    return Kept.empty() ? Name : Name + "-" + Kept;
}

std::string Counted(uint64_t Count, const std::string& Noun)
{
    return std::to_string(Count) + " " + Noun + (Count == 1 ? "" : "s");
}

std::string ImageSize(uint32_t Width, uint32_t Height, uint32_t Depth)
{
    return std::to_string(Width) + "x" + std::to_string(Height) + ", " + std::to_string(Depth) + " planes";
}

unsigned NumberDigits(uint64_t Count, unsigned Least)
{
    return std::max<unsigned>(Least, static_cast<unsigned>(std::to_string(Count).size()));
}

std::string FileText(std::string_view Bytes, bool Utf8)
{
    if (!Utf8)
        return std::string(Bytes);
    std::ostringstream Text;
    ShowUtf8(Text, Bytes);
    return Text.str();
}

TBankReport ExportBanks(std::string_view FileBytes, bool Utf8, const TBankSink& Sink)
{
    TBankReport Report;
    const std::vector<TBank> Banks = ReadBanks(FileBytes, Report.Messages);
    if (Banks.empty())
        return Report;
    std::string Index = IndexHead;
    TPrefixes Prefixes;
    for (const TBank& Bank : Banks) {
        TBankOutput Out;
        Out.Prefix = UniquePrefix(Bank, Prefixes);
        Out.Utf8 = Utf8;
        Out.Sink = &Sink;
        Out.Messages = &Report.Messages;
        Out.Budget = BudgetBase + BudgetPerByte * Bank.Bytes.size();
        Report.Banks.push_back(ExportBank(Bank, Out, Index));
    }
    Sink(TBankPiece{"index.txt", Index, true});
    return Report;
}

TBankExport CollectBanks(std::string_view FileBytes, bool Utf8)
{
    TBankExport Export;
    TBankReport& Report = Export;
    bool Whole = true;
    Report = ExportBanks(FileBytes, Utf8, [&](const TBankPiece& Piece) {
        if (Whole)
            Export.Files.push_back(TBankFile{Piece.Name, ""});
        Export.Files.back().Bytes.append(Piece.Bytes);
        Whole = Piece.Last;
    });
    return Export;
}
