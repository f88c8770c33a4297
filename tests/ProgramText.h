#pragma once
// What the program prints and writes, for the tests' expectations.
#include <string>
#include <vector>

namespace Amos {

using TLines = std::vector<std::string>;

// What the program prints when nothing follows its name.
inline const std::string UsageText = "Lystrel 1.2 - AMOS source to text converter\n"
                                     "Usage: Lystrel.exe <infile>\n"
                                     "Switches:\n"
                                     " /b ......... Break on error or unknown token\n"
                                     " /d ......... Don't save to file, only output to screen\n"
                                     " /l ......... Add line numbers to output\n"
                                     " /r ......... Reformat output to increase readability\n"
                                     " /s ......... Skip internal token table, only use file (implies /t)\n"
                                     " /t=<file> .. Load token table from an AMOS executable or other file\n"
                                     " /v ......... Output to screen and display various debug messages\n";

// The listing file's bytes: every line followed by CR LF.
inline std::string Listing(const TLines& Lines)
{
    std::string Bytes;
    for (const std::string& Line : Lines)
        Bytes += Line + "\r\n";
    return Bytes;
}

// The screen form of a listing: the same lines, each ending in "\n".
inline std::string Screen(const TLines& Lines)
{
    std::string Text;
    for (const std::string& Line : Lines)
        Text += Line + "\n";
    return Text;
}

// What the source reader shows under /v for a file made by Amos::File with a
// tested header, up to the screen listing.
inline std::string VerboseHeader(const std::string& Name, const std::string& File)
{
    return "Input:  \"" + Name + "\" (" + std::to_string(File.size()) + " bytes)\n" + "Header: \"" + File.substr(0, 16)
        + "\"\n" + "The file has been tested.\n" + "Data Length: " + std::to_string(File.size() - 20) + " bytes\n\n";
}

} // namespace Amos
