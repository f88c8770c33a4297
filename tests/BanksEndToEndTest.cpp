// The banks switch as a user runs it: real programs and bank files in a
// temporary folder, the folders and files it writes beside them, what it
// prints and its exit status.
#include "AmosBytes.h"
#include "BankBytes.h"
#include "BankExport.h"
#include "ProcessRunner.h"
#include "ProgramText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

// Shared input of the tests, with the names its export must give. The tests put bytes like these
// into a temporary folder, run the program there, and compare what it wrote with what CollectBanks
// makes in memory from the same bytes. Print is the token that File, Line and Decimal build into a
// program of one line, which the listings must show again as "Print 1".
const std::string Print = Word(0x0476);
const std::string Sprites = ImageBank({{1, 1, 1, 2, 3, Bytes({0xF0, 0x0F})}}, {0x000, 0xFFF});
// The bank's header takes 20 bytes and the text 10, which gives the 30 bytes the verbose test
// expects. The kind is padded with blanks to 8 characters and goes into the file name in lower
// case: 9-datas.abk.
const std::string Datas = MemoryBank(9, 1, "Datas   ", "some bytes");
const std::string GameFile = File(Line(Print + Decimal(1))) + BankList({Sprites, Datas});
// These are the names at the top of the banks folder alone: the folder 1-sprites is here, the
// picture inside it is not.
const std::set<std::string> GameBanks = {"1-sprites", "1-sprites.abk", "9-datas.abk", "index.txt"};

class BanksEndToEnd : public ::testing::Test {
protected:
    TRunResult Run(const std::vector<std::string>& Arguments) { return RunProgram(Arguments, Dir.Path); }
    void Write(const std::string& Name, const std::string& Bytes) { WriteBytes(Dir / Name, Bytes); }

    // The folder holds exactly what the library exports from Input.
    void ExpectBanksOf(const std::string& Input, const std::string& Folder)
    {
        // The second argument asks for UTF-8 text. It is off, as it is in the runs of these tests,
        // or text files could differ between the two sides.
        const TBankExport Export = CollectBanks(ReadBytes(Dir / Input), false);
        std::set<std::string> Expected;
        for (const TBankFile& File : Export.Files) {
            Expected.insert(File.Name);
            // Comparing inside EXPECT_TRUE keeps binary contents out of a failure's output; the
            // file's name is shown instead.
            EXPECT_TRUE(ReadBytes(Dir / Folder / File.Name) == File.Bytes) << File.Name;
        }
        std::set<std::string> Written;
        // Exported names use forward slashes, so the paths found on disk are put in that form
        // before the sets are compared.
        for (const fs::path& File : FilesUnder(Dir / Folder))
            Written.insert(File.generic_string());
        // The loop over the export cannot notice a file too many; comparing whole sets does.
        EXPECT_EQ(Written, Expected);
    }

    TTempDir Dir;
};

TEST_F(BanksEndToEnd, TheBanksGoIntoAFolderBesideTheListing)
{
    Write("game.amos", GameFile);
    const TRunResult Result = Run({"/x", "game.amos"});
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Result.Stdout, "");
    EXPECT_EQ(Result.Stderr, "");
    EXPECT_EQ(ReadBytes(Dir / "game.txt"), Listing({"Print 1"}));
    EXPECT_EQ(Dir.Names("game.banks"), GameBanks);
    EXPECT_EQ(Dir.Names("game.banks/1-sprites"), (std::set<std::string>{"001.png"})) << "one image needs no sheet";
    ExpectBanksOf("game.amos", "game.banks");
    // ExpectBanksOf compares the program with the library, which would miss a fault they share;
    // this compares with the bytes the test itself made.
    EXPECT_EQ(ReadBytes(Dir / "game.banks/9-datas.abk"), Datas);
}

TEST_F(BanksEndToEnd, WithoutTheSwitchNoFolderIsMade)
{
    Write("game.amos", GameFile);
    EXPECT_EQ(Run({"game.amos"}).ExitStatus, 0);
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.txt"}));
}

TEST_F(BanksEndToEnd, VerboseReportsEachBankInOneLine)
{
    Write("game.amos", GameFile);
    // The switch is in upper case here and in lower case elsewhere: both must work.
    const TRunResult Result = Run({"/X", "/v", "game.amos"});
    EXPECT_EQ(Result.ExitStatus, 0);
    const std::string Expected = "\nPrint 1\nBank 1 sprites " + std::to_string(Sprites.size()) + " bytes, flags -: 1-sprites.abk, 1 image in 1-sprites/\n" +
                                 "Bank 9 datas 30 bytes, flags 1: 9-datas.abk\n";
    // Without this check a short output would make the unsigned subtraction below wrap, and substr
    // would throw instead of the test failing with a message.
    ASSERT_GE(Result.Stdout.size(), Expected.size());
    EXPECT_EQ(Result.Stdout.substr(Result.Stdout.size() - Expected.size()), Expected) << "the banks follow the listing";
}

TEST_F(BanksEndToEnd, ListingOnlyPutsTheListingOnStandardOutputAndTheMessagesOnStandardError)
{
    // Dropping 4 bytes leaves "some b" of the last bank's "some bytes", while its header still
    // claims all 10.
    Write("game.amos", GameFile.substr(0, GameFile.size() - 4));
    const TRunResult Result = Run({"/o", "/x", "game.amos"});
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Result.Stdout, "Print 1\n");
    // Standard output is taken by the listing under /o, so the warning goes to the other stream. A
    // bank cut short is a warning only: the exit status stays 0.
    EXPECT_EQ(Result.Stderr, "Warning: game.amos: 9-datas: cut short, 4 bytes missing\n");
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.banks"}));
    EXPECT_EQ(ReadBytes(Dir / "game.banks/9-datas.abk"), Datas.substr(0, Datas.size() - 4));
}

TEST_F(BanksEndToEnd, LooseBankFilesUnderAMaskWriteTheirBanksAndNoListing)
{
    Write("one.abk", Sprites);
    Write("two.abs", BankList({Sprites, Datas}));
    // The mask matches both a single bank (.abk) and a list of banks (.abs). A run over a mask
    // names each input as it goes, where a run on one named file prints nothing.
    const TRunResult Result = Run({"/x", "*.ab?"});
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(WithoutCarriageReturns(Result.Stdout), "Processing: one.abk\nProcessing: two.abs\n");
    EXPECT_EQ(Result.Stderr, "");
    // A bank file keeps its extension in the folder's name, one.abk.banks, while a program's is
    // replaced: game.amos gives game.banks.
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"one.abk", "one.abk.banks", "two.abs", "two.abs.banks"}));
    ExpectBanksOf("one.abk", "one.abk.banks");
    ExpectBanksOf("two.abs", "two.abs.banks");
    EXPECT_EQ(Dir.Names("two.abs.banks"), GameBanks);
}

TEST_F(BanksEndToEnd, AProgramWithoutBanksMakesNoFolder)
{
    Write("plain.amos", File(Line(Print + Decimal(1))));
    EXPECT_EQ(Run({"/x", "plain.amos"}).ExitStatus, 0);
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"plain.amos", "plain.txt"}));
}

TEST_F(BanksEndToEnd, AFolderThatCannotBeMadeEndsTheRunAndLeavesTheInput)
{
    Write("game.amos", GameFile);
    // An ordinary file already has the name the folder needs.
    Write("game.banks", "in the way");
    const TRunResult Result = Run({"/x", "game.amos"});
    EXPECT_EQ(Result.ExitStatus, 1);
    // A result of 0 from rfind with start 0 means the text begins with this prefix. The reason
    // after the colon is left open.
    EXPECT_EQ(Result.Stderr.rfind("lystrel: cannot make folder \"game.banks\": ", 0), 0u) << Result.Stderr;
    EXPECT_EQ(ReadBytes(Dir / "game.amos"), GameFile);
    EXPECT_EQ(ReadBytes(Dir / "game.banks"), "in the way");
}

#ifndef _WIN32
TEST_F(BanksEndToEnd, AFileWrittenAgainKeepsItsMode)
{
    Write("game.amos", GameFile);
    ASSERT_EQ(Run({"/x", "game.amos"}).ExitStatus, 0);
    fs::permissions(Dir / "game.banks/index.txt", fs::perms::owner_read | fs::perms::owner_write);
    // New contents under the narrowed mode: the second run has to write the file again to pass, so
    // a mode kept by skipping the file would not do.
    Write("game.banks/index.txt", "old");
    ASSERT_EQ(Run({"/x", "game.amos"}).ExitStatus, 0);
    EXPECT_EQ(fs::status(Dir / "game.banks/index.txt").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The index is the last file of an export, which is why back() finds it.
    EXPECT_EQ(ReadBytes(Dir / "game.banks/index.txt"), CollectBanks(GameFile, false).Files.back().Bytes);
}

// A banks folder prepared with links: whatever they lead to is left as it
// was, a link among the files is replaced by the file, and a link in the
// place of a folder stops the banks after the listing is written.
struct TLinkCase {
    const char* Name;
    // Makes the links in Dir, beside the file "victim" and the folder "elsewhere".
    std::function<void(const fs::path&)> Prepare;
    // 0 where the link stands for a file, which is replaced; 1 where it stands for a folder, which
    // ends the export of the banks.
    int ExitStatus;
};

const TLinkCase LinkCases[] = {
    {"index linked to another file", [](const fs::path& Dir) {
         fs::create_directory(Dir / "game.banks");
         // A relative link is resolved from the folder that holds it, so ../victim is the file
         // beside game.banks.
         fs::create_symlink("../victim", Dir / "game.banks/index.txt");
     }, 0},
    {"bank file hard-linked to another file", [](const fs::path& Dir) {
         fs::create_directory(Dir / "game.banks");
         // A hard link looks like any regular file. Opening it and writing in place would change
         // victim too, so only putting a new file under the name passes.
         fs::create_hard_link(Dir / "victim", Dir / "game.banks/9-datas.abk");
     }, 0},
    {"dangling link", [](const fs::path& Dir) {
         fs::create_directory(Dir / "game.banks");
         // The target does not exist yet: writing through this link would create elsewhere/made,
         // which the check for an empty folder would find.
         fs::create_symlink("../elsewhere/made", Dir / "game.banks/9-datas.abk");
     }, 0},
    {"banks folder linked", [](const fs::path& Dir) { fs::create_directory_symlink("elsewhere", Dir / "game.banks"); }, 1},
    {"bank's folder linked", [](const fs::path& Dir) {
         fs::create_directory(Dir / "game.banks");
         fs::create_directory_symlink("../elsewhere", Dir / "game.banks/1-sprites");
     }, 1},
};

TEST_F(BanksEndToEnd, NothingIsWrittenThroughALinkInTheBanksFolder)
{
    for (const TLinkCase& Case : LinkCases) {
        // Each case gets its own folder, since the cases place different things under the same
        // names. The fixture's Dir plays no part here.
        TTempDir Case_;
        WriteBytes(Case_ / "game.amos", GameFile);
        WriteBytes(Case_ / "victim", "precious");
        fs::create_directory(Case_ / "elsewhere");
        Case.Prepare(Case_.Path);
        const TRunResult Result = RunProgram({"/x", "game.amos"}, Case_.Path);
        EXPECT_EQ(Result.ExitStatus, Case.ExitStatus) << Case.Name << ": " << Result.Stderr;
        EXPECT_EQ(ReadBytes(Case_ / "victim"), "precious") << Case.Name;
        EXPECT_TRUE(fs::is_empty(Case_ / "elsewhere")) << Case.Name;
        // The listing is expected in the failing cases too, because it is written before the
        // banks.
        EXPECT_EQ(ReadBytes(Case_ / "game.txt"), Listing({"Print 1"})) << Case.Name;
        if (Case.ExitStatus == 0) {
            // symlink_status looks at the entry itself; status would follow a link that was still
            // there and report its target as a regular file.
            for (const char* File : {"index.txt", "9-datas.abk"})
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Case_ / "game.banks" / File))) << Case.Name << ": " << File;
            EXPECT_EQ(ReadBytes(Case_ / "game.banks/9-datas.abk"), Datas) << Case.Name;
        } else {
            EXPECT_NE(Result.Stderr.find("a link or a file is in its place"), std::string::npos) << Case.Name << ": " << Result.Stderr;
        }
    }
}
#endif

} // namespace

TEST_F(BanksEndToEnd, AFolderTreeGivesTheBanksOfItsProgramsAndBankFiles)
{
    fs::create_directories(Dir / "games/deeper");
    Write("games/game.amos", GameFile);
    // The mixed-case extension must still be recognised as that of a bank file.
    Write("games/deeper/Sprites.Abk", Sprites);
    Write("games/notes.txt", "not a program");
    const TRunResult Result = Run({"/a", "/x", "games"});
    EXPECT_EQ(Result.ExitStatus, 0) << Result.Stderr;
    // The program and the bank file are the two; notes.txt is not counted.
    EXPECT_NE(Result.Stdout.find("2 converted, 0 failed"), std::string::npos) << Result.Stdout;
    EXPECT_EQ(Dir.Names("games/game.banks"), GameBanks);
    ExpectBanksOf("games/deeper/Sprites.Abk", "games/deeper/Sprites.Abk.banks");
    // A bank file has no listing; without /x the tree holds programs alone.
    EXPECT_FALSE(fs::exists(Dir / "games/deeper/Sprites.txt"));
    // Both folders are removed first, so that finding one after the next run would prove that run
    // made it.
    fs::remove_all(Dir / "games/game.banks");
    fs::remove_all(Dir / "games/deeper/Sprites.Abk.banks");
    EXPECT_NE(Run({"/a", "games"}).Stdout.find("1 converted, 0 failed"), std::string::npos);
    EXPECT_FALSE(fs::exists(Dir / "games/deeper/Sprites.Abk.banks"));
}

TEST_F(BanksEndToEnd, EachInputHasAFolderOfItsOwn)
{
    Write("game.amos", GameFile);
    Write("game.abk", Sprites);
    // The mask takes both files. If both dropped their extensions they would share game.banks, and
    // one export would mix with the other.
    const TRunResult Result = Run({"/x", "game.*"});
    EXPECT_EQ(Result.ExitStatus, 0) << Result.Stderr;
    ExpectBanksOf("game.amos", "game.banks");
    ExpectBanksOf("game.abk", "game.abk.banks");
}

TEST_F(BanksEndToEnd, ATreeConvertedAgainLeavesItsBanksFoldersUnread)
{
    fs::create_directories(Dir / "games");
    Write("games/game.amos", GameFile);
    // In the second round game.banks already holds .abk files. Walking into it would push the
    // count above 1 and leave banks folders inside the banks folder.
    for (int Time = 0; Time < 2; ++Time) {
        const TRunResult Result = Run({"/x", "/a", "games"});
        EXPECT_EQ(Result.ExitStatus, 0) << Result.Stderr;
        EXPECT_NE(Result.Stdout.find("1 converted, 0 failed"), std::string::npos) << Time << ": " << Result.Stdout;
    }
    EXPECT_EQ(Dir.Names("games"), (std::set<std::string>{"game.amos", "game.banks", "game.txt"}));
    ExpectBanksOf("games/game.amos", "games/game.banks");
}

TEST_F(BanksEndToEnd, FilesAnEarlierExportLeftAreKeptAndListed)
{
    // Two images give 001.png, 002.png and sheet.png. The next export has one image and writes
    // 001.png alone, so 002.png, sheet.png and the user's notes make the 3 files of the warning.
    const std::string TwoImages = ImageBank({{1, 1, 1, 0, 0, Bytes({1, 2})}, {1, 1, 1, 0, 0, Bytes({3, 4})}}, {0x000, 0xFFF});
    Write("game.amos", ProgramWithBanks({TwoImages}));
    ASSERT_EQ(Run({"/x", "game.amos"}).ExitStatus, 0);
    Write("game.banks/my notes.txt", "mine");
    Write("game.amos", GameFile);
    const TRunResult Result = Run({"/x", "game.amos"});
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(WithoutCarriageReturns(Result.Stdout),
              "Warning: game.amos: 3 files in game.banks not written by this export, left in place and listed in its index\n");
    EXPECT_EQ(ReadBytes(Dir / "game.banks/my notes.txt"), "mine");
    EXPECT_TRUE(fs::exists(Dir / "game.banks/1-sprites/002.png"));
    const std::string Index = ReadBytes(Dir / "game.banks/index.txt");
    const std::string Left = "Not written by this export, left as they were:\r\n  1-sprites/002.png\r\n  1-sprites/sheet.png\r\n  my notes.txt\r\n";
    ASSERT_GE(Index.size(), Left.size());
    EXPECT_EQ(Index.substr(Index.size() - Left.size()), Left) << Index;
}

// Under /a every input that cannot be converted is told and counted, and
// the walk goes on to the end and its summary.
TEST_F(BanksEndToEnd, ATreeTellsEachFailureAndGoesOn)
{
    fs::create_directories(Dir / "games/locked");
    Write("games/a.amos", GameFile);
    Write("games/a.banks", "a file where the folder should be");
    Write("games/b.amos", GameFile);
    Write("games/locked/c.amos", GameFile);
    // The folder can no longer be listed, except by a user such as root, for whom permissions do
    // not count.
    fs::permissions(Dir / "games/locked", fs::perms::none);
    std::error_code Error;
    // The probe finds out which of the two happened; with an error code it reports the refusal
    // instead of throwing.
    fs::directory_iterator Probe(Dir / "games/locked", Error);
    const bool Unreadable = static_cast<bool>(Error);
    const TRunResult Result = Run({"/x", "/a", "games"});
    // Restored before anything is checked, so that the folder can be read and removed again
    // whatever the checks say.
    fs::permissions(Dir / "games/locked", fs::perms::owner_all);
    EXPECT_EQ(Result.ExitStatus, 1);
    const std::string Blocked = fs::path("games/a.banks").make_preferred().string();
    EXPECT_NE(Result.Stderr.find("lystrel: cannot make folder \"" + Blocked + "\": a link or a file is in its place\n"), std::string::npos)
        << Result.Stderr;
    ExpectBanksOf("games/b.amos", "games/b.banks");
    EXPECT_EQ(ReadBytes(Dir / "games/a.txt"), Listing({"Print 1"}));
    // Unreadable: b converts, a and the locked folder fail, 1 and 2. Readable: c converts as well,
    // 2 and 1.
    if (Unreadable) {
        EXPECT_NE(Result.Stderr.find("lystrel: games/locked/: "), std::string::npos) << Result.Stderr;
        EXPECT_NE(Result.Stdout.find("1 converted, 2 failed"), std::string::npos) << Result.Stdout;
    } else {
        EXPECT_NE(Result.Stdout.find("2 converted, 1 failed"), std::string::npos) << "run as the superuser: " << Result.Stdout;
    }
}

#ifndef _WIN32
// A name found in a folder is the file's own: a backslash in it leads nowhere.
TEST_F(BanksEndToEnd, ABackslashInAFoundNameIsPartOfTheName)
{
    fs::create_directories(Dir / "games");
    fs::create_directories(Dir / "other");
    // Read as separators, the backslashes would lead from games/sub up two folders and into
    // other/x, exactly where the precious listing waits.
    const std::string Odd = "sub\\..\\..\\other\\x";
    Write("games/" + Odd + ".amos", GameFile);
    Write("other/x.amos", File(Line(Print + Decimal(2))));
    Write("other/x.txt", "precious");
    const TRunResult Result = Run({"/x", "/a", "games"});
    EXPECT_EQ(Result.ExitStatus, 0) << Result.Stderr;
    EXPECT_NE(Result.Stdout.find("1 converted, 0 failed"), std::string::npos) << Result.Stdout;
    EXPECT_EQ(ReadBytes(Dir / "other/x.txt"), "precious");
    EXPECT_EQ(ReadBytes(Dir / "games" / (Odd + ".txt")), Listing({"Print 1"}));
    ExpectBanksOf("games/" + Odd + ".amos", "games/" + Odd + ".banks");
    EXPECT_EQ(Dir.Names("other"), (std::set<std::string>{"x.amos", "x.txt"}));
}
#endif

TEST_F(BanksEndToEnd, ScreenOnlyWritesNoFileAndShowsTheIndexAfterTheListing)
{
    Write("game.amos", GameFile);
    Write("loose.abk", Sprites);
    const TRunResult Result = Run({"/d", "/x", "game.amos"});
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "loose.abk"}));
    // The index is built with CR LF line ends; the CRs are taken out here as they are from the
    // captured output, so the two can be compared.
    std::string Index = CollectBanks(GameFile, false).Files.back().Bytes;
    Index.erase(std::remove(Index.begin(), Index.end(), '\r'), Index.end());
    const std::string Shown = WithoutCarriageReturns(Result.Stdout);
    ASSERT_GE(Shown.size(), Index.size());
    EXPECT_EQ(Shown.substr(Shown.size() - Index.size()), Index);
    // If the listing were missing, find would give npos, the largest value, and the comparison
    // would fail as it should.
    EXPECT_LT(Shown.find("Print 1\n"), Shown.size() - Index.size()) << "the listing comes first";
    EXPECT_EQ(Run({"/d", "/x", "loose.abk"}).ExitStatus, 0);
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "loose.abk"}));
}
