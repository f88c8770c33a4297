#pragma once
// Where the decoded lines go: the listing file, nowhere, or a list in memory,
// and any of them shown on the screen as well. Detokenize gives each sink
// every line as it is decoded, and the listing's bytes (the lines, each
// followed by CR LF) in blocks. A listing in UTF-8 (Utf8) is made from them
// as they are written, so that the decoder never sees it.
#include "AmigaText.h"
#include "ReplacingFile.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// One line of the screen listing on Screen, followed by "\n".
inline void ShowLine(std::ostream& Screen, std::string_view Text, bool Utf8)
{
    if (Utf8)
        ShowUtf8(Screen, Text);
    else
        Screen << Text;
    Screen << '\n';
}

// ShowLine for a line tool: the carriage return that /r puts before a
// procedure header or label, behind the line number and the indentation,
// goes out as a line break of its own, the number and indentation after it.
void ShowLineBrokenAtSeparator(std::ostream& Screen, std::string_view Text, bool Utf8);

// Listing, with each line shown on Screen as well; with SeparatorBreaks, as
// ShowLineBrokenAtSeparator shows it.
template <class TSink>
class TShownListing {
public:
    TShownListing(TSink& Listing, std::ostream& Screen, bool Utf8, bool SeparatorBreaks = false)
        : Listing(Listing), Screen(Screen), Utf8(Utf8), SeparatorBreaks(SeparatorBreaks)
    {
    }
    void Add(std::string_view Text)
    {
        Listing.Add(Text);
        if (SeparatorBreaks)
            ShowLineBrokenAtSeparator(Screen, Text, Utf8);
        else
            ShowLine(Screen, Text, Utf8);
    }
    void AddBytes(std::string_view Bytes) { Listing.AddBytes(Bytes); }

private:
    TSink& Listing;
    std::ostream& Screen;
    bool Utf8;
    bool SeparatorBreaks;
};

// Decodes into Listing with Decode (a call taking any sink), and with Shown
// each line on Screen as well: a sink of its own, so that a listing not
// shown pays nothing for it per line.
template <class TSink, class TDecode>
void DecodeShown(TSink& Listing, bool Shown, std::ostream& Screen, bool Utf8, TDecode Decode)
{
    if (!Shown) {
        Decode(Listing);
        return;
    }
    TShownListing<TSink> Showing(Listing, Screen, Utf8);
    Decode(Showing);
}

// A listing that goes to its file block by block, never held whole.
class TListingFile {
public:
    // A listing is about as long as its source: SourceSize is reserved for it.
    TListingFile(const std::string& Name, std::size_t SourceSize, bool Utf8) : File(Name), Utf8(Utf8) { File.Reserve(SourceSize); }
    void Add(std::string_view) {}
    void AddBytes(std::string_view Bytes)
    {
        if (Utf8)
            AddUtf8(Bytes);
        else
            File.Write(Bytes.data(), Bytes.size());
    }
    void Commit() { File.Commit(); }

private:
    void AddUtf8(std::string_view Bytes);

    TReplacingFile File;
    bool Utf8;
};

// The listing of a run that only shows it on the screen.
class TNoListing {
public:
    void Add(std::string_view) {}
    void AddBytes(std::string_view) {}
};

// The listing's bytes kept in memory, as its file would hold them in the
// Amiga's own bytes.
class TListingText {
public:
    void Add(std::string_view) {}
    void AddBytes(std::string_view Bytes) { Text += Bytes; }

    std::string Text;
};

// The lines kept in memory, in order.
class TLineList {
public:
    void Add(std::string_view Text) { Lines.emplace_back(Text); }
    void AddBytes(std::string_view) {}

    std::vector<std::string> Lines;
};
