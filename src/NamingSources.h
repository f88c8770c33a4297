#pragma once
// Where the naming switch takes its names from: the copy of AMOS
// Professional's tables built into the program, or an AMOS installation.
#include "AMOSLibraries.h"

#include <ostream>
#include <string>
#include <vector>

// AMOS Professional's own tables, as built in.
std::vector<TLibraryNames> BuiltInProNames();

// The tables of the installation at Path: its interpreter config, or the
// folder that holds it, and the libraries the config names, looked up in the
// config's system folder or beside the config. What cannot be found or
// read is reported on Out, and its tokens are left out.
std::vector<TLibraryNames> InstallationNames(const std::string& Path, std::ostream& Out);
