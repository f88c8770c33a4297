#include "BankExport.h"

#include "BankItems.h"
#include "BankKinds.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace {

// index.txt: a line a bank, each item of it indented below, lines ended as the listing's are.
const char* const IndexHead = "Banks: number, kind, size in bytes, flags (- for none): the files written\r\n";
const std::string IndexName = "index.txt";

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

// Adds the bank's files, then its index lines to the index; gives its own line.
std::string ExportBank(const TBank& Bank, TBankOutput& Out)
{
    if (Bank.Missing > 0)
        Out.Problem(std::string("cut short, ") + (Bank.MissingExact ? "" : "at least ") + std::to_string(Bank.Missing) + " bytes missing");
    Out.Add(Out.Prefix + ".abk", Bank.Bytes);
    if (const TKnownKind* Known = KnownKind(Bank))
        Known->Decode(Bank, Out);
    if (Out.Budget.Over > 0)
        Out.Problem(std::to_string(Out.Budget.Over) + " items past what the bank's size allows to decode, not written");
    const std::string Line = IndexLine(Bank, Out);
    std::string Lines = Line + "\r\n";
    for (const std::string& Detail : Out.Details)
        Lines += Detail + "\r\n";
    (*Out.Sink)(TBankPiece{IndexName, Lines, false});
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
    Sink(TBankPiece{IndexName, IndexHead, false});
    TPrefixes Prefixes;
    for (const TBank& Bank : Banks) {
        TBankOutput Out;
        Out.Prefix = UniquePrefix(Bank, Prefixes);
        Out.Utf8 = Utf8;
        Out.Sink = &Sink;
        Out.Tell = &Tell;
        Out.Budget.Left = BudgetBase + BudgetPerByte * Bank.Bytes.size();
        Lines.push_back(ExportBank(Bank, Out));
    }
    Sink(TBankPiece{IndexName, "", true});
    return Lines;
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
