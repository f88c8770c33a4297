#include "BankExport.h"

#include "BankItems.h"
#include "BankKinds.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace {

// index.txt: a line a bank, in the order of their numbers, each item of it
// indented below, every file named from the banks folder.
const char* const IndexHead = "Banks: number, kind, size in bytes, flags (the bank's flags word, - for sprites and icons, "
                              "which have none): the files written";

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

// Adds the bank's files; gives its index line, and in Lines that line and those below it.
std::string ExportBank(const TBank& Bank, TBankOutput& Out, std::string& Lines)
{
    if (Bank.Missing > 0)
        Out.Problem(std::string("cut short, ") + (Bank.MissingExact ? "" : "at least ") + std::to_string(Bank.Missing) + " bytes missing");
    Out.Add(Out.Prefix + ".abk", Bank.Bytes);
    if (const TKnownKind* Known = KnownKind(Bank))
        Known->Decode(Bank, Out);
    if (Out.Budget.Over > 0)
        Out.Problem(std::to_string(Out.Budget.Over) + " items past what the bank's size allows to decode, not written");
    if (Out.Unlisted > 0) {
        const std::string Unlisted = Counted(Out.Unlisted, "item") + " not listed, the index being full";
        Out.Problem(Unlisted);
        Out.Details += "  " + Unlisted + TextLineEnd;
    }
    const std::string Line = IndexLine(Bank, Out);
    Lines = Line + TextLineEnd + Out.Details;
    return Line;
}

} // namespace

std::vector<std::string> ExportBanks(std::string_view FileBytes, bool Utf8, const TBankSink& Sink, const TBankTell& Tell)
{
    std::vector<std::string> Messages, Lines;
    const std::vector<TBank> Banks = ReadBanks(FileBytes, Messages);
    for (const std::string& Message : Messages)
        Tell(Message);
    if (Banks.empty())
        return Lines;
    // Each bank's number, its own line and all its lines: the index lists
    // the banks in the order of their numbers, once all are exported.
    struct TIndexed {
        unsigned Number;
        std::string Line, Lines;
    };
    std::vector<TIndexed> Indexed;
    TPrefixes Prefixes;
    uint64_t IndexHeld = 0;
    for (const TBank& Bank : Banks) {
        TBankOutput Out;
        Out.Prefix = UniquePrefix(Bank, Prefixes);
        Out.Utf8 = Utf8;
        Out.Sink = &Sink;
        Out.Tell = &Tell;
        Out.IndexHeld = &IndexHeld;
        Out.Budget.Left = BudgetBase + BudgetPerByte * Bank.Bytes.size();
        TIndexed Entry{Bank.Number, {}, {}};
        Entry.Line = ExportBank(Bank, Out, Entry.Lines);
        Indexed.push_back(std::move(Entry));
    }
    std::stable_sort(Indexed.begin(), Indexed.end(), [](const TIndexed& A, const TIndexed& B) { return A.Number < B.Number; });
    Sink(TBankPiece{IndexName, std::string(IndexHead) + TextLineEnd, false});
    for (TIndexed& Entry : Indexed) {
        Lines.push_back(std::move(Entry.Line));
        Sink(TBankPiece{IndexName, Entry.Lines, false});
        std::string().swap(Entry.Lines);
    }
    Sink(TBankPiece{IndexName, "", true});
    return Lines;
}

void AddNotWritten(std::string& Index, const std::vector<std::string>& Names)
{
    if (Names.empty())
        return;
    Index += std::string("Not written by this export, left as they were:") + TextLineEnd;
    for (const std::string& Name : Names)
        Index += "  " + Name + TextLineEnd;
}

TBankExport CollectBanks(std::string_view FileBytes, bool Utf8)
{
    TBankExport Export;
    // The files begun and not yet ended.
    std::map<std::string, std::string> Open;
    Export.Banks = ExportBanks(
        FileBytes, Utf8,
        [&](const TBankPiece& Piece) {
            std::string& Bytes = Open[Piece.Name];
            Bytes.append(Piece.Bytes);
            if (Piece.Last) {
                Export.Files.push_back(TBankFile{Piece.Name, std::move(Bytes)});
                Open.erase(Piece.Name);
            }
        },
        [&](const std::string& Message) { Export.Messages.push_back(Message); });
    return Export;
}
