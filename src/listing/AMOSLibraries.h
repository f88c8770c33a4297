#pragma once
// The names AMOS stores for its tokens, as the converter takes them: a
// library's names (read from its file in the naming wing), a keyword's stored
// name as it is written, and a /t= token table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One token a library names: its code (the core's) or its offset in the
// extension's table, and the text it is listed by.
struct TLibraryToken {
    uint16_t Offset = 0;
    std::string Text;
    // What it takes, as the library stores it: its kind ("I" an
    // instruction, else the kind of a function's result), then each
    // parameter's kind, apart by "," or "t" (To).
    std::string Parameters;
};

// The tokens of one library. Number is the extension's slot, 0 for the
// core; File names the library as its config does.
struct TLibraryNames {
    int32_t Number = 0;
    std::string File;
    std::vector<TLibraryToken> Tokens;
};

// A keyword's stored name (lower case) as the editor writes it: a capital at
// its start and after each blank, "!" dropped. ASCII letters alone change.
std::string WrittenName(std::string_view StoredName);

// Whether a token's parameters, as its library stores them, are an
// instruction's: the editor's text keeps a blank behind every one.
bool IsInstruction(std::string_view Parameters);

// A token table (/t=): a file holding the core's stored names, as AMOS's
// interpreter or its core library does, where the codes are byte distances
// from one name known to stand at a known code.
class TTableNames {
public:
    // Takes Bytes as the table; false, and no table, when they hold none.
    bool Use(std::string Bytes);
    bool Loaded() const { return IsLoaded; }
    // Where the codes count from in the table's bytes.
    uint32_t Offset() const { return TableOffset; }
    // The written name the table gives for a core code; empty when none.
    std::string Name(int32_t ID) const;

private:
    std::string Bytes;
    uint32_t TableOffset = 0;
    bool IsLoaded = false;
};

// The longest name a token may be listed by: far beyond AMOS's own, whose
// keywords stay under 100 characters, and short enough for a line of 254
// such tokens to stay small.
constexpr std::size_t LongestTokenName = 255;
