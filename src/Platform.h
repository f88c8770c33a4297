#pragma once
// The few operating-system services the converter needs. One implementation
// per platform is chosen by the build; nothing else depends on the system.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// An error that ends the run: caught once, in main, and reported on standard error.
class TRunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Process-wide set-up that must precede any file work (signals, console modes).
void InitPlatform();

// The whole command line as one string, program name first, the user's quotes kept.
std::string ProcessCommandLine(int ArgC, char** ArgV);

// True for a character that ends the directory part of a name on this platform.
bool IsDirectorySeparator(char C);

// True when Name is a regular file (or a link to one); directories and devices do not count.
bool FileExists(const std::string& Name);

// True when both names exist and are the same file on disk.
bool SameFile(const std::string& NameA, const std::string& NameB);

// A hint that the buffer about to be filled is best backed by huge pages, which
// take far fewer page faults; it changes nothing else, and nothing where the
// system offers none.
void AdviseHugePages(void* Start, std::size_t Size);

// Up to MaxLen bytes from the start of the file (all of it when MaxLen < 0).
// Gives an empty string for anything that is not a readable regular file.
std::string ReadFileBytes(const std::string& Name, int64_t MaxLen);

// Replaces the file with the Parts written one after the other, or leaves it
// untouched and throws TRunError: the bytes go to a temporary file in the same
// folder, which is renamed over Name only once it is complete.
void WriteFileReplacing(const std::string& Name, const std::vector<std::string>& Parts);

struct TDirectoryEntry {
    std::string Name;
    bool IsDirectory = false;
    bool IsSystem = false;
    bool IsHidden = false;
    bool IsReadOnly = false;
};

// Entries of the directory DirectoryPart (empty: the current one) whose names
// match Pattern ("*" and "?" wildcards). Empty when the directory cannot be read.
std::vector<TDirectoryEntry> SearchDirectory(const std::string& DirectoryPart, const std::string& Pattern);

// The pattern that matches every entry of a directory.
extern const char* const AllEntriesPattern;
