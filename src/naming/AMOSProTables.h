#pragma once
// AMOS Professional's token tables as the naming switch lists them, built
// into the program: data only, generated from AMOS Professional's system
// files by tools/MakeAMOSProTables.cpp.
#include <cstddef>
#include <cstdint>

struct TProToken {
    uint16_t Offset;
    const char* Text;
    const char* Parameters;
};

struct TProLibrary {
    int32_t Number; // the extension's slot, 0 for the core
    const char* File;
    const TProToken* Tokens;
    std::size_t Count;
};

extern const TProLibrary AMOSProLibraries[];
extern const std::size_t AMOSProLibraryCount;
