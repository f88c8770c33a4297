#pragma once
// AMOS Professional's system files, read for the names of every token: the
// token table of a library (the core's or an extension's) and the list of
// libraries in the interpreter's config. Both are outside input: a damaged
// file gives what can be read of it, or nothing, never a read outside it.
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
    // An instruction, with parameters or without: the editor's text keeps a
    // blank behind every one.
    bool Instruction = false;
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

// The text a token is listed by: its written name and a blank behind an
// instruction that takes parameters. Empty for a name no program can hold.
std::string ListedText(std::string_view StoredName, std::string_view Parameters);
// Whether a stored name's parameters are an instruction's.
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

// The tokens of the library file Bytes (an Amiga hunk file): every entry of
// its token table, a further form of a keyword (a stored name left empty)
// listed as the entry before it. Empty when the file holds no table. An
// entry whose name is longer than LongestTokenName is left out, its offset
// added to TooLong when given.
std::vector<TLibraryToken> ReadLibraryTokens(std::string_view Bytes, std::vector<uint16_t>* TooLong = nullptr);

// What an interpreter config says of its libraries.
struct TConfigLibraries {
    // The folder AMOS keeps its system files in, as the config names it.
    std::string SystemFolder;
    // Index 0 the core library, index N extension N; empty for a free slot.
    std::vector<std::string> Libraries;
    // The config ends inside its list of libraries: the slots it lacks are empty.
    bool CutShort = false;
};

// The libraries the interpreter config Bytes names; no libraries when
// Bytes is not a config.
TConfigLibraries ReadConfigLibraries(std::string_view Bytes);
