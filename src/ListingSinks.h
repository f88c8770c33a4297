#pragma once
// Where the decoded lines go: the listing file, nowhere, or a list in memory.
// Detokenize gives each sink every line as it is decoded, and the listing's
// bytes (the lines, each followed by CR LF) in blocks.
#include "ReplacingFile.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A listing that goes to its file block by block, never held whole.
class TListingFile {
public:
    // A listing is about as long as its source: SourceSize is reserved for it.
    TListingFile(const std::string& Name, std::size_t SourceSize) : File(Name) { File.Reserve(SourceSize); }
    void Add(std::string_view) {}
    void AddBytes(std::string_view Bytes) { File.Write(Bytes.data(), Bytes.size()); }
    void Commit() { File.Commit(); }

private:
    TReplacingFile File;
};

// The listing of a run that only shows it on the screen.
class TNoListing {
public:
    void Add(std::string_view) {}
    void AddBytes(std::string_view) {}
};

// The lines kept in memory, in order.
class TLineList {
public:
    void Add(std::string_view Text) { Lines.emplace_back(Text); }
    void AddBytes(std::string_view) {}

    std::vector<std::string> Lines;
};
