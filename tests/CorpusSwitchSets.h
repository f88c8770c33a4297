#pragma once
// What the corpus tests convert every program under: the switch sets, and the
// token-table file that /t= names in them.
#include "AmosFixture.h"
#include "KeywordTables.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace Amos {

// Stands for the token-table file in a switch; each run gets its own spelling of the path.
inline const std::string TablePlaceholder = "<table>";

inline const std::vector<std::vector<std::string>> SwitchSets = {
    {},
    {"/r"},
    {"/l"},
    {"/b"},
    {"/r", "/l"},
    {"/s"},
    {"/t=" + TablePlaceholder},
    {"/t=" + TablePlaceholder, "/r", "/l"},
};

// Every built-in keyword stored as AMOS stores it, so that the listings take
// all their keyword names from the file; a name that would run into the one
// before it is left out, and its code then reads what the earlier name left.
inline std::string KeywordTokenTable()
{
    std::vector<TTokenDefinition> Keywords(BuiltInKeywords, BuiltInKeywords + BuiltInKeywordCount);
    std::sort(Keywords.begin(), Keywords.end(),
              [](const TTokenDefinition& A, const TTokenDefinition& B) { return A.ID < B.ID; });
    std::vector<std::pair<uint16_t, std::string>> Names;
    int32_t FreeFrom = 0;
    for (const TTokenDefinition& Keyword : Keywords) {
        std::string Name = Keyword.Text;
        Name.erase(0, Name.find_first_not_of(' '));
        Name.erase(Name.find_last_not_of(' ') + 1);
        if (Name.empty() || Keyword.ID < FreeFrom)
            continue;
        std::transform(Name.begin(), Name.end(), Name.begin(), [](unsigned char C) { return std::tolower(C); });
        Names.emplace_back(static_cast<uint16_t>(Keyword.ID), StoredName(Name));
        FreeFrom = Keyword.ID + static_cast<int32_t>(Name.size());
    }
    return TokenTable(0x1001, Names);
}

// The switch set with the placeholder replaced by Table.
inline std::vector<std::string> WithTable(const std::vector<std::string>& Switches, const std::string& Table)
{
    std::vector<std::string> Result;
    for (const std::string& Switch : Switches)
        Result.push_back(Switch == "/t=" + TablePlaceholder ? "/t=" + Table : Switch);
    return Result;
}

// The switch set as one line of text, "(none)" for the empty set.
inline std::string SwitchText(const std::vector<std::string>& Switches)
{
    std::string Text;
    for (const std::string& Switch : Switches)
        Text += (Text.empty() ? "" : " ") + Switch;
    return Text.empty() ? "(none)" : Text;
}

// Every file under Root, relative to it, in byte order.
inline std::vector<std::filesystem::path> ProgramsUnder(const std::filesystem::path& Root)
{
    std::vector<std::filesystem::path> Programs;
    for (const std::filesystem::directory_entry& Entry : std::filesystem::recursive_directory_iterator(Root))
        if (Entry.is_regular_file())
            Programs.push_back(std::filesystem::relative(Entry.path(), Root));
    std::sort(Programs.begin(), Programs.end());
    return Programs;
}

} // namespace Amos
