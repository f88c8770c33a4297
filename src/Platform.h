#pragma once
// The few operating-system services the converter needs. One implementation
// per platform is chosen by the build; nothing else depends on the system.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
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

// Read-only bytes in memory and what keeps them there: a buffer of their own,
// or a mapping of the file they came from.
struct TFileBytes {
    std::shared_ptr<const void> Owner;
    std::string_view Bytes;
};

// Bytes that own their buffer.
inline TFileBytes HoldBytes(std::string Bytes)
{
    auto Buffer = std::make_shared<const std::string>(std::move(Bytes));
    return TFileBytes{Buffer, *Buffer};
}

// Up to MaxLen bytes from the start of the file (all of it when MaxLen < 0).
// Nothing for anything that is not a readable regular file. Should a mapped
// file shrink while it is held, the bytes it lost read as zero.
TFileBytes ReadFileBytes(const std::string& Name, int64_t MaxLen);

// A file being replaced. Its bytes go, buffered, to a temporary file in the
// same folder, which Commit renames over Name once it is complete; a file
// never committed is removed, and Name is left untouched. A failure is kept
// until Commit, which throws it as TRunError: the run goes on exactly as far
// as it would have gone without it.
class TReplacingFile {
public:
    explicit TReplacingFile(const std::string& Name);
    ~TReplacingFile() { Discard(); }
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    void Write(const char* Bytes, std::size_t Size)
    {
        if (Size > BufferSize - Buffered)
            Flush();
        if (Size > BufferSize - Buffered) {
            WriteThrough(Bytes, Size);
            return;
        }
        std::memcpy(&Buffer[Buffered], Bytes, Size);
        Buffered += Size;
    }
    void Commit()
    {
        Flush();
        if (Failure.empty())
            CloseAndRename();
        if (!Failure.empty()) {
            Discard();
            throw TRunError(Failure);
        }
    }

private:
    static constexpr std::size_t BufferSize = 1 << 20;

    void Flush()
    {
        WriteThrough(Buffer.get(), Buffered);
        Buffered = 0;
    }
    void WriteThrough(const char* Bytes, std::size_t Size);
    // Closes the temporary file and puts it in Name's place; on failure it is removed.
    void CloseAndRename();
    // Keeps the first failure; the reason is the system's text for Error.
    void Fail(unsigned long Error);
    void Discard();

    std::string Name;
    std::string Temporary;
    std::intptr_t Handle;
    std::string Failure;
    std::unique_ptr<char[]> Buffer;
    std::size_t Buffered = 0;
};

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
