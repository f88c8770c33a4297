#pragma once
// Folders for the tests: temporary ones, what a folder holds, and whole files
// written into them and read back.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Amos {

inline void WriteBytes(const std::filesystem::path& Path, const std::string& Content)
{
    std::ofstream Stream(Path, std::ios::binary);
    Stream.write(Content.data(), static_cast<std::streamsize>(Content.size()));
}

inline std::string ReadBytes(const std::filesystem::path& Path)
{
    std::ifstream Stream(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// Every file anywhere under Root, relative to it, in byte order.
inline std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& Root)
{
    std::vector<std::filesystem::path> Files;
    for (const std::filesystem::directory_entry& Entry : std::filesystem::recursive_directory_iterator(Root))
        if (Entry.is_regular_file())
            Files.push_back(std::filesystem::relative(Entry.path(), Root));
    std::sort(Files.begin(), Files.end());
    return Files;
}

// A fresh folder under the system's temporary directory, removed with everything in it.
class TTempDir {
public:
    TTempDir()
    {
        std::random_device Seed;
        std::mt19937_64 Random(Seed());
        do {
            Path = std::filesystem::temp_directory_path() / ("lystrel-test-" + std::to_string(Random()));
        } while (!std::filesystem::create_directory(Path));
    }
    ~TTempDir()
    {
        std::error_code Ignored;
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Ignored);
        std::filesystem::remove_all(Path, Ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    std::filesystem::path operator/(const std::string& Name) const { return Path / Name; }

    // Every name directly in the folder (or its sub-folder Folder), so that a
    // stray listing or temporary file shows.
    std::set<std::string> Names(const std::string& Folder = ".") const
    {
        std::set<std::string> Result;
        for (const std::filesystem::directory_entry& Entry : std::filesystem::directory_iterator(Path / Folder))
            Result.insert(Entry.path().filename().string());
        return Result;
    }

    std::filesystem::path Path;
};

// Makes Path the working directory until destroyed, for names given without a folder.
class TCurrentDir {
public:
    explicit TCurrentDir(const std::filesystem::path& Path) : Previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(Path);
    }
    ~TCurrentDir()
    {
        std::error_code Ignored;
        std::filesystem::current_path(Previous, Ignored);
    }
    TCurrentDir(const TCurrentDir&) = delete;
    TCurrentDir& operator=(const TCurrentDir&) = delete;

private:
    std::filesystem::path Previous;
};

} // namespace Amos
