#pragma once
// AMOS Professional's system files, read for the names of every token: the
// token table of a library (the core's or an extension's) and the list of
// libraries in the interpreter's config. Both are outside input: a damaged
// file gives what can be read of it, or nothing, never a read outside it.
#include "AMOSLibraries.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text a token is listed by: its written name and a blank behind an
// instruction that takes parameters. Empty for a name no program can hold.
std::string ListedText(std::string_view StoredName, std::string_view Parameters);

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
