// Arbitrary bytes as an AMOS source file, decoded to a listing in memory and
// to a listing file. The last byte picks the options, so every combination is
// reached.
#include "AMOSHandler.h"
#include "Converter.h"
#include "KeywordTables.h"
#include "Lystrel.h"
#include "LineRoom.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::ostringstream Messages;
// What the far converters say is not looked at.
std::ostringstream FarMessages;

// Zeros after the input, enough for every line of it to lie far from the end.
const std::string Zeros(1 << 17, '\0');

// One converter with the built-in keyword table and one without, made once
// (a converter is costly to create) and reused as the program reuses its one
// converter for every input file: each run sets all the state it depends on.
// The far ones decode the input placed in front of Zeros.
TAMOSHandler& Converter(bool BuiltInTable, bool Far = false)
{
    static TAMOSHandler Plain(Messages), FarPlain(FarMessages);
    static TAMOSHandler WithTable(Messages), FarWithTable(FarMessages);
    static const bool Ready = [] {
        WithTable.GenerateTokenTable();
        FarWithTable.GenerateTokenTable();
        return true;
    }();
    (void)Ready;
    if (Far)
        return BuiltInTable ? FarWithTable : FarPlain;
    return BuiltInTable ? WithTable : Plain;
}

// The longest keyword text a converter holds, with or without the built-in table.
std::size_t LongestText(bool BuiltInTable)
{
    std::size_t Longest = 0;
    for (const TTokenDefinition& Entry : FixedTokens)
        Longest = std::max(Longest, std::strlen(Entry.Text));
    if (BuiltInTable)
        for (const TTokenDefinition& Entry : BuiltInKeywords)
            Longest = std::max(Longest, std::strlen(Entry.Text));
    return Longest;
}

// Each line as long as its room allows at most: its indentation and number in
// front, what its tokens may add after.
bool WithinRoom(const std::vector<std::string>& Lines, bool BuiltInTable)
{
    static const std::size_t Room[2] = {LineFrontRoom + LineRoom(LongestText(false)),
                                        LineFrontRoom + LineRoom(LongestText(true))};
    for (const std::string& Line : Lines)
        if (Line.size() > Room[BuiltInTable])
            return false;
    return true;
}

// The listing file's bytes are the lines, each followed by CR LF, and the
// screen shows every line, in order, each followed by a line end.
bool FileAndScreenHoldTheLines(TAMOSHandler& Handler, const std::string& Source, const std::vector<std::string>& Lines)
{
    // One file per process, removed when the process ends.
    static const struct TScratch {
        std::string Name
            = (std::filesystem::temp_directory_path() / ("lystrel-fuzz-" + std::to_string(getpid()) + ".txt")).string();
        ~TScratch() { std::remove(Name.c_str()); }
    } Scratch;
    const std::string& Name = Scratch.Name;
    Messages.str("");
    const bool Verbose = Handler.GetOptions().Verbose;
    SetOption(Handler, &TListingOptions::Verbose, true);
    Handler.ReadSource("fuzz.amos", Source);
    SaveFile(Handler, Name, false, Messages);
    SetOption(Handler, &TListingOptions::Verbose, Verbose);
    std::ifstream File(Name, std::ios::binary);
    const std::string Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    std::string Expected;
    for (const std::string& Line : Lines)
        Expected += Line + "\r\n";
    if (Bytes != Expected)
        return false;
    const std::string Screen = Messages.str();
    std::size_t At = 0;
    for (const std::string& Line : Lines) {
        At = Screen.find(Line + '\n', At);
        if (At == std::string::npos)
            return false;
        At += Line.size() + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, std::size_t Size)
{
    const uint8_t Options = Size > 0 ? Bytes[Size - 1] : 0;
    Messages.str("");
    TAMOSHandler& Handler = Converter(Options & 16);
    SetOption(Handler, &TListingOptions::Reformat, Options & 1);
    SetOption(Handler, &TListingOptions::BreakOnError, Options & 2);
    SetOption(Handler, &TListingOptions::LineNumbers, Options & 4);
    SetOption(Handler, &TListingOptions::Verbose, Options & 8);
    if (!Handler.ReadSource("fuzz.amos", std::string(reinterpret_cast<const char*>(Bytes), Size)))
        return 0;
    const std::vector<std::string> Lines = Handler.Detokenize();
    // Every listing holds at least the first line.
    if (Lines.empty() || !WithinRoom(Lines, Options & 16))
        __builtin_trap();
    if (Size > 4096)
        return 0;
    if (!FileAndScreenHoldTheLines(Handler, std::string(reinterpret_cast<const char*>(Bytes), Size), Lines))
        __builtin_trap();
    // Far from the end of the data, lines are read without a check at every
    // token. In front of zeros the same bytes must give the same lines (which
    // only Detokenize numbers and shows). The last line is left out: it may
    // read past the end, where a value cut by the end reads as zero whole.
    if (Handler.GetOptions().LineNumbers || Handler.GetOptions().Verbose)
        return 0;
    TAMOSHandler& Far = Converter(Options & 16, true);
    TListingOptions FarOptions = Handler.GetOptions();
    FarOptions.LineNumbers = false;
    FarOptions.Verbose = false;
    Far.SetOptions(FarOptions);
    std::string Padded(reinterpret_cast<const char*>(Bytes), Size);
    Padded += Zeros;
    if (!Far.ReadSource("fuzz.amos", std::move(Padded)))
        __builtin_trap();
    for (std::size_t I = 0; I + 1 < Lines.size(); ++I)
        if (Far.DecodeLine() != Lines[I])
            __builtin_trap();
    return 0;
}
