#pragma once
// The program's driver: from the command line to the listings.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// True when an entry equals the switch letter, whatever its case.
bool SwitchPresent(const std::vector<std::string>& Arguments, char Letter);
// The file named by the first entry that starts with "t" and holds "=", if any.
std::optional<std::string> TokenTableSwitch(const std::vector<std::string>& Arguments);
// The naming switch: absent, "" for a plain "p", or the installation named after "p=".
std::optional<std::string> NamingSwitch(const std::vector<std::string>& Arguments);
// The input name with its extension replaced by ".txt" (appended when it has none).
std::string ListingName(const std::string& InputName);
// Runs the whole program on one command line; messages go to Out. Returns the exit status.
int RunLystrel(const std::string& CommandLine, std::ostream& Out);
// RunLystrel with a stream for the messages of a run that writes its listing
// to Out (/o): with /o the listing goes to Out and the messages to Err, and
// the status is 1 when a named input could not be read; without it Err stays unused.
int RunLystrel(const std::string& CommandLine, std::ostream& Out, std::ostream& Err);
// RunLystrel as a program entry runs it: an error that ends the run, or Out
// refusing what it is given, is reported on Err with exit status 1.
int RunAndReport(const std::string& CommandLine, std::ostream& Out, std::ostream& Err);
