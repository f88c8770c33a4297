#pragma once
// The real programs the benchmark's inputs are made of: every file under a
// folder, in sorted path order, and whether it is a tokenised source.
#include "SourceRecords.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace CorpusFiles {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& Path)
{
    std::ifstream File(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}

// The bytes of every regular file under Directory, in sorted path order.
inline std::vector<std::string> SortedFiles(const fs::path& Directory)
{
    std::vector<fs::path> Paths;
    for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Directory))
        if (Entry.is_regular_file())
            Paths.push_back(Entry.path());
    std::sort(Paths.begin(), Paths.end());
    std::vector<std::string> Files;
    for (const fs::path& Path : Paths)
        Files.push_back(ReadAll(Path));
    return Files;
}

constexpr std::size_t MinimumHeaderText = 12;

// The header text runs to the first zero byte; a source's begins with "AMOS" and is 12 bytes or more.
inline bool IsSource(const std::string& Bytes)
{
    if (Bytes.size() < SourceRecords::HeaderBytes || Bytes.compare(0, ProgramMagic.size(), ProgramMagic) != 0)
        return false;
    const std::size_t Zero = Bytes.find('\0');
    return std::min(Zero, SourceRecords::HeaderTextBytes) >= MinimumHeaderText;
}

} // namespace CorpusFiles
