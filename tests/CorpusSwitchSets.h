#pragma once
// What the corpus tests convert every program under: the switch sets, and the
// token-table file that /t= names in them.
#include "AmosBytes.h"
#include "KeywordTables.h"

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
    {"/p"},
    {"/p", "/r"},
    {"/p", "/l"},
    {"/p", "/b"},
    {"/p", "/r", "/l"},
    {"/p", "/s"},
    {"/p", "/t=" + TablePlaceholder},
    {"/p", "/t=" + TablePlaceholder, "/r", "/l"},
};

// Every built-in keyword stored as AMOS stores it, so that the listings take
// all their keyword names from the file.
inline std::string KeywordTokenTable() { return KeywordTokenTable(BuiltInKeywords.Entries, BuiltInKeywords.Count); }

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

} // namespace Amos
