// A huge damaged input: 100 MB of random bytes behind a valid header. The
// built program must convert it in time and memory proportional to its size.
// POSIX only: the child's peak memory comes from wait4.
#ifndef _WIN32
#include "AmosBytes.h"
#include "BankBytes.h"
#include "TempFolder.h"
#include "LimitedChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
constexpr bool Sanitized = __has_feature(address_sanitizer);
#else
constexpr bool Sanitized = false;
#endif

std::string RandomSource(std::size_t Size)
{
    std::mt19937_64 Random(Size);
    std::string Source(Size, '\0');
    for (std::size_t At = 0; At < Size; At += 8) {
        const uint64_t Value = Random();
        std::memcpy(&Source[At], &Value, std::min<std::size_t>(8, Size - At));
    }
    return File(Source);
}

struct TMeasure {
    double Seconds;
    double Megabytes;        // peak resident memory
    double NeededMegabytes;  // the input plus the listing it gives
};

TMeasure ConvertRandom(const TTempDir& Dir, std::size_t Size)
{
    WriteBytes(Dir / "big.amos", RandomSource(Size));
    const TChildRun Run = RunLimited({"big.amos"}, Dir.Path);
    EXPECT_EQ(Run.ExitStatus, 0);
    EXPECT_EQ(Run.Stdout, "");
    EXPECT_EQ(Run.Stderr, "");
    const double Needed = static_cast<double>(fs::file_size(Dir / "big.amos") + fs::file_size(Dir / "big.txt"));
    fs::remove(Dir / "big.amos");
    fs::remove(Dir / "big.txt");
    return {Run.Seconds, Run.PeakKilobytes / 1024.0, Needed / (1024.0 * 1024.0)};
}

TEST(LargeInput, RandomBytesConvertInTimeAndMemoryProportionalToTheirSize)
{
    if (Sanitized)
        GTEST_SKIP() << "time and memory under sanitizers say nothing about the program";
    constexpr std::size_t MB = 1024 * 1024;
    TTempDir Dir;
    const TMeasure Small = ConvertRandom(Dir, 10 * MB);
    const TMeasure Large = ConvertRandom(Dir, 100 * MB);
    RecordProperty("Seconds10MB", std::to_string(Small.Seconds));
    RecordProperty("Seconds100MB", std::to_string(Large.Seconds));
    RecordProperty("PeakMB100MB", std::to_string(Large.Megabytes));
    std::printf("10 MB: %.2f s, %.0f MB peak; 100 MB: %.2f s, %.0f MB peak (input and listing: %.0f MB)\n",
                Small.Seconds, Small.Megabytes, Large.Seconds, Large.Megabytes, Large.NeededMegabytes);
    // Generous for a slow machine, yet far below what work growing faster than the input would take.
    EXPECT_LT(Large.Seconds, 30.0);
    EXPECT_LT(Large.Seconds, 25 * Small.Seconds + 1.0);
    // The input and the listing are held once each, and nothing else grows with them.
    EXPECT_LT(Large.Megabytes, 1.1 * Large.NeededMegabytes + 64);
}

// The line buffers are sized from the longest name listed: a library's name
// of 16 MB is refused, and costs no more than reading the library once.
TEST(LargeInput, ALibraryWithA16MegabyteNameIsListedInLittleMemory)
{
    if (Sanitized)
        GTEST_SKIP() << "memory under sanitizers says nothing about the program";
    TTempDir Dir;
    fs::create_directories(Dir / "AMOS" / "APSystem");
    const std::string Name(16 * 1000 * 1000, 'a');
    WriteBytes(Dir / "AMOS" / "APSystem" / "Huge.Lib", LibraryFile(LibraryTable({{"bump", "I", 0xFF}, {Name, "I", 0xFF}})));
    WriteBytes(Dir / "AMOS" / "APSystem" / "AMOSPro_Interpreter_Config", InterpreterConfig("APSystem/", {"Huge.Lib"}));
    WriteBytes(Dir / "game.amos", File(Line(Word(0x000A)) + Line(Word(0x0BAE))));
    const TChildRun Run = RunLimited({"/p=AMOS", "game.amos"}, Dir.Path);
    EXPECT_EQ(Run.ExitStatus, 0);
    EXPECT_EQ(Run.Stdout, "Error: Library AMOS/APSystem/Huge.Lib names its token $000A by more than 255 characters, it stays unknown\n");
    EXPECT_EQ(ReadBytes(Dir / "game.txt"), "<Unknown Token 000A>\r\nCls\r\n");
    std::printf("16 MB name: %.2f s, %.0f MB peak\n", Run.Seconds, Run.PeakKilobytes / 1024.0);
    EXPECT_LT(Run.PeakKilobytes, 64 * 1024);
}

// /x writes each file of the banks folder as soon as it is made: a program
// of 32 banks of a 1 MB sample each, which the folder holds twice over (each
// bank as itself and as a WAV), costs the input and a bank's files, not the
// whole folder.
TEST(LargeInput, ManyBanksAreWrittenInLittleMoreMemoryThanTheInput)
{
    if (Sanitized)
        GTEST_SKIP() << "memory under sanitizers says nothing about the program";
    constexpr int32_t MB = 1024 * 1024;
    constexpr uint16_t Count = 32;
    std::vector<std::string> Banks;
    for (uint16_t Number = 1; Number <= Count; ++Number) {
        const std::string Sample = std::string("sound\0\0\0", 8) + Word(8000) + Long(MB) + std::string(MB, static_cast<char>(Number));
        Banks.push_back(MemoryBank(Number, 0, "Samples ", Word(1) + Long(6) + Sample));
    }
    TTempDir Dir;
    WriteBytes(Dir / "big.amos", ProgramWithBanks(Banks));
    const TChildRun Run = RunLimited({"/x", "big.amos"}, Dir.Path);
    EXPECT_EQ(Run.ExitStatus, 0);
    EXPECT_EQ(Run.Stdout, "");
    EXPECT_EQ(Run.Stderr, "");
    for (uint16_t Number = 1; Number <= Count; ++Number)
        EXPECT_EQ(fs::file_size(Dir / "big.banks" / (std::to_string(Number) + "-samples") / "01-sound.wav"), 44u + MB) << Number;
    EXPECT_TRUE(fs::exists(Dir / "big.banks" / "index.txt"));
    const uintmax_t Input = fs::file_size(Dir / "big.amos");
    std::printf("%u banks, %.0f MB: %.2f s, %.0f MB peak\n", unsigned{Count}, Input / double(MB), Run.Seconds, Run.PeakKilobytes / 1024.0);
    EXPECT_LT(uintmax_t(Run.PeakKilobytes) * 1024, Input + 32u * MB);
}

// Resource banks of 65,535 images each at no picture, 4 MB of them: a message each.
std::string ImagesNowhere()
{
    std::string Images = Word(0xFFFF);
    for (int At = 0; At < 0xFFFF; ++At)
        Images += Long(0xFFFFFF);
    Images += Word(0) + Word(0) + Palette({});
    return BankList(std::vector<std::string>(16, MemoryBank(16, 1, "Resource", Word(1) + Long(10) + Long(static_cast<int32_t>(Images.size())) + Images)));
}

// Banks that make far more than they hold, each made within the input and
// 64 MB: an image is made a row at a time and its PNG written as it is
// deflated, a picture's planes, the one thing held whole, are at most 32 MB,
// and the messages go out one by one.
TEST(LargeInput, EveryBankIsMadeWithinTheInputAnd64Megabytes)
{
    if (Sanitized)
        GTEST_SKIP() << "memory under sanitizers says nothing about the program";
    constexpr std::size_t MB = 1024 * 1024;
    // Each file is made only for its run: the child's peak counts what its parent held when it started.
    const struct {
        const char* Shows;
        std::function<std::string()> File;
        const char* Written; // a file the banks folder must hold, or null
        bool Told;           // whether there are messages
    } Cases[] = {
        {"a 1 MB picture of 65,536 x 8,192 pixels", [] { return MemoryBank(1, 1, "Pac.Pic.", PictureBankData(0, 1, {}, FlatPicture(8192, 1024, 8, 1))); },
         nullptr, true},
        {"the largest picture of 8 planes a 1 MB bank pays for",
         [] { return MemoryBank(1, 1, "Pac.Pic.", PictureBankData(0, 8, {}, FlatPicture(8192, 40, 8, 8, 700000))); }, "1-picture.png", false},
        {"two sprites of 8 MB of planes each, and their sheet",
         [] { return ImageBank(std::vector<TImageBytes>(2, {4096, 1024, 1, 0, 0, std::string(8 * MB, '\x5A')}), {}); }, "1-sprites/sheet.png", false},
        {"a message for every 4 bytes", ImagesNowhere, "index.txt", true},
        {"an index line for every 10 bytes",
         [] { return BankList(std::vector<std::string>(32, ImageBank(std::vector<TImageBytes>(0xFFFF, {0, 0, 0, 0, 0, ""}), {}))); },
         "index.txt", true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Shows);
        TTempDir Dir;
        WriteBytes(Dir / "big.abk", Case.File());
        const uintmax_t Size = fs::file_size(Dir / "big.abk");
        const TChildRun Run = RunLimited({"/x", "big.abk"}, Dir.Path);
        EXPECT_EQ(Run.ExitStatus, 0);
        EXPECT_EQ(Run.Stdout.empty(), !Case.Told) << Run.Stdout.substr(0, 1000);
        if (Case.Written)
            EXPECT_TRUE(fs::exists(Dir / "big.abk.banks" / Case.Written));
        std::printf("%s, %.1f MB: %.2f s, %.0f MB peak\n", Case.Shows, Size / double(MB), Run.Seconds, Run.PeakKilobytes / 1024.0);
        EXPECT_LT(uintmax_t(Run.PeakKilobytes) * 1024, Size + 64 * MB);
    }
}

// The index, held until every bank is exported, lists items only up to its
// cap; the rest are counted, on the screen and in the index.
TEST(LargeInput, AFullIndexCountsTheItemsItCannotList)
{
    TTempDir Dir;
    const std::string Bank = ImageBank(std::vector<TImageBytes>(0xFFFF, {0, 0, 0, 0, 0, ""}), {});
    WriteBytes(Dir / "many.abs", BankList(std::vector<std::string>(8, Bank)));
    const TRunResult Run = RunProgram({"/x", "many.abs"}, Dir.Path);
    EXPECT_EQ(Run.ExitStatus, 0);
    const std::string Index = ReadBytes(Dir / "many.abs.banks" / "index.txt");
    EXPECT_LE(Index.size(), 17u << 20);
    EXPECT_NE(Index.find("1-sprites-8.abk, 65535 images in 1-sprites-8/\r\n  65535 items not listed, the index being full\r\n"), std::string::npos);
    EXPECT_NE(Run.Stdout.find("1-sprites-8: 65535 items not listed, the index being full\n"), std::string::npos);
}

// A hung child must end its test, not the suite.
TEST(LimitedChild, IsKilledWhenItOutlivesItsTimeLimit)
{
    TTempDir Dir;
    TChildLimits Limits;
    Limits.Program = "/bin/sleep";
    Limits.TimeLimit = std::chrono::milliseconds(200);
    const TChildRun Run = RunLimited({"30"}, Dir.Path, Limits);
    EXPECT_EQ(Run.ExitStatus, -1);
    EXPECT_LT(Run.Seconds, 10.0);
}

} // namespace
#endif
