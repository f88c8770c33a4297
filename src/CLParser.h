#pragma once
// Splits the whole command line into switch entries and, last, the input name.
#include <string>
#include <vector>

// False when nothing follows the program's name (Arguments then stays as it was).
// Otherwise Arguments holds one entry per switch, without its "/" or "-", and
// the input name as its last entry, empty when the line names none.
bool ParseCommandLine(const std::string& CommandLine, std::vector<std::string>& Arguments);
