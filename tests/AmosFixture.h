#pragma once
// Builds small AMOS source files from bytes, and temporary folders to put them in.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Amos {

// What the program prints when nothing follows its name.
inline const std::string UsageText = "Lystrel 1.0 - AMOS source to text converter\n"
                                     "Usage: Lystrel.exe <infile>\n"
                                     "Switches:\n"
                                     " /b ......... Break on error or unknown token\n"
                                     " /d ......... Don't save to file, only output to screen\n"
                                     " /l ......... Add line numbers to output\n"
                                     " /r ......... Reformat output to increase readability\n"
                                     " /s ......... Skip internal token table, only use file (implies /t)\n"
                                     " /t=<file> .. Load token table from an AMOS executable or other file\n"
                                     " /v ......... Output to screen and display various debug messages\n";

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
    return Bytes({int(U >> 24), int((U >> 16) & 0xFF), int((U >> 8) & 0xFF), int(U & 0xFF)});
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
inline std::string Float(std::initializer_list<int> FourBytes) { return Word(0x0046) + Bytes(FourBytes); }
inline std::string Extension(int Number, uint16_t Offset) { return Word(0x004E) + Bytes({Number, 0}) + Word(Offset); }
// A keyword with inline data (For, If, ...): the code and its zero-filled data.
inline std::string WithData(uint16_t Code, int DataBytes) { return Word(Code) + std::string(DataBytes, '\0'); }
inline std::string Procedure() { return Word(0x0376) + std::string(8, '\0'); }

// One line record: length byte in words, indentation byte, tokens, end code.
inline std::string Line(const std::string& Tokens, int Indentation = 1)
{
    const std::size_t Words = (2 + Tokens.size() + 2) / 2;
    return Bytes({int(Words), Indentation}) + Tokens + Word(0);
}

// A whole file: 16-byte header, source length (the real one unless given), source.
inline std::string File(const std::string& Source, const std::string& Header = "AMOS Basic V1.34",
                        int64_t SourceSize = -1)
{
    std::string Head = Header;
    Head.resize(16, '\0');
    const int32_t Size = SourceSize < 0 ? static_cast<int32_t>(Source.size()) : static_cast<int32_t>(SourceSize);
    return Head + Long(Size) + Source;
}

// A keyword name as AMOS's token table stores it: lower case, bit 7 on the last character.
inline std::string StoredName(const std::string& Name)
{
    std::string Result = Name;
    Result.back() = static_cast<char>(Result.back() | 0x80);
    return Result;
}

// Bytes holding a token table: "resume next" stored at the 1-based position
// ResumeAt, each further name at the position its code gives (codes are byte
// distances from it), everything else Filler. Size grows to fit the names.
inline std::string TokenTable(int64_t ResumeAt, const std::vector<std::pair<uint16_t, std::string>>& Names,
                              std::size_t Size = 0, char Filler = '\0')
{
    constexpr int64_t ResumeNextCode = 0xE0;
    std::string Result(Size, Filler);
    auto Put = [&Result, Filler](int64_t Position, const std::string& Stored) {
        const std::size_t At = static_cast<std::size_t>(Position - 1);
        if (Result.size() < At + Stored.size())
            Result.resize(At + Stored.size(), Filler);
        Result.replace(At, Stored.size(), Stored);
    };
    Put(ResumeAt, StoredName("resume next"));
    for (const auto& Entry : Names)
        Put(ResumeAt - ResumeNextCode + Entry.first, Entry.second);
    return Result;
}

inline void WriteBytes(const std::filesystem::path& Path, const std::string& Content)
{
    std::ofstream Stream(Path, std::ios::binary);
    Stream.write(Content.data(), static_cast<std::streamsize>(Content.size()));
}

inline std::string ReadBytes(const std::filesystem::path& Path)
{
    std::ifstream Stream(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// A fresh folder under the system's temporary directory, removed with everything in it.
class TTempDir {
public:
    TTempDir()
    {
        std::random_device Seed;
        std::mt19937_64 Random(Seed());
        do {
            Path = std::filesystem::temp_directory_path() / ("lystrel-test-" + std::to_string(Random()));
        } while (!std::filesystem::create_directory(Path));
    }
    ~TTempDir()
    {
        std::error_code Ignored;
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Ignored);
        std::filesystem::remove_all(Path, Ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    std::filesystem::path operator/(const std::string& Name) const { return Path / Name; }

    std::filesystem::path Path;
};

// Makes Path the working directory until destroyed, for names given without a folder.
class TCurrentDir {
public:
    explicit TCurrentDir(const std::filesystem::path& Path) : Previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(Path);
    }
    ~TCurrentDir()
    {
        std::error_code Ignored;
        std::filesystem::current_path(Previous, Ignored);
    }
    TCurrentDir(const TCurrentDir&) = delete;
    TCurrentDir& operator=(const TCurrentDir&) = delete;

private:
    std::filesystem::path Previous;
};

} // namespace Amos
