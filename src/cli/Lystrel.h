#pragma once
// The program's driver: from the command line to the listings.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class TAMOSHandler;

// Decodes Handler's source into the listing file Filename, written as it is
// decoded (with no name, into no file), and with Verbose each line shown on
// Screen as well. With Utf8 the listing's bytes from 0x80 up are written as
// UTF-8, in the file and on the screen.
void SaveFile(TAMOSHandler& Handler, const std::string& Filename, bool Utf8, std::ostream& Screen);
// Decodes Handler's source onto Screen alone, each line followed by "\n" as
// on the screen: no file, and no listing among the messages. The separator
// that Reformat puts before a procedure header or label is a line break of
// its own, as line tools read lines.
void ShowFile(TAMOSHandler& Handler, std::ostream& Screen, bool Utf8);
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
