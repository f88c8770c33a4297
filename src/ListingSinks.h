#pragma once
// Where the decoded lines go: the listing file, nowhere, or a list in memory.
#include "ReplacingFile.h"

#include <string>
#include <string_view>
#include <vector>

// Where Detokenize puts each decoded line, in order.
class TLineSink {
public:
    virtual void Add(std::string_view Text) = 0;

protected:
    ~TLineSink() = default;
};

// A listing that goes to its file line by line, never held whole: every line
// followed by CR LF.
class TListingFile final : public TLineSink {
public:
    explicit TListingFile(const std::string& Name) : File(Name) {}
    void Add(std::string_view Text) override
    {
        File.Write(Text.data(), Text.size());
        File.Write("\r\n", 2);
    }
    void Commit() { File.Commit(); }

private:
    TReplacingFile File;
};

// The listing of a run that only shows it on the screen.
class TNoListing final : public TLineSink {
public:
    void Add(std::string_view) override {}
};

// The lines kept in memory, in order.
class TLineList final : public TLineSink {
public:
    void Add(std::string_view Text) override { Lines.emplace_back(Text); }

    std::vector<std::string> Lines;
};
