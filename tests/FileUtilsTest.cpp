/*
 * Checks the byte and string readers that walk a buffer, the functions that load files, and the
 * memory behind large tables. The reader tests pass a 1-based position by reference and check both
 * the value returned and where the position ends up, since a wrong step would spoil whatever is
 * read next. Cases sit in tables run by one loop, and one test holds TakeZeroEndedRun to
 * ReadString's results. The loading tests write real files into a temporary folder, and those that
 * need POSIX file behaviour are skipped on Windows.
 */
#include "FileUtils.h"
#include "Platform.h"

#include "AmosBytes.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

#include <sys/stat.h>

namespace {

using Amos::Bytes;

// Picks a reader as data, so that one loop can drive all five. Failure messages print its number,
// counted from 0 in this order: 3 is WordLE.
enum class TReader { Byte, WordBE, LongBE, WordLE, LongLE };

// Pos goes through by reference, so the caller sees the step the chosen reader made.
int32_t Read(TReader Reader, const std::string& Buffer, int32_t& Pos)
{
    switch (Reader) {
    case TReader::Byte: return ReadByte(Buffer, Pos);
    case TReader::WordBE: return ReadWordBE(Buffer, Pos);
    case TReader::LongBE: return ReadLongBE(Buffer, Pos);
    case TReader::WordLE: return ReadWordLE(Buffer, Pos);
    case TReader::LongLE: return ReadLongLE(Buffer, Pos);
    }
    // Reached only by a value that matches no enumerator; Pos is then left as it was.
    return 0;
}

struct TReaderCase {
    std::string Buffer;
    TReader Reader;
    // Counted from 1. Position 0 is expected to read the same bytes as position 1, so "ABCD" at 0
    // gives the word 0x4142 and ends at 3.
    int32_t Pos;
    int32_t Value;
    int32_t PosAfter;
};

TEST(Readers, FixedWidthValuesAndPositions)
{
    // The same two bytes show the byte order: 01 02 is 1 * 256 + 2 = 258 big-endian and 2 * 256 +
    // 1 = 513 little-endian. Words are unsigned, so FF FE is 65534, while longs are signed, so FF
    // FF FF FE is -2.
    const TReaderCase Cases[] = {
        {"A", TReader::Byte, 0, 65, 2},
        {Bytes({0x01, 0x02}), TReader::WordBE, 1, 258, 3},
        {Bytes({0x01, 0x02}), TReader::WordLE, 1, 513, 3},
        {Bytes({0xFF, 0xFE}), TReader::WordBE, 1, 65534, 3},
        {Bytes({0xFF, 0xFF, 0xFF, 0xFE}), TReader::LongBE, 1, -2, 5},
        {Bytes({0xFE, 0xFF, 0xFF, 0xFF}), TReader::LongLE, 1, -2, 5},
        {Bytes({0x80, 0, 0, 0}), TReader::LongBE, 1, INT32_MIN, 5},
        {Bytes({0x7F, 0xFF, 0xFF, 0xFF}), TReader::LongBE, 1, INT32_MAX, 5},
        {Bytes({0xFF}), TReader::Byte, 1, 255, 2},
        // A value only partly inside the buffer reads as 0, the position still moves.
        {std::string(7, '\x11'), TReader::LongBE, 5, 0, 9},
        {std::string(7, '\x11'), TReader::LongBE, 9, 0, 13},
        {Bytes({0x12, 0x34, 0x56}), TReader::WordBE, 3, 0, 5},
        {Bytes({0x12, 0x34, 0x56}), TReader::WordBE, 2, 0x3456, 4},
        {"", TReader::Byte, 1, 0, 2},
        {"", TReader::WordLE, 0, 0, 3},
        // Positions below 1 and near the last one, in a buffer with room after the value.
        {"ABCD", TReader::WordBE, 0, 0x4142, 3},
        {"ABCD", TReader::Byte, -5, 0, -4},
        {"ABCD", TReader::LongLE, MaxPosition - 1, 0, MaxPosition},
    };
    for (const TReaderCase& Case : Cases) {
        // The reader moves its position, so it gets a copy and Case.Pos still holds the start for
        // the messages.
        int32_t Pos = Case.Pos;
        EXPECT_EQ(Read(Case.Reader, Case.Buffer, Pos), Case.Value) << "reader " << int(Case.Reader) << " at " << Case.Pos;
        EXPECT_EQ(Pos, Case.PosAfter) << "reader " << int(Case.Reader) << " at " << Case.Pos;
    }
}

TEST(Readers, PositionNeverWrapsPastTheLargest)
{
    const std::string Buffer = "abcd";
    for (TReader Reader : {TReader::Byte, TReader::WordBE, TReader::LongBE, TReader::WordLE, TReader::LongLE}) {
        // One below the limit, a byte read lands exactly on MaxPosition and a wider one would
        // overshoot it. The second read then starts at the limit and must stay there.
        int32_t Pos = MaxPosition - 1;
        EXPECT_EQ(Read(Reader, Buffer, Pos), 0);
        // A wrapped int32_t would turn up here as a negative position.
        EXPECT_GT(Pos, 0);
        EXPECT_EQ(Read(Reader, Buffer, Pos), 0);
        EXPECT_EQ(Pos, MaxPosition);
    }
    int32_t Pos = MaxPosition;
    EXPECT_EQ(ReadString(Buffer, Pos, 16, 0), "");
    EXPECT_EQ(Pos, MaxPosition);
}

struct TStringCase {
    const char* What;
    std::string Buffer;
    int32_t Pos;
    // Zero or more is a number of bytes, -1 runs to the buffer's end, and -2, -3 and -4 take the
    // length from 1, 2 or 4 bytes at the position.
    int32_t Count;
    // Compared with byte values, so 256 or -1 matches no byte and the run goes on for its full
    // count.
    int32_t Terminator;
    std::string Result;
    int32_t PosAfter;
};

TEST(Readers, ReadStringRuns)
{
    const std::string High = Bytes({0x80, 0xA9, 0xE9, 0xFF});
    // Past the end the buffer reads as zeros, which count as a terminator of 0: ten digits with
    // count 16 stop at the zero in position 11 and, that being consumed, end at 12. With
    // terminator 256 those zeros become part of the result instead.
    const TStringCase Cases[] = {
        {"terminator consumed, rest not skipped", Bytes({0x61, 0x62, 0x00, 0x63, 0x64}), 1, 5, 0, "ab", 4},
        {"run past the end stops one past it", "0123456789", 1, 16, 0, "0123456789", 12},
        {"empty buffer", "", 1, 16, 0, "", 2},
        {"count 0", "abc", 2, 0, 0, "", 2},
        {"high bytes unchanged", High, 1, 4, 0, High, 5},
        {"terminator other than 0", "ab,cd", 1, 5, ',', "ab", 4},
        {"no terminator reads zeros past the end", "ab", 1, 4, 256, Bytes({'a', 'b', 0, 0}), 5},
        {"no terminator keeps zero bytes", Bytes({'a', 0, 'b'}), 1, 3, -1, Bytes({'a', 0, 'b'}), 4},
        {"count -1 includes the last byte", "abc", 1, -1, 256, "abc", 4},
        {"count -1 from the middle", "abcdef", 3, -1, 0, "cdef", 7},
        {"count -2: length byte", Bytes({3, 'a', 'b', 'c', 'd'}), 1, -2, 0, "abc", 5},
        {"count -3: 16-bit little-endian length", Bytes({2, 0, 'x', 'y', 'z'}), 1, -3, 0, "xy", 5},
        {"count -4: 32-bit little-endian length", Bytes({1, 0, 0, 0, 'z', 'q'}), 1, -4, 0, "z", 6},
        {"count -4: negative length is an empty run", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'z'}), 1, -4, 0, "", 5},
        {"count below -4 does not move", "abc", 1, -5, 0, "", 1},
    };
    for (const TStringCase& Case : Cases) {
        int32_t Pos = Case.Pos;
        EXPECT_EQ(ReadString(Case.Buffer, Pos, Case.Count, Case.Terminator), Case.Result) << Case.What;
        EXPECT_EQ(Pos, Case.PosAfter) << Case.What;
    }
}

TEST(Readers, ZeroEndedRunIsWhatReadStringReads)
{
    // Every start and count around a buffer with zeros inside and at its end,
    // and positions near the last one, where moving on must not wrap.
    const std::string Buffers[] = {"", "abc", Bytes({'a', 0, 'b', 'c', 0})};
    for (const std::string& Buffer : Buffers) {
        for (int32_t Start : {1, 2, 3, 4, 5, 6, 7, MaxPosition - 2, MaxPosition}) {
            for (int32_t Count = 0; Count <= 7; ++Count) {
                // Both functions start from the same place but move their own variable, so the two
                // end positions can be compared.
                int32_t Pos = Start, Expected = Start;
                const std::string Run = ReadString(Buffer, Expected, Count, 0);
                EXPECT_EQ(TakeZeroEndedRun(Buffer, Pos, Count), Run) << Buffer.size() << ' ' << Start << ' ' << Count;
                EXPECT_EQ(Pos, Expected) << Buffer.size() << ' ' << Start << ' ' << Count;
            }
        }
    }
}

TEST(LoadFileToString, LoadsBytesAsTheyAre)
{
    Amos::TTempDir Dir;
    std::filesystem::create_directory(Dir / "sub");
    // Holds the bytes that text handling would alter or stop at: a zero, CR LF, 0x1A and values
    // above 0x7F.
    const std::string Content = Bytes({'A', 0, 0x0D, 0x0A, 0x1A, 0xFF, 0x80, 'z'});
    Amos::WriteBytes(Dir / "sub" / "f.bin", Content);
    const std::string Slashed = (Dir / "sub" / "f.bin").string();
    // Backslashes must work as separators on every system, so this names the same file as Slashed.
    const std::string Backslashed = Dir.Path.string() + "\\sub\\f.bin";

    // A limit of -1 loads the whole file, 0 loads nothing, and one beyond the size, such as 1000
    // for these 8 bytes, is no error.
    EXPECT_EQ(LoadFileToString(Slashed, -1), Content);
    EXPECT_EQ(LoadFileToString(Backslashed, -1), Content);
    EXPECT_EQ(LoadFileToString(Slashed, 0), "");
    EXPECT_EQ(LoadFileToString(Slashed, 3), Content.substr(0, 3));
    EXPECT_EQ(LoadFileToString(Slashed, 1000), Content);
}

TEST(LoadFileBytes, LargeFileHeldWithoutACopyGivesTheSameBytes)
{
    // Large enough to be mapped where the system allows it; cut short by
    // MaxLen at a point that is not a page boundary.
    Amos::TTempDir Dir;
    std::string Content(3 << 20, '\0');
    // I * 7 alone repeats every 256 bytes and would make all 4096-byte pages alike. The slow
    // second term shifts the pattern, so a page in the wrong place shows.
    for (std::size_t I = 0; I < Content.size(); ++I)
        Content[I] = static_cast<char>(I * 7 + I / 4099);
    Amos::WriteBytes(Dir / "large.bin", Content);
    const std::string Name = (Dir / "large.bin").string();
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of bytes.
    EXPECT_TRUE(LoadFileBytes(Name, -1).Bytes == Content);
    EXPECT_TRUE(LoadFileBytes(Name, (2 << 20) + 5).Bytes == Content.substr(0, (2 << 20) + 5));
}

TEST(LoadFileBytes, LargeFileThatShrinksWhileHeldReadsAsZeros)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows reads files into a buffer of their own, which a shrinking file cannot touch";
#else
    Amos::TTempDir Dir;
    const std::string Content(4 << 20, 'x');
    Amos::WriteBytes(Dir / "large.bin", Content);
    // Must be loaded before the file is cut and stay alive until the last check, as the test is
    // about bytes already held.
    const TFileBytes Held = LoadFileBytes((Dir / "large.bin").string(), -1);
    ASSERT_EQ(Held.Bytes.size(), Content.size());
    std::filesystem::resize_file(Dir / "large.bin", 1 << 20);
    // Bytes still there read as before; the lost ones as zero, not as a crash.
    std::size_t Zeros = 0;
    // The content is all 'x', so any zero found comes from the cut.
    for (char C : Held.Bytes)
        Zeros += C == '\0';
    EXPECT_EQ(Held.Bytes.substr(0, 1 << 20), Content.substr(0, 1 << 20));
    // Either the bytes were held apart from the file and none are lost, or exactly the 3 MB cut
    // from the 4 MB read as zeros. A count in between fails.
    EXPECT_TRUE(Zeros == 0 || Zeros == (3u << 20)) << Zeros;
#endif
}

TEST(TablePages, HoldEveryEntryAtSizesAroundALargePage)
{
    // A large page is 2 MB where there are any; a table's memory is rounded up to whole ones.
    constexpr std::size_t LargePage = std::size_t(2) << 20;
    for (const std::size_t Size : {std::size_t(1), LargePage - 4, LargePage, LargePage + 4, 2 * LargePage + 12}) {
        // Rounds bytes up to whole four-byte entries: size 1 gives one entry, and LargePage + 4
        // gives 524289, one more than fills a large page.
        std::vector<uint32_t, TTablePages<uint32_t>> Table((Size + 3) / 4);
        for (std::size_t I = 0; I < Table.size(); ++I)
            Table[I] = static_cast<uint32_t>(I * 2654435761u);
        // Checked only after the whole table is filled, so entries sharing memory would show: the
        // odd multiplier gives each index its own 32-bit value. Counting the errors yields one
        // message per size.
        std::size_t Wrong = 0;
        for (std::size_t I = 0; I < Table.size(); ++I)
            Wrong += Table[I] != static_cast<uint32_t>(I * 2654435761u);
        EXPECT_EQ(Wrong, 0u) << Size;
    }
}

TEST(LoadFileToString, AnythingButARegularFileGivesNothing)
{
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links and FIFOs are POSIX file kinds; Windows has no FIFOs and links need privileges";
#else
    Amos::TTempDir Dir;
    Amos::WriteBytes(Dir / "real.bin", "data");
    std::filesystem::create_symlink(Dir / "real.bin", Dir / "link.bin");
    std::filesystem::create_symlink(Dir / "gone.bin", Dir / "dangling.bin");
    Amos::WriteBytes(Dir / "empty.bin", "");
    // A FIFO with no writer would block a reader forever.
    ASSERT_EQ(::mkfifo((Dir / "fifo.bin").c_str(), 0600), 0);

    // A link is followed to the file it names. An empty file gives the same "" as a missing one,
    // so the result alone cannot tell them apart.
    EXPECT_EQ(LoadFileToString((Dir / "link.bin").string(), -1), "data");
    EXPECT_EQ(LoadFileToString((Dir / "dangling.bin").string(), -1), "");
    EXPECT_EQ(LoadFileToString((Dir / "missing.bin").string(), -1), "");
    EXPECT_EQ(LoadFileToString((Dir / "empty.bin").string(), -1), "");
    EXPECT_EQ(LoadFileToString(Dir.Path.string(), -1), "");
    EXPECT_EQ(LoadFileToString((Dir / "fifo.bin").string(), -1), "");
    EXPECT_EQ(LoadFileToString("", -1), "");
#endif
}

} // namespace
