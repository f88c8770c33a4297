// The naming switch's built-in names, apart from the rest of NamingSources so
// that what links the converter without the generated tables has no need of them.
#include "AMOSProTables.h"
#include "NamingSources.h"

std::vector<TLibraryNames> BuiltInProNames()
{
    std::vector<TLibraryNames> Libraries;
    for (std::size_t Index = 0; Index < AMOSProLibraryCount; ++Index) {
        const TProLibrary& Library = AMOSProLibraries[Index];
        TLibraryNames& Names = Libraries.emplace_back();
        Names.Number = Library.Number;
        Names.File = Library.File;
        for (std::size_t Token = 0; Token < Library.Count; ++Token)
            Names.Tokens.push_back({Library.Tokens[Token].Offset, Library.Tokens[Token].Text, Library.Tokens[Token].Parameters});
    }
    return Libraries;
}
