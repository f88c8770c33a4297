#pragma once
// Builds the bytes of AMOS source files and token tables: the tests, the fuzz
// seeds and targets, and the benchmark's generator all write them with these.
// Standard library only, so that every one of them can include it.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace Amos {

inline std::string Bytes(std::initializer_list<int> Values)
{
    std::string Result;
    for (int Value : Values)
        Result += static_cast<char>(Value);
    return Result;
}

inline std::string Word(uint16_t Value)
{
    return Bytes({Value >> 8, Value & 0xFF});
}

inline std::string Long(int32_t Value)
{
    const uint32_t U = static_cast<uint32_t>(Value);
    return Word(static_cast<uint16_t>(U >> 16)) + Word(static_cast<uint16_t>(U));
}

// A text padded to an even length, after its length byte (and flags byte, for names).
inline std::string PaddedText(const std::string& Text)
{
    return Text.size() % 2 ? Text + '\0' : Text;
}

// Variable (0x0006), label (0x000C), procedure call (0x0012) or label reference (0x0018).
inline std::string Name(uint16_t Code, const std::string& Text, int Flags = 0)
{
    return Word(Code) + Bytes({0, 0, int(Text.size()), Flags}) + PaddedText(Text);
}

// Strings (0x0026, 0x002E) and comments (0x064A, 0x0652) share one payload form.
inline std::string Text(uint16_t Code, const std::string& Content)
{
    return Word(Code) + Bytes({0, int(Content.size())}) + PaddedText(Content);
}

inline std::string Decimal(int32_t Value) { return Word(0x003E) + Long(Value); }
inline std::string Hexadecimal(int32_t Value) { return Word(0x0036) + Long(Value); }
inline std::string Binary(int32_t Value) { return Word(0x001E) + Long(Value); }
// A float's four bytes: mantissa, then sign bit and exponent.
inline std::string Float(std::initializer_list<int> FourBytes) { return Word(0x0046) + Bytes(FourBytes); }
inline std::string Float(uint32_t FourBytes) { return Word(0x0046) + Long(static_cast<int32_t>(FourBytes)); }
inline std::string Extension(int Number, uint16_t Offset) { return Word(0x004E) + Bytes({Number, 0}) + Word(Offset); }
// A keyword with inline data (For, If, ...): the code and the data the decoder steps over.
inline std::string WithData(uint16_t Code, const std::string& Data) { return Word(Code) + Data; }
inline std::string WithData(uint16_t Code, int DataBytes) { return WithData(Code, std::string(DataBytes, '\0')); }
inline std::string Procedure() { return WithData(0x0376, 8); }

// One line record: length byte in words, indentation byte, tokens, end code.
inline std::string Line(const std::string& Tokens, int Indentation = 1)
{
    const std::size_t Words = (2 + Tokens.size() + 2) / 2;
    return Bytes({int(Words), Indentation}) + Tokens + Word(0);
}

inline const std::string TestedHeader = "AMOS Basic V1.34";

// What comes before the line records: the 16-byte header and the source length.
inline std::string FileHead(int32_t SourceSize, const std::string& Header = TestedHeader)
{
    std::string Head = Header;
    Head.resize(16, '\0');
    return Head + Long(SourceSize);
}

// A whole file: header, source length (the real one unless given), source.
inline std::string File(const std::string& Source, const std::string& Header = TestedHeader, int64_t SourceSize = -1)
{
    return FileHead(static_cast<int32_t>(SourceSize < 0 ? static_cast<int64_t>(Source.size()) : SourceSize), Header) + Source;
}

// A keyword name as AMOS's token table stores it: bit 7 on the last character.
inline std::string StoredName(const std::string& Name)
{
    std::string Result = Name;
    Result.back() = static_cast<char>(Result.back() | 0x80);
    return Result;
}

// The lower-case name, without the blanks around it, of a keyword as the dictionary spells it.
inline std::string TableSpelling(const std::string& Keyword)
{
    std::string Name = Keyword;
    for (char& C : Name)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    Name.erase(0, Name.find_first_not_of(' '));
    Name.erase(Name.find_last_not_of(' ') + 1);
    return Name;
}

// Bytes holding a token table: "resume next" stored at the 1-based position
// ResumeAt, names at the positions their codes give (codes are byte distances
// from it, "resume next" being 0xE0), everything else Filler. The bytes grow to
// fit what is put.
class TTokenTable {
public:
    explicit TTokenTable(int64_t ResumeAt, std::size_t Size = 0, char Filler = '\0')
        : Data(Size, Filler), ResumeAt(ResumeAt), Filler(Filler)
    {
        PutAt(ResumeAt, StoredName("resume next"));
    }

    // Content at the 1-based position Position.
    TTokenTable& PutAt(int64_t Position, const std::string& Content)
    {
        const std::size_t At = static_cast<std::size_t>(Position - 1);
        if (Data.size() < At + Content.size())
            Data.resize(At + Content.size(), Filler);
        Data.replace(At, Content.size(), Content);
        return *this;
    }

    // Stored where the name of Code is looked up.
    TTokenTable& Put(uint16_t Code, const std::string& Stored) { return PutAt(ResumeAt - ResumeNextCode + Code, Stored); }

    std::string Data;

private:
    static constexpr int64_t ResumeNextCode = 0xE0;
    int64_t ResumeAt;
    char Filler;
};

inline std::string TokenTable(int64_t ResumeAt, const std::vector<std::pair<uint16_t, std::string>>& Names,
                              std::size_t Size = 0, char Filler = '\0')
{
    TTokenTable Table(ResumeAt, Size, Filler);
    for (const auto& Entry : Names)
        Table.Put(Entry.first, Entry.second);
    return Table.Data;
}

// AMOS's own table, as an executable holds it: Keywords (entries with an ID and
// a non-blank Text, in code order) with "resume next" at position 0x400, each
// name cut short where the next code's name begins.
template <typename TKeyword>
std::string KeywordTokenTable(const TKeyword* Keywords, std::size_t Count)
{
    constexpr int64_t Base = 0x400;
    TTokenTable Table(Base, Base);
    Table.PutAt(1, Long(0x3F3)); // an executable's first bytes
    for (std::size_t I = 0; I < Count; ++I) {
        std::string Name = TableSpelling(Keywords[I].Text);
        if (I + 1 < Count)
            Name.resize(std::min<std::size_t>(Name.size(), static_cast<std::size_t>(Keywords[I + 1].ID - Keywords[I].ID)));
        Table.Put(static_cast<uint16_t>(Keywords[I].ID), StoredName(Name));
    }
    // The last name is followed by a zero byte.
    Table.Data += '\0';
    return Table.Data;
}

// One entry of a library's token table: the stored name ("" for a further
// form of the keyword before it), the parameter characters and the end byte.
struct TLibraryEntry {
    std::string Name;
    std::string Parameters;
    int End = 0xFF;
};

// The token table's bytes: each entry a 4-byte header, the name with bit 7
// on its last character (a lone 0x80 when empty), the parameters and the end
// byte, padded to an even size; a zero word ends the table.
inline std::string LibraryTable(const std::vector<TLibraryEntry>& Entries)
{
    std::string Table;
    for (const TLibraryEntry& Entry : Entries) {
        Table += Long(0x00010001) + (Entry.Name.empty() ? Bytes({0x80}) : StoredName(Entry.Name)) + Entry.Parameters +
                 Bytes({Entry.End});
        if (Table.size() % 2)
            Table += '\0';
    }
    return Table + Word(0);
}

// A library as AMOS keeps it: an Amiga hunk file of one code hunk, whose
// code opens with four sizes, the first that of the block behind them (Lead
// bytes), the second that of the token table's area, which holds six bytes,
// then Table, then the rest of the code.
inline std::string LibraryFile(const std::string& Table, std::size_t Lead = 8)
{
    std::string Code = Long(static_cast<int32_t>(Lead)) + Long(static_cast<int32_t>(6 + Table.size())) + Long(4) + Long(0) +
                       std::string(Lead, '\0') + std::string(6, '\0') + Table + Word(0x4E75);
    Code.resize((Code.size() + 3) / 4 * 4, '\0');
    const int32_t Longs = static_cast<int32_t>(Code.size() / 4);
    return Long(0x3F3) + Long(0) + Long(1) + Long(0) + Long(0) + Long(Longs) + Long(0x3E9) + Long(Longs) + Code + Long(0x3F2);
}

// An interpreter config: a chunk of settings, then the chunk of texts, which
// names the system folder first and, further on, the core library and the
// extension slots behind one text of their own.
inline std::string InterpreterConfig(const std::string& SystemFolder, const std::vector<std::string>& Libraries)
{
    std::vector<std::string> Texts = {SystemFolder, "", "", "Def_Icon", "AutoExec.AMOS"};
    Texts.insert(Texts.end(), Libraries.begin(), Libraries.begin() + std::min<std::size_t>(1, Libraries.size()));
    Texts.push_back("");
    // Twenty-six extension slots, then the texts of other settings.
    for (std::size_t Slot = 1; Slot <= 26; ++Slot)
        Texts.push_back(Slot < Libraries.size() ? Libraries[Slot] : "");
    Texts.push_back("");
    Texts.push_back("Par:");
    std::string Chunk;
    for (const std::string& Text : Texts)
        Chunk += Word(static_cast<uint16_t>(Text.size())) + Text;
    const std::string Settings(16, '\0');
    return "PId1" + Long(static_cast<int32_t>(Settings.size())) + Settings + "PIt1" + Long(static_cast<int32_t>(Chunk.size())) + Chunk;
}

} // namespace Amos
