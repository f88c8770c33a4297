/*
 * Checks FindFiles against real files in a temporary folder: which entries a mask matches, in what
 * order the names come back, and how they keep the directory part of the mask. The fixture fills
 * its folder anew before each of its tests, so a test may add files for itself. Those tests are
 * skipped on Windows, while the last one builds its own folders and has no such skip.
 */
#include "FileUtils.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Names = std::vector<std::string>;

// A folder of files named to be matched, plus entries that are no files.
class FindFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        GTEST_SKIP() << "the POSIX search (byte-exact, sorted, symbolic links, FIFOs); WindowsTest covers the Windows one";
#else
        for (const char* Name : {"b.amos", "a.amos", "ab.amos", "abc.amos", "A1.amos", "[ab].amos", ".hidden.amos", "a.b.c", "notes.txt"})
            Amos::WriteBytes(Dir / Name, "x");
        std::filesystem::create_directory(Dir / "x.amos");
        std::filesystem::create_directory(Dir / "sub");
        std::filesystem::create_symlink(Dir / "sub", Dir / "dirlink.amos");
        std::filesystem::create_symlink(Dir / "a.amos", Dir / "link.amos");
        // Nothing creates "nowhere": a symbolic link can be made without its target.
        std::filesystem::create_symlink(Dir / "nowhere", Dir / "dangling.amos");
        ASSERT_EQ(::mkfifo((Dir / "fifo.amos").c_str(), 0600), 0);
        std::filesystem::permissions(Dir / "b.amos", std::filesystem::perms::owner_read);
#endif
    }

    Amos::TTempDir Dir;
    // Built from Dir, so it must stay declared after it: members are initialised in order of
    // declaration.
    std::string Prefix = Dir.Path.string() + "/";
};

// The order is by byte value, not alphabetical: '.' (2E), 'A' (41), '[' (5B), 'a' (61). So
// "a.amos" also comes before "ab.amos".
TEST_F(FindFilesTest, ListsMatchingFilesSortedWithTheMasksDirectory)
{
    // Directories (also through a link), the FIFO and the dangling link are
    // left out; the hidden, the read-only and the linked file are listed.
    EXPECT_EQ(FindFiles(Prefix + "*.amos", false),
              (Names{Prefix + ".hidden.amos", Prefix + "A1.amos", Prefix + "[ab].amos", Prefix + "a.amos",
                     Prefix + "ab.amos", Prefix + "abc.amos", Prefix + "b.amos", Prefix + "link.amos"}));
}

// Without regard to case, as on Windows and on the Amiga that named the files.
TEST_F(FindFilesTest, WildcardsMatchWithoutRegardToCase)
{
    struct TCase {
        const char* Pattern;
        Names Matches;
    };
    // Matches must stand in byte order, as the lists are compared element by element. Brackets are
    // plain characters: as a set, "[ab].amos" would give a.amos and b.amos. A star may match
    // nothing, as the last one of "a*c*" does in "a.b.c". "x.amos" fits by name but is a
    // directory.
    const TCase Cases[] = {
        {"?.amos", {"a.amos", "b.amos"}},
        {"a?.amos", {"A1.amos", "ab.amos"}},
        {"a*.amos", {"A1.amos", "a.amos", "ab.amos", "abc.amos"}},
        {"A*", {"A1.amos", "a.amos", "a.b.c", "ab.amos", "abc.amos"}},
        {"*.AMOS", {".hidden.amos", "A1.amos", "[ab].amos", "a.amos", "ab.amos", "abc.amos", "b.amos", "link.amos"}},
        {"[ab].amos", {"[ab].amos"}},
        {"*.b.*", {"a.b.c"}},
        {"a*c*", {"a.b.c", "abc.amos"}},
        {"*s.txt", {"notes.txt"}},
        {"x.amos", {}},
        {"*.none", {}},
    };
    for (const TCase& Case : Cases) {
        Names Expected;
        for (const std::string& Name : Case.Matches)
            Expected.push_back(Prefix + Name);
        EXPECT_EQ(FindFiles(Prefix + Case.Pattern, false), Expected) << Case.Pattern;
    }
}

TEST_F(FindFilesTest, BareMaskSearchesTheWorkingDirectory)
{
    Amos::TCurrentDir Here(Dir.Path);
    // Without a directory part in the mask, the names come back bare.
    EXPECT_EQ(FindFiles("?.amos", false), (Names{"a.amos", "b.amos"}));
    // On this platform the colon is an ordinary character of a name.
    Amos::WriteBytes(Dir / "C:ab.amos", "x");
    EXPECT_EQ(FindFiles("C:a?.amos", false), (Names{"C:ab.amos"}));
}

TEST_F(FindFilesTest, BackslashEndsTheDirectoryPartAndIsKept)
{
    Amos::TCurrentDir Here(Dir.Path.parent_path());
    const std::string Folder = Dir.Path.filename().string();
    // The folder is named relative to its parent, and the backslash comes back as given, not
    // turned into a slash.
    EXPECT_EQ(FindFiles(Folder + "\\a?.amos", false), (Names{Folder + "\\A1.amos", Folder + "\\ab.amos"}));
}

TEST_F(FindFilesTest, MissingDirectoryGivesNothing)
{
    EXPECT_EQ(FindFiles(Prefix + "nothere/*.amos", false), Names{});
    // A regular file in the directory's place also gives an empty list.
    EXPECT_EQ(FindFiles(Prefix + "a.amos/*", false), Names{});
}

TEST(FindFiles, SubdirectoriesOneLevelDeepAfterTheOwnDirectory)
{
    Amos::TTempDir Dir;
    // "alpha" must come before "alpha/deeper", as create_directory makes only one level.
    for (const char* Sub : {"zeta", "alpha", ".git", "alpha/deeper"})
        std::filesystem::create_directory(Dir / Sub);
    // Each file holds its own name, so that loading it below gives something not empty.
    for (const char* Name : {"top.amos", "zeta/z.amos", "alpha/a2.amos", "alpha/a1.amos", "alpha/skip.txt", ".git/g.amos",
                             "alpha/deeper/d.amos"})
        Amos::WriteBytes(Dir / Name, Name);
    const std::string Prefix = Dir.Path.string() + "/";

    const Names Found = FindFiles(Prefix + "*.amos", true);
    // Not one overall sort: "top.amos" comes first, then the subdirectories by name, joined with a
    // backslash. The files in .git and alpha/deeper stay out.
    EXPECT_EQ(Found, (Names{Prefix + "top.amos", Prefix + "alpha\\a1.amos", Prefix + "alpha\\a2.amos", Prefix + "zeta\\z.amos"}));
    // Each name opens as it stands.
    for (const std::string& Name : Found)
        EXPECT_FALSE(LoadFileToString(Name, -1).empty()) << Name;
    EXPECT_EQ(FindFiles(Prefix + "*.amos", false), Names{Prefix + "top.amos"});
}

} // namespace
