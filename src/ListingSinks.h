#pragma once
// Where the decoded lines go: the listing file, nowhere, or a list in memory.
// Detokenize gives each sink every line as it is decoded, and the listing's
// bytes (the lines, each followed by CR LF) in blocks. A listing in UTF-8
// (Utf8) is made from those bytes as they are written, so that the decoder
// never sees it.
#include "ReplacingFile.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Hands Write the Bytes in UTF-8, run by run: a byte below 0x80 stays as it
// is, and each one from 0x80 up becomes the two bytes of the ISO-8859-1
// character it stands for, as the Amiga shows it.
template <class TWrite>
void WriteUtf8(std::string_view Bytes, TWrite&& Write)
{
    std::size_t Run = 0;
    for (std::size_t At = 0; At < Bytes.size(); ++At) {
        const unsigned char Byte = static_cast<unsigned char>(Bytes[At]);
        if (Byte < 0x80)
            continue;
        Write(Bytes.data() + Run, At - Run);
        const char Pair[2] = {static_cast<char>(0xC0 | Byte >> 6), static_cast<char>(0x80 | (Byte & 0x3F))};
        Write(Pair, 2);
        Run = At + 1;
    }
    Write(Bytes.data() + Run, Bytes.size() - Run);
}

// One line of the screen listing on Screen, followed by "\n".
inline void ShowLine(std::ostream& Screen, std::string_view Text, bool Utf8)
{
    if (Utf8)
        WriteUtf8(Text, [&Screen](const char* Bytes, std::size_t Size) { Screen.write(Bytes, static_cast<std::streamsize>(Size)); });
    else
        Screen << Text;
    Screen << '\n';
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
            WriteUtf8(Bytes, [this](const char* Run, std::size_t Size) { File.Write(Run, Size); });
        else
            File.Write(Bytes.data(), Bytes.size());
    }
    void Commit() { File.Commit(); }

private:
    TReplacingFile File;
    bool Utf8;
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
