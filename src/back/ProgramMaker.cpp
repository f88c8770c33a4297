#include "ProgramMaker.h"

#include "AmigaText.h"
#include "FileUtils.h"
#include "LineReader.h"
#include "LineRecords.h"
#include "ProgramLayout.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

// The header's 12th byte: "V" once tested, "v" when changed since.
constexpr std::size_t TestedAt = 11;
// The most common headers of untested programs: of the built-in table's
// keywords alone, and of any other.
constexpr std::string_view BasicHeader = "AMOS Basic v1.34";
constexpr std::string_view ProHeader{"AMOS Pro101v\0\0\0\0", ProgramHeaderSize};
// What AMOS Professional 1.01's headers begin with.
constexpr std::string_view ProfessionalMark = "AMOS Pro101";
constexpr std::string_view EmptyRecord{"\x02\x01\0\0", 4};
// What a procedure header's distance leaves of its End Proc line.
constexpr std::size_t EndProcTail = 6;
// The records held before they go out, outside a procedure: a piece of a
// megabyte goes to its file as it stands, without a copy into the file's buffer.
constexpr std::size_t HeldPiece = 1024 * 1024;

// What the lines around a kept record need to know of it.
TLineFacts KeptFacts(std::string_view Record)
{
    int32_t Pos = 3;
    const int32_t First = ReadWordBE(Record, Pos);
    TLineFacts Facts;
    Facts.ProcedureHeader = First == ProcedureCode;
    Facts.EndProc = First == EndProcCode;
    return Facts;
}

} // namespace

TSourceFacts WriteSource(const TKeywordIndex& Keywords, std::string_view Listing, bool Utf8, TLineStyle Style,
                         const TRecordsOut& Out, TKeptRecords* Kept)
{
    std::string Bytes;
    if (std::size_t BadAt = 0; Utf8 && !ReadUtf8(Listing, Bytes, BadAt)) {
        const std::size_t LineStart = Listing.rfind('\n', BadAt) == std::string_view::npos ? 0 : Listing.rfind('\n', BadAt) + 1;
        throw TListingError(std::count(Listing.begin(), Listing.begin() + static_cast<std::ptrdiff_t>(BadAt), '\n') + 1, BadAt - LineStart + 1,
                            "no character of the Amiga's in UTF-8 (U+0000 to U+00FF)");
    }
    if (Utf8)
        Listing = Bytes;
    TSourceFacts Facts;
    // The records not yet given to Out: a piece, or an open procedure's lines.
    std::string Held;
    Held.reserve(2 * HeldPiece);
    TLineReader Reader(Keywords, Style);
    // Where the open procedure's header line begins in Held, and its listing line.
    std::size_t OpenProcedure = std::string::npos;
    int64_t OpenLine = 0;
    int64_t Number = 0;
    std::size_t LastSize = 0;
    for (std::size_t At = 0; At < Listing.size() || Number == 0;) {
        const std::string_view Line = TakeListingLine(Listing, At);
        ++Number;
        const std::size_t Start = Held.size();
        const std::string_view Old = Kept != nullptr ? Kept->Find(Line) : std::string_view();
        if (!Old.empty())
            Held += Old;
        const TLineFacts Read = Old.empty() ? Reader.Read(Line, Number, Held) : KeptFacts(Old);
        LastSize = Held.size() - Start;
        if (Facts.Size + Held.size() > static_cast<std::size_t>(INT32_MAX))
            throw TListingError(Number, 1, "more lines than a program holds (2 GB of line records)");
        Facts.BuiltInOnly = Facts.BuiltInOnly && Read.BuiltInOnly;
        if (Read.ProcedureHeader) {
            if (OpenProcedure != std::string::npos)
                throw TListingError(OpenLine, 1, "a Procedure without its End Proc");
            OpenProcedure = Start;
            OpenLine = Number;
        } else if (Read.EndProc && OpenProcedure != std::string::npos) {
            // The distance from behind the distance itself to the End Proc
            // line's last token and end code (its start, for End Proc alone).
            const std::size_t From = OpenProcedure + 4 + 4;
            std::string Distance;
            AppendBigEndian(Distance, static_cast<uint32_t>(Held.size() - EndProcTail - From), 4);
            Held.replace(OpenProcedure + 4, 4, Distance);
            OpenProcedure = std::string::npos;
        }
        if (OpenProcedure == std::string::npos && Held.size() >= HeldPiece) {
            Out(Held);
            Facts.Size += Held.size();
            Held.clear();
        }
    }
    if (OpenProcedure != std::string::npos)
        throw TListingError(OpenLine, 1, "a Procedure without its End Proc");
    // A listing never shows a program's last line when it is empty (the
    // editor's text does): one more empty line keeps the listing's last.
    if (LastSize == EmptyRecord.size() && Keywords.Form() == TTextForm::Listing)
        Held.append(EmptyRecord);
    Out(Held);
    Facts.Size += Held.size();
    return Facts;
}

TMadeSource MakeSource(const TKeywordIndex& Keywords, std::string_view Listing, bool Utf8, TLineStyle Style, TKeptRecords* Kept)
{
    TMadeSource Made;
    Made.BuiltInOnly = WriteSource(Keywords, Listing, Utf8, Style, [&Made](std::string_view Records) { Made.Records += Records; }, Kept).BuiltInOnly;
    return Made;
}

TLineStyle LineStyleOf(std::string_view Header)
{
    // Of 141 corpus programs saved so, tested or not, 106 hold a text's first
    // code (425 keywords, against 185 chosen by their parameters) and 0
    // behind an extension keyword's number; those of any other header hold
    // the codes their parameters choose. Behind the number, AMOS
    // Professional 1.01's programs hold 0xFF (77 keywords, against 16
    // counts), the others their count of parameters (102, against 4 0xFF).
    const std::string Untested = UntestedHeader(Header);
    if (Untested == BasicHeader)
        return TLineStyle::OldBasic;
    return Untested.compare(0, ProfessionalMark.size(), ProfessionalMark) == 0 ? TLineStyle::Professional : TLineStyle::Counted;
}

std::string NewHeader(bool BuiltInOnly)
{
    return std::string(BuiltInOnly ? BasicHeader : ProHeader);
}

std::string UntestedHeader(std::string_view Header)
{
    std::string Untested(Header.substr(0, ProgramHeaderSize));
    Untested.resize(ProgramHeaderSize, '\0');
    if (Untested[TestedAt] == 'V')
        Untested[TestedAt] = 'v';
    return Untested;
}

std::string ProgramHead(std::string_view Header, std::size_t SourceSize)
{
    std::string Head(Header);
    AppendBigEndian(Head, static_cast<uint32_t>(SourceSize), 4);
    return Head;
}
