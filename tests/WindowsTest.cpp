// What only Windows does: the raw command line with its quotes, "\" and drive
// prefixes in names, file attributes in wildcard searches, share modes, the
// system's own reasons for a listing that cannot be written, and a listing
// replaced as a direct write would replace it (attributes, links, Ctrl-Break).
#ifdef _WIN32

#include "AmosBytes.h"
#include "TempFolder.h"
#include "FileUtils.h"
#include "Platform.h"
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

const std::string GameFile = File(Line(Word(0x0476) + Decimal(1)));
const std::string PlainListing = "Print 1\r\n";
const std::string NumberedListing = "00001  Print 1\r\n";

class Windows : public ::testing::Test {
protected:
    void Write(const std::string& Name, const std::string& Bytes = GameFile)
    {
        fs::create_directories((Dir / Name).parent_path());
        WriteBytes(Dir / Name, Bytes);
    }
    std::string Read(const std::string& Name) { return ReadBytes(Dir / Name); }
    void SetAttributes(const std::string& Name, DWORD Attributes)
    {
        ASSERT_TRUE(::SetFileAttributesA((Dir / Name).string().c_str(), Attributes)) << Name;
        ASSERT_EQ(::GetFileAttributesA((Dir / Name).string().c_str()) & Attributes, Attributes) << Name;
    }

    // The names a wildcard run announced, in any order: the search's own order is not fixed.
    static std::set<std::string> Processed(const TRunResult& Result)
    {
        std::set<std::string> Names;
        const std::string Mark = "Processing: ";
        std::size_t At = 0;
        while ((At = Result.Stdout.find(Mark, At)) != std::string::npos) {
            At += Mark.size();
            std::size_t End = Result.Stdout.find_first_of("\r\n", At);
            Names.insert(Result.Stdout.substr(At, End - At));
        }
        return Names;
    }

    TTempDir Dir;
};

// The line the process gets is the line the parser splits: quotes decide what a
// word is, and a quoted "/" is no switch mark, which no argv-rebuilt line could show.
TEST_F(Windows, CommandLineReachesTheParserWithItsQuotes)
{
    struct TCase {
        const char* CommandLine;
        const char* Listing;
    } Cases[] = {
        {R"("C:\Program Files\Lystrel\Lystrel.exe" "my game.amos")", PlainListing.c_str()},
        {R"(Lystrel.exe   /l   "my game.amos"  )", NumberedListing.c_str()},
        {R"(Lystrel.exe "/l" "my game.amos")", PlainListing.c_str()},
        {R"(Lystrel.exe -L my" "game.amos)", NumberedListing.c_str()},
        {R"(Lystrel.exe /l "my game.amos)", NumberedListing.c_str()},
        {R"(Lystrel.exe /t="my table.lib" "my game.amos")", "Show 1\r\n"},
        {R"(Lystrel.exe /t "my table.lib" /l "my game.amos")", "00001  Show 1\r\n"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.CommandLine);
        TTempDir Folder;
        WriteBytes(Folder / "my game.amos", GameFile);
        WriteBytes(Folder / "my table.lib", TokenTable(0x1001, {{0x0476, StoredName("show")}}));
        TRunResult Result = RunCommandLine(Case.CommandLine, Folder.Path);
        EXPECT_EQ(Result.ExitStatus, 0);
        EXPECT_EQ(Result.Stdout, "");
        EXPECT_EQ(Result.Stderr, "");
        EXPECT_EQ(ReadBytes(Folder / "my game.txt"), Case.Listing);
    }
}

// "\" and "/" both lead into the folder, and a "." in a folder's name is no extension.
TEST_F(Windows, NamesWithFoldersKeepTheirListingBesideTheInput)
{
    struct TCase {
        const char* Input;
        const char* Listing;
    } Cases[] = {
        {R"(sub\game.amos)", R"(sub\game.txt)"},
        {"sub/game.amos", R"(sub\game.txt)"},
        {R"(dir.old\game)", R"(dir.old\game.txt)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Input);
        Write(Case.Input);
        TRunResult Result = RunProgram({Case.Input}, Dir.Path);
        EXPECT_EQ(Result.ExitStatus, 0);
        EXPECT_EQ(Result.Stdout, "");
        EXPECT_EQ(Read(Case.Listing), PlainListing);
        EXPECT_FALSE(fs::exists(Dir / "game.txt"));
        fs::remove(Dir / Case.Listing);
    }
}

TEST_F(Windows, WildcardTakesHiddenAndReadOnlyFilesButNoSystemFilesOrFolders)
{
    for (const char* Name : {"plain.amos", "hidden.amos", "readonly.amos", "system.amos", R"(sub\a1.amos)", R"(sub\a2.amos)"})
        Write(Name);
    fs::create_directory(Dir / "folder.amos");
    SetAttributes("hidden.amos", FILE_ATTRIBUTE_HIDDEN);
    SetAttributes("readonly.amos", FILE_ATTRIBUTE_READONLY);
    SetAttributes("system.amos", FILE_ATTRIBUTE_SYSTEM);

    TRunResult Result = RunProgram({"*.amos"}, Dir.Path);
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Processed(Result), (std::set<std::string>{"plain.amos", "hidden.amos", "readonly.amos"}));
    for (const char* Listing : {"plain.txt", "hidden.txt", "readonly.txt"})
        EXPECT_EQ(Read(Listing), PlainListing) << Listing;
    EXPECT_FALSE(fs::exists(Dir / "system.txt"));
    EXPECT_FALSE(fs::exists(Dir / "folder.txt"));

    Result = RunProgram({R"(sub\a?.amos)"}, Dir.Path);
    EXPECT_EQ(Processed(Result), (std::set<std::string>{R"(sub\a1.amos)", R"(sub\a2.amos)"}));
    EXPECT_EQ(Read(R"(sub\a2.txt)"), PlainListing);
}

// A drive with no folder after it means that drive's current folder, here the run's own.
TEST_F(Windows, DriveRelativeMaskKeepsItsDrivePrefix)
{
    for (const char* Name : {"ab.amos", "ac.amos", "b.amos", "abc.amos"})
        Write(Name);
    const std::string Drive = Dir.Path.root_name().string();
    ASSERT_EQ(Drive.size(), 2u) << "the temporary folder is not on a drive letter";

    TRunResult Result = RunProgram({Drive + "a?.amos"}, Dir.Path);
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Processed(Result), (std::set<std::string>{Drive + "ab.amos", Drive + "ac.amos"}));
    EXPECT_EQ(Read("ab.txt"), PlainListing);
    EXPECT_EQ(Read("ac.txt"), PlainListing);
    EXPECT_FALSE(fs::exists(Dir / "b.txt"));
    EXPECT_FALSE(fs::exists(Dir / "abc.txt"));
}

TEST_F(Windows, InputOpenForWritingElsewhereIsStillRead)
{
    Write("game.amos");
    HANDLE Writer = ::CreateFileA((Dir / "game.amos").string().c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(Writer, INVALID_HANDLE_VALUE);
    TRunResult Result = RunProgram({"game.amos"}, Dir.Path);
    ::CloseHandle(Writer);
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Result.Stdout, "");
    EXPECT_EQ(Read("game.txt"), PlainListing);
}

// Names differ only in case, the file is one: the identity on disk decides.
TEST_F(Windows, ListingThatIsTheInputUnderAnotherCaseIsSkipped)
{
    Write("game.txt");
    TRunResult Result = RunProgram({"GAME.TXT"}, Dir.Path);
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Result.Stdout, "Error: listing would overwrite the input file, skipped.\n");
    EXPECT_EQ(Read("game.txt"), GameFile);
}

// A folder where the listing should go cannot be replaced: the run ends with
// the system's reason, the folder intact and no temporary file left behind.
TEST_F(Windows, ListingThatCannotBeReplacedEndsTheRunWithTheSystemsReason)
{
    Write("game.amos");
    Write("game.txt\\keep", "kept");

    TRunResult Result = RunProgram({"game.amos"}, Dir.Path);
    EXPECT_EQ(Result.ExitStatus, 1);
    EXPECT_EQ(Result.Stdout, "");
    const std::string Prefix = "lystrel: cannot write \"game.txt\": ";
    EXPECT_EQ(Result.Stderr.compare(0, Prefix.size(), Prefix), 0) << Result.Stderr;
    EXPECT_GT(Result.Stderr.size(), Prefix.size() + 2) << "no reason given";
    EXPECT_EQ(Read("game.txt\\keep"), "kept");
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt"}));
}

// The one-level search for subfolders leaves out hidden, system and dot folders.
TEST_F(Windows, SubfolderSearchSkipsHiddenSystemAndDotFolders)
{
    for (const char* Name : {R"(top.amos)", R"(open\a.amos)", R"(hidden\b.amos)", R"(system\c.amos)", R"(.dot\d.amos)"})
        Write(Name);
    SetAttributes("hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    SetAttributes("system", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);
    const std::string Folder = Dir.Path.string() + "\\";

    std::vector<std::string> Names = FindFiles(Folder + "*.amos", true);
    EXPECT_EQ(Names, (std::vector<std::string>{Folder + "top.amos", Folder + "open\\a.amos"}));
}

const std::string OldListing = "an earlier listing\r\n";

// The read-only attribute refuses the listing as it refuses a direct write:
// status 1, the system's reason, the old bytes and nothing else left.
TEST_F(Windows, ReadOnlyListingIsRefusedWithTheSystemsReason)
{
    Write("game.amos");
    Write("game.txt", OldListing);
    SetAttributes("game.txt", FILE_ATTRIBUTE_READONLY);
    TRunResult Result = RunProgram({"game.amos"}, Dir.Path);
    EXPECT_NE(::GetFileAttributesA((Dir / "game.txt").string().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    ::SetFileAttributesA((Dir / "game.txt").string().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Result.ExitStatus, 1);
    EXPECT_EQ(Result.Stdout, "");
    EXPECT_EQ(Result.Stderr, "lystrel: cannot write \"game.txt\": " + SystemReason(ERROR_ACCESS_DENIED) + "\n");
    EXPECT_EQ(Read("game.txt"), OldListing);
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt"}));
}

// A replaced listing keeps what the old file carried: here its hidden attribute.
TEST_F(Windows, ReplacedListingKeepsItsAttributes)
{
    Write("game.amos");
    Write("game.txt", OldListing);
    SetAttributes("game.txt", FILE_ATTRIBUTE_HIDDEN);
    TRunResult Result = RunProgram({"game.amos"}, Dir.Path);
    EXPECT_EQ(Result.ExitStatus, 0) << Result.Stderr;
    EXPECT_EQ(Read("game.txt"), PlainListing);
    EXPECT_NE(::GetFileAttributesA((Dir / "game.txt").string().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt"}));
}

// Rewritten in place, hidden as it was.
TEST_F(Windows, HardLinkedListingIsRewrittenUnderEveryName)
{
    Write("game.amos");
    Write("game.txt", OldListing);
    SetAttributes("game.txt", FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(::CreateHardLinkA((Dir / "earlier.txt").string().c_str(), (Dir / "game.txt").string().c_str(), nullptr));
    TRunResult Result = RunProgram({"game.amos"}, Dir.Path);
    EXPECT_EQ(Result.ExitStatus, 0) << Result.Stderr;
    EXPECT_EQ(Read("game.txt"), PlainListing);
    EXPECT_EQ(Read("earlier.txt"), PlainListing);
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"earlier.txt", "game.amos", "game.txt"}));
}

TEST_F(Windows, SymbolicLinksAreFollowedToTheirFilesAndKept)
{
    Write("game.amos");
    Write("sub\\real.txt", OldListing);
    const DWORD Unprivileged = 0x2; // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    const BOOL Made = ::CreateSymbolicLinkA((Dir / "game.txt").string().c_str(), "sub\\real.txt", Unprivileged);
    const DWORD Attributes = ::GetFileAttributesA((Dir / "game.txt").string().c_str());
    if (!Made || Attributes == INVALID_FILE_ATTRIBUTES || (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "symbolic links cannot be made here (error " << ::GetLastError() << ")";
    TRunResult Result = RunProgram({"game.amos"}, Dir.Path);
    EXPECT_EQ(Result.ExitStatus, 0) << Result.Stderr;
    EXPECT_NE(::GetFileAttributesA((Dir / "game.txt").string().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(Read("sub\\real.txt"), PlainListing);
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt", "sub"}));

    // A dangling link gets its file, in the folder the link names.
    Write("new.amos");
    ASSERT_TRUE(::CreateSymbolicLinkA((Dir / "new.txt").string().c_str(), "sub\\new.txt", Unprivileged));
    Result = RunProgram({"new.amos"}, Dir.Path);
    EXPECT_EQ(Result.ExitStatus, 0) << Result.Stderr;
    EXPECT_NE(::GetFileAttributesA((Dir / "new.txt").string().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(Read("sub\\new.txt"), PlainListing);
}

// Ctrl-Break in the middle of a long conversion: the process ends as the
// console ends it, and its temporary file goes with it.
TEST_F(Windows, CtrlBreakLeavesOnlyTheInputAndTheEarlierListing)
{
    std::string Source;
    const std::string Lines = Line(Word(0x0476) + Text(0x0026, "a line long enough to take a while")) + Line(Word(0x0476) + Decimal(1));
    while (Source.size() < (30u << 20))
        Source += Lines;
    Write("game.amos", File(Source));
    Write("game.txt", OldListing);
    bool Sent = false;
    DWORD SendError = 0;
    TRunResult Result = RunProgramInGroup({"game.amos"}, Dir.Path, [&](unsigned long ProcessId) {
        // The temporary file is there once the listing is being written.
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Dir.Names().size() < 3 && std::chrono::steady_clock::now() < Deadline) {
        }
        Sent = ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, ProcessId) != 0;
        SendError = ::GetLastError();
    });
    if (!Sent)
        GTEST_SKIP() << "no console control event can be sent here (error " << SendError << ")";
    EXPECT_EQ(static_cast<DWORD>(Result.ExitStatus), static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    EXPECT_EQ(Read("game.txt"), OldListing);
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt"}));
}

} // namespace

#endif
