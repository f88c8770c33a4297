#pragma once
// Where the naming switch takes its names from: the copy of AMOS
// Professional's tables built into the program, or an AMOS installation.
#include "AMOSLibraries.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// The largest config or library read: far beyond any real one (under 100 KB).
constexpr int64_t LargestSystemFile = 16 << 20;

// AMOS Professional's own tables, as built in.
std::vector<TLibraryNames> BuiltInProNames();

// The tables of the installation at Path: its interpreter config, or the
// folder that holds it, and the libraries the config names, looked up in the
// config's system folder or beside the config. Only files whose real path
// lies inside the installation are read. A library that cannot be found or
// read is reported on Out, and its tokens are left out; an installation
// without a config that can be used ends the run (TRunError).
std::vector<TLibraryNames> InstallationNames(const std::string& Path, std::ostream& Out);
