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

#include <set>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

const std::string Print = Word(0x0476);
const std::string Sprites = ImageBank({{1, 1, 1, 2, 3, Bytes({0xF0, 0x0F})}}, {0x000, 0xFFF});
const std::string Datas = MemoryBank(9, 1, "Datas   ", "some bytes");
const std::string GameFile = File(Line(Print + Decimal(1))) + BankList({Sprites, Datas});
const std::set<std::string> GameBanks = {"1-sprites", "1-sprites.abk", "9-datas.abk", "index.txt"};

class BanksEndToEnd : public ::testing::Test {
protected:
    TRunResult Run(const std::vector<std::string>& Arguments) { return RunProgram(Arguments, Dir.Path); }
    void Write(const std::string& Name, const std::string& Bytes) { WriteBytes(Dir / Name, Bytes); }

    // The folder holds exactly what the library exports from Input.
    void ExpectBanksOf(const std::string& Input, const std::string& Folder)
    {
        const TBankExport Export = CollectBanks(ReadBytes(Dir / Input), false);
        std::set<std::string> Expected;
        for (const TBankFile& File : Export.Files) {
            Expected.insert(File.Name);
            EXPECT_TRUE(ReadBytes(Dir / Folder / File.Name) == File.Bytes) << File.Name;
        }
        std::set<std::string> Written;
        for (const fs::path& File : FilesUnder(Dir / Folder))
            Written.insert(File.generic_string());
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
    EXPECT_EQ(Dir.Names("game.banks/1-sprites"), (std::set<std::string>{"001.png", "sheet.png"}));
    ExpectBanksOf("game.amos", "game.banks");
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
    const TRunResult Result = Run({"/X", "/v", "game.amos"});
    EXPECT_EQ(Result.ExitStatus, 0);
    const std::string Expected = "\nPrint 1\nBank 1 sprites " + std::to_string(Sprites.size()) + " bytes, flags -: 1-sprites.abk, 1 image in 1-sprites/, 1-sprites/sheet.png\n" +
                                 "Bank 9 datas 30 bytes, flags 1: 9-datas.abk\n";
    ASSERT_GE(Result.Stdout.size(), Expected.size());
    EXPECT_EQ(Result.Stdout.substr(Result.Stdout.size() - Expected.size()), Expected) << "the banks follow the listing";
}

TEST_F(BanksEndToEnd, ListingOnlyPutsTheListingOnStandardOutputAndTheMessagesOnStandardError)
{
    Write("game.amos", GameFile.substr(0, GameFile.size() - 4));
    const TRunResult Result = Run({"/o", "/x", "game.amos"});
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(Result.Stdout, "Print 1\n");
    EXPECT_EQ(Result.Stderr, "Warning: game.amos: 9-datas: cut short, 4 bytes missing\n");
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"game.amos", "game.banks"}));
    EXPECT_EQ(ReadBytes(Dir / "game.banks/9-datas.abk"), Datas.substr(0, Datas.size() - 4));
}

TEST_F(BanksEndToEnd, LooseBankFilesUnderAMaskWriteTheirBanksAndNoListing)
{
    Write("one.abk", Sprites);
    Write("two.abs", BankList({Sprites, Datas}));
    const TRunResult Result = Run({"/x", "*.ab?"});
    EXPECT_EQ(Result.ExitStatus, 0);
    EXPECT_EQ(WithoutCarriageReturns(Result.Stdout), "Processing: one.abk\nProcessing: two.abs\n");
    EXPECT_EQ(Result.Stderr, "");
    EXPECT_EQ(Dir.Names(), (std::set<std::string>{"one.abk", "one.banks", "two.abs", "two.banks"}));
    ExpectBanksOf("one.abk", "one.banks");
    ExpectBanksOf("two.abs", "two.banks");
    EXPECT_EQ(Dir.Names("two.banks"), GameBanks);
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
    Write("game.banks", "in the way");
    const TRunResult Result = Run({"/x", "game.amos"});
    EXPECT_EQ(Result.ExitStatus, 1);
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
    Write("game.banks/index.txt", "old");
    ASSERT_EQ(Run({"/x", "game.amos"}).ExitStatus, 0);
    EXPECT_EQ(fs::status(Dir / "game.banks/index.txt").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(Dir / "game.banks/index.txt"), CollectBanks(GameFile, false).Files.back().Bytes);
}
#endif

} // namespace

TEST_F(BanksEndToEnd, AFolderTreeGivesTheBanksOfItsProgramsAndBankFiles)
{
    fs::create_directories(Dir / "games/deeper");
    Write("games/game.amos", GameFile);
    Write("games/deeper/Sprites.Abk", Sprites);
    Write("games/notes.txt", "not a program");
    const TRunResult Result = Run({"/a", "/x", "games"});
    EXPECT_EQ(Result.ExitStatus, 0) << Result.Stderr;
    EXPECT_NE(Result.Stdout.find("2 converted, 0 failed"), std::string::npos) << Result.Stdout;
    EXPECT_EQ(Dir.Names("games/game.banks"), GameBanks);
    ExpectBanksOf("games/deeper/Sprites.Abk", "games/deeper/Sprites.banks");
    // A bank file has no listing; without /x the tree holds programs alone.
    EXPECT_FALSE(fs::exists(Dir / "games/deeper/Sprites.txt"));
    fs::remove_all(Dir / "games/game.banks");
    fs::remove_all(Dir / "games/deeper/Sprites.banks");
    EXPECT_NE(Run({"/a", "games"}).Stdout.find("1 converted, 0 failed"), std::string::npos);
    EXPECT_FALSE(fs::exists(Dir / "games/deeper/Sprites.banks"));
}
