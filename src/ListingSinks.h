#pragma once
// Where the decoded lines go: the listing file, nowhere, or a list in memory.
// Detokenize gives the listing's bytes (the lines, each followed by CR LF)
// in blocks, and each line as it is decoded to a sink that takes the lines
// themselves (TakesLines).
#include "ReplacingFile.h"

#include <string>
#include <string_view>
#include <vector>

// A listing that goes to its file block by block, never held whole.
class TListingFile {
public:
    static constexpr bool TakesLines = false;
    explicit TListingFile(const std::string& Name) : File(Name) {}
    void Add(std::string_view) {}
    void AddBytes(std::string_view Bytes) { File.Write(Bytes.data(), Bytes.size()); }
    void Commit() { File.Commit(); }

private:
    TReplacingFile File;
};

// The listing of a run that only shows it on the screen.
class TNoListing {
public:
    static constexpr bool TakesLines = false;
    void Add(std::string_view) {}
    void AddBytes(std::string_view) {}
};

// The lines kept in memory, in order.
class TLineList {
public:
    static constexpr bool TakesLines = true;
    void Add(std::string_view Text) { Lines.emplace_back(Text); }
    void AddBytes(std::string_view) {}

    std::vector<std::string> Lines;
};
