// The banks of the real programs in the shared corpus, read from there when
// it is present: every image, sample and bank checked against the bytes the
// program holds, and the same banks as loose bank files.
#include "AmosBytes.h"
#include "BankBytes.h"
#include "BankFileReaders.h"
#include "BankExport.h"
#include "PackedPicture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;
using namespace Amos;

namespace {

// Reads a big-endian word, as the bank formats store it: bytes 01 F0 give 0x01F0, 496. Nothing
// checks the range, so the caller must know that At + 1 lies inside Bytes.
uint16_t WordAt(const std::string& Bytes, std::size_t At)
{
    // The uint8_t casts keep a byte of 0x80 or more from being sign-extended and spoiling the
    // other half of the word.
    return static_cast<uint16_t>(uint8_t(Bytes[At]) << 8 | uint8_t(Bytes[At + 1]));
}

// A corpus program with banks: its bytes, and the bank list after its source.
struct TProgram {
    fs::path Name;
    std::string Bytes;
    std::string BankBytes; // after "AmBs" and the count
    uint16_t Count = 0;
};

// Keeps the corpus files that start with "AMOS" and have a bank list with a non-zero count behind
// their source. A missing corpus folder gives an empty list, which makes the fixture skip its
// tests.
std::vector<TProgram> ProgramsWithBanks()
{
    std::vector<TProgram> Programs;
    const fs::path Root = fs::path(LYSTREL_CORPUS).lexically_normal();
    if (!fs::is_directory(Root))
        return Programs;
    for (const fs::path& Name : FilesUnder(Root)) {
        TProgram Program{Name, ReadBytes(Root / Name)};
        // The 20 bytes are the 16-byte header and the source length, so the long read at 16 below
        // stays inside the file.
        if (Program.Bytes.compare(0, 4, "AMOS") != 0 || Program.Bytes.size() < 20)
            continue;
        // The source starts at 20 and the bank list follows it directly: a source of 100 bytes
        // puts "AmBs" at 120.
        const std::size_t At = 20 + LongAt(Program.Bytes, 16);
        // The size test has to come first. It covers "AmBs" and the count word, and compare would
        // throw if At lay past the end of the file.
        if (At + 6 > Program.Bytes.size() || Program.Bytes.compare(At, 4, "AmBs") != 0 || WordAt(Program.Bytes, At + 4) == 0)
            continue;
        Program.Count = WordAt(Program.Bytes, At + 4);
        // Skips the four letters and the count word and runs to the end of the file, so bytes
        // behind the last bank would count as bank bytes too.
        Program.BankBytes = Program.Bytes.substr(At + 6);
        Programs.push_back(Program);
    }
    return Programs;
}

// The .abk files in the order the export gives them: the banks in file order.
std::vector<std::string> BankFilesInOrder(const TBankExport& Export)
{
    std::vector<std::string> Banks;
    for (const TBankFile& File : Export.Files)
        if (File.Name.size() > 4 && File.Name.compare(File.Name.size() - 4, 4, ".abk") == 0)
            Banks.push_back(File.Name);
    return Banks;
}

// The PNG palette of the first colours of 32 $RGB words at At.
std::string ShownPalette(const std::string& Bytes, std::size_t At, std::size_t Colours)
{
    std::string Triples;
    for (std::size_t Colour = 0; Colour < Colours; ++Colour) {
        // A bank stores 32 colours only. A picture of six planes asks for 64, and those from 32 on
        // are expected to be black instead of being read from whatever follows the palette.
        const uint16_t Rgb = Colour < 32 ? WordAt(Bytes, At + 2 * Colour) : 0;
        // Times 17 repeats the four bits in both halves of the byte, so $F80 becomes 255, 136, 0.
        // Bytes needs its namespace here because the parameter of that name hides the function.
        Triples += Amos::Bytes({(Rgb >> 8 & 15) * 17, (Rgb >> 4 & 15) * 17, (Rgb & 15) * 17});
    }
    return Triples;
}

// googletest makes a new fixture for each test, so the corpus is read afresh every time and no
// test sees another's changes. Skipping in SetUp also keeps the test body from running.
class BanksCorpus : public ::testing::Test {
protected:
    void SetUp() override
    {
        Programs = ProgramsWithBanks();
        if (Programs.empty())
            GTEST_SKIP() << "no corpus of real AMOS programs at " << LYSTREL_CORPUS << ", so no bank was checked";
    }
    std::vector<TProgram> Programs;
};

TEST_F(BanksCorpus, EveryBankIsWrittenAsItsOwnBytesWithoutAWord)
{
    for (const TProgram& Program : Programs) {
        SCOPED_TRACE(Program.Name.string());
        const TBankExport Export = CollectBanks(Program.Bytes, false);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(Export.Messages.empty()) << Export.Messages.front();
        auto Files = FilesOf(Export);
        std::string Joined;
        for (const std::string& Name : BankFilesInOrder(Export))
            Joined += Files[Name];
        EXPECT_EQ(BankFilesInOrder(Export).size(), Program.Count);
        EXPECT_TRUE(Joined == Program.BankBytes) << "the banks are the program's bytes after the bank list's head, in order";
    }
}

// Walks each bank by its own sizes: the image count at 4, images from 6, each a 10-byte head and
// its planes, then the palette. The palette comes last, so the colour numbers are collected first
// and the PNGs compared once its place is known.
TEST_F(BanksCorpus, EverySpriteAndIconIsAPngOfItsPlanesInTheBanksPalette)
{
    std::size_t Checked = 0;
    for (const TProgram& Program : Programs) {
        auto Files = FilesOf(CollectBanks(Program.Bytes, false));
        for (const auto& [Name, Bank] : Files) {
            if (Name != "1-sprites.abk" && Name != "2-icons.abk")
                continue;
            SCOPED_TRACE(Program.Name.string() + " " + Name);
            const std::string Folder = Name.substr(0, Name.size() - 4);
            std::size_t At = 6;
            std::vector<std::pair<std::string, std::string>> Images; // name, colour numbers
            // The step of 10 passes the image's head and the body adds the planes. An image 2
            // words wide, 16 lines high and 4 planes deep has 2 * 2 * 16 * 4 = 256 bytes, which
            // puts the next head 266 bytes on.
            for (uint16_t Image = 0; Image < WordAt(Bank, 4); ++Image, At += 10) {
                const uint16_t Width = WordAt(Bank, At), Height = WordAt(Bank, At + 2), Depth = WordAt(Bank, At + 4);
                const std::string Planes = Bank.substr(At + 10, std::size_t(Width) * 2 * Height * Depth);
                At += Planes.size();
                char Number[8];
                std::snprintf(Number, sizeof Number, "%03u", Image + 1u);
                // An empty image keeps its number but gets no file: if the second of three is
                // empty, 001.png and 003.png are expected and 002.png must not exist.
                if (Width * Height * Depth > 0)
                    Images.emplace_back(Folder + "/" + Number + ".png", ColourNumbers(Planes, Width * 2u, Height, Depth));
                else
                    EXPECT_EQ(Files.count(Folder + "/" + Number + ".png"), 0u);
            }
            // At has reached the palette, whose 32 words must end the bank. A wrong step over any
            // image shows up here, before its colours are compared.
            ASSERT_EQ(At + 64, Bank.size());
            for (const auto& [ImageName, Numbers] : Images) {
                // A PNG that was not written is added to the map as an empty text. Inserting into
                // a std::map leaves the iterators and references of the walk around it valid.
                const TPng Png = ReadPng(Files[ImageName]);
                ASSERT_TRUE(Png.Ok) << ImageName;
                EXPECT_EQ(Png.Pixels, Numbers) << ImageName;
                EXPECT_EQ(Png.Palette, ShownPalette(Bank, At, Png.Palette.size() / 3)) << ImageName;
                // One zero byte makes colour 0 fully transparent and leaves the others opaque. It
                // is built by count because the literal "\0" would convert to an empty string.
                // Icons have no transparency at all.
                EXPECT_EQ(Png.Transparency, Name == "1-sprites.abk" ? std::string(1, '\0') : "") << ImageName;
                ++Checked;
            }
        }
    }
    // Without a lower limit the test would pass even if no image had been found to compare.
    EXPECT_GT(Checked, 200u);
    std::cout << Checked << " sprites and icons compared\n";
}

// A packed picture of the corpus: it unpacks using up its picture stream
// exactly (a Pac.Pic. bank leaving 2 POINTS bytes and 1 or 2 RLE bytes
// spare, as every one AMOS saved does), and the PNG holds the colour
// numbers of the planes.
void ExpectPictureAsPacked(std::string_view Picture, const std::string& Png, const std::string& Palette, bool WholeBank)
{
    // The cast comes before the shift, since 1 << 32 does not fit a 32-bit int. Each picture gets
    // a budget of its own, so earlier ones use up nothing of it.
    TDecodeBudget Budget{uint64_t(1) << 32};
    TUnpackedPicture Unpacked;
    std::string Problem;
    // A failed ASSERT leaves this helper only; the calling test goes on with its next picture.
    ASSERT_TRUE(UnpackPicture(Picture, false, Budget, Unpacked, Problem)) << Problem;
    EXPECT_EQ(Unpacked.Missing, 0u);
    EXPECT_EQ(Unpacked.PictureUsed, Unpacked.PictureSize) << "the picture stream is used up";
    if (WholeBank) {
        EXPECT_EQ(Unpacked.PointsSize - Unpacked.PointsUsed, 2u);
        EXPECT_GE(Unpacked.RleSize - Unpacked.RleUsed, 1u);
        EXPECT_LE(Unpacked.RleSize - Unpacked.RleUsed, 2u);
    }
    const TPng Read = ReadPng(Png);
    ASSERT_TRUE(Read.Ok);
    // Each byte of a plane's row holds eight pixels, so 40 bytes per row make a width of 320.
    EXPECT_EQ(Read.Width, Unpacked.BytesPerRow * 8);
    EXPECT_EQ(Read.Height, Unpacked.Height);
    EXPECT_EQ(Read.Pixels, ColourNumbers(Unpacked.Planar, Unpacked.BytesPerRow, Unpacked.Height, Unpacked.Depth));
    EXPECT_EQ(Read.Palette, Palette);
    EXPECT_EQ(Read.Transparency, "");
}

TEST_F(BanksCorpus, EveryPackedPictureAndResourceImageIsAPngOfItsUnpackedPlanes)
{
    std::size_t Pictures = 0, ResourceImages = 0;
    for (const TProgram& Program : Programs) {
        auto Files = FilesOf(CollectBanks(Program.Bytes, false));
        for (const auto& [Name, Bank] : Files) {
            SCOPED_TRACE(Program.Name.string() + " " + Name);
            const std::string Folder = Name.substr(0, Name.size() - 4);
            if (Bank.compare(12, 8, "Pac.Pic.") == 0 && Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".abk") == 0) {
                // Behind the bank's 20-byte head, the plane count stands at 24 and the 32 palette
                // words at 26. They end at 26 + 64 = 90, where the packed picture starts.
                const std::size_t Planes = WordAt(Bank, 20 + 24);
                ExpectPictureAsPacked(std::string_view(Bank).substr(20 + 90), Files[Folder + ".png"], ShownPalette(Bank, 20 + 26, std::size_t(1) << Planes), true);
                ++Pictures;
            }
            // The directory is a count, that many offsets, then the lengths, and the images are
            // its first section. With a count of 4 the offset is at 22 and the length at 22 + 16 =
            // 38. A length of 0 means the bank has no images.
            if (Bank.compare(12, 8, "Resource") != 0 || LongAt(Bank, 20 + 2 + 4 * WordAt(Bank, 20)) == 0)
                continue;
            const std::size_t Section = 20 + LongAt(Bank, 22), SectionEnd = Section + LongAt(Bank, 20 + 2 + 4 * WordAt(Bank, 20));
            const uint16_t Count = WordAt(Bank, Section);
            const std::size_t PaletteAt = Section + 2 + 4 * Count + 4;
            for (uint16_t Image = 0; Image < Count; ++Image) {
                const std::size_t Start = Section + LongAt(Bank, Section + 2 + 4 * Image);
                // No image stores its size here: it ends where the next one starts, and the last
                // at the section's end. Section + 6 + 4 * Image is the table entry after the
                // image's own.
                const std::size_t End = Image + 1 < Count ? Section + LongAt(Bank, Section + 6 + 4 * Image) : SectionEnd;
                char Number[8];
                std::snprintf(Number, sizeof Number, "%03u", Image + 1u);
                const std::string_view Picture = std::string_view(Bank).substr(Start, End - Start);
                ExpectPictureAsPacked(Picture, Files[Folder + "/images/" + Number + ".png"], ShownPalette(Bank, PaletteAt, std::size_t(1) << WordAt(Bank, Start + 14)), false);
                ++ResourceImages;
            }
        }
    }
    EXPECT_GT(Pictures, 5u);
    EXPECT_GT(ResourceImages, 100u);
    std::cout << Pictures << " packed pictures and " << ResourceImages << " Resource images compared\n";
}

// Offsets in a sample bank count from behind its 20-byte head. Each sample has an 8-byte name, its
// rate at 8, its length in bytes at 10 and its sound from 14.
TEST_F(BanksCorpus, EverySampleIsAWavOfItsStoredSoundAtItsStoredRate)
{
    std::size_t Checked = 0;
    for (const TProgram& Program : Programs) {
        auto Files = FilesOf(CollectBanks(Program.Bytes, false));
        for (const auto& [Name, Bank] : Files) {
            if (Bank.compare(0, 4, "AmBk") != 0 || Bank.compare(12, 8, "Samples ") != 0)
                continue;
            SCOPED_TRACE(Program.Name.string() + " " + Name);
            const std::string Folder = Name.substr(0, Name.size() - 4);
            const std::string Data = Bank.substr(20);
            for (uint16_t Sample = 0; Sample < WordAt(Data, 0); ++Sample) {
                const std::size_t At = LongAt(Data, 2 + 4 * Sample);
                std::string Safe;
                // Rebuilds the file name from letters, digits, "-" and "_": "My bell!" as sample 1
                // gives 01-Mybell.wav, and a name with nothing left gives 01.wav. The cast matters
                // because isalnum is undefined for negative values.
                for (char C : Data.substr(At, 8))
                    if (std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == '_')
                        Safe += C;
                char Number[8];
                std::snprintf(Number, sizeof Number, "%02u", Sample + 1u);
                const TWav Wav = ReadWav(Files[Folder + "/" + Number + (Safe.empty() ? "" : "-" + Safe) + ".wav"]);
                ASSERT_TRUE(Wav.Ok) << Number;
                EXPECT_EQ(Wav.Rate, WordAt(Data, At + 8));
                EXPECT_TRUE(Wav.Samples == Data.substr(At + 14, LongAt(Data, At + 10))) << Number;
                ++Checked;
            }
        }
    }
    EXPECT_GE(Checked, 10u);
    std::cout << Checked << " samples compared\n";
}

TEST_F(BanksCorpus, EveryMusicInstrumentIsAWavOfItsSoundAtTheNominalRate)
{
    std::size_t Checked = 0, Loops = 0;
    for (const TProgram& Program : Programs) {
        auto Files = FilesOf(CollectBanks(Program.Bytes, false));
        for (const auto& [Name, Bank] : Files) {
            if (Bank.compare(0, 4, "AmBk") != 0 || Bank.compare(12, 8, "Music   ") != 0)
                continue;
            SCOPED_TRACE(Program.Name.string() + " " + Name);
            const std::string Data = Bank.substr(20);
            const std::size_t Table = LongAt(Data, 0);
            std::size_t SoundEnd = 0;
            for (uint16_t Instrument = 0; Instrument < WordAt(Data, Table); ++Instrument) {
                // The table opens with its count word and each entry takes 32 bytes, so the third
                // starts at Table + 66. Sound offsets inside an entry count from the table as
                // well.
                const std::size_t Entry = Table + 2 + 32 * Instrument;
                std::string Safe;
                // Unlike sample names, these lose "-" and "_" too, and the number is joined by "-"
                // even if nothing is left.
                for (char C : Data.substr(Entry + 16, 16))
                    if (std::isalnum(static_cast<unsigned char>(C)))
                        Safe += C;
                char Number[8];
                std::snprintf(Number, sizeof Number, "%02u", Instrument + 1u);
                const TWav Wav = ReadWav(Files[Name.substr(0, Name.size() - 4) + "/instruments/" + Number + "-" + Safe + ".wav"]);
                ASSERT_TRUE(Wav.Ok) << Number;
                EXPECT_EQ(Wav.Rate, 8287u);
                const std::size_t Start = Table + LongAt(Data, Entry);
                // Lengths are in words, so 500 means 1000 bytes. When the length word at 14 is 0,
                // the one at 8 stands in for it.
                const std::size_t Length = 2u * (WordAt(Data, Entry + 14) != 0 ? WordAt(Data, Entry + 14) : WordAt(Data, Entry + 8));
                EXPECT_TRUE(Wav.Samples == Data.substr(Start, Length)) << Number;
                // A loop of two words or fewer counts as none.
                const std::size_t Looped = WordAt(Data, Entry + 10);
                EXPECT_EQ(Wav.Looped, Looped > 2) << Number;
                if (Wav.Looped) {
                    // Loop points count from the sound's first byte, and the last one is
                    // inclusive: a loop of 8 words starting at 100 ends at 100 + 16 - 1 = 115.
                    EXPECT_EQ(Wav.LoopFirst, Table + LongAt(Data, Entry + 4) - Start) << Number;
                    EXPECT_EQ(Wav.LoopLast, Wav.LoopFirst + 2 * Looped - 1) << Number;
                    ++Loops;
                }
                // The entries need not follow the order of their sounds, so the furthest end is
                // kept instead of the last.
                SoundEnd = std::max(SoundEnd, Start + Length);
                ++Checked;
            }
            EXPECT_EQ(SoundEnd, LongAt(Data, 4)) << "the last sound ends where the songs begin";
        }
    }
    EXPECT_GE(Checked, 10u);
    EXPECT_GE(Loops, 1u);
    std::cout << Checked << " music instruments compared, " << Loops << " of them looped\n";
}

// The files of a bank's own, its index line aside.
std::map<std::string, std::string> WithoutIndex(const TBankExport& Export)
{
    auto Files = FilesOf(Export);
    Files.erase("index.txt");
    return Files;
}

// Where an entry plays its whole sound before any loop, its length word may
// be 0, as some banks have it: the instruments are the same without it.
TEST_F(BanksCorpus, MusicWithoutLengthWordsGivesTheSameInstruments)
{
    std::size_t Checked = 0;
    for (const TProgram& Program : Programs) {
        for (const auto& [Name, Bank] : FilesOf(CollectBanks(Program.Bytes, false))) {
            if (Bank.compare(0, 4, "AmBk") != 0 || Bank.compare(12, 8, "Music   ") != 0)
                continue;
            SCOPED_TRACE(Program.Name.string() + " " + Name);
            std::string Zeroed = Bank;
            // Counts from the start of the bank, head included, since the words are cleared in a
            // copy of the whole bank.
            const std::size_t Table = 20 + LongAt(Bank, 20);
            bool Whole = true;
            for (uint16_t Instrument = 0; Instrument < WordAt(Bank, Table); ++Instrument) {
                const std::size_t Entry = Table + 2 + 32 * Instrument;
                // Both words must agree in every entry. Otherwise the fallback to the word at 8
                // would rightly give another length, and the bank is passed over.
                Whole = Whole && WordAt(Bank, Entry + 14) == WordAt(Bank, Entry + 8);
                Zeroed[Entry + 14] = Zeroed[Entry + 15] = '\0';
            }
            if (!Whole)
                continue;
            auto Before = WithoutIndex(CollectBanks(Bank, false)), After = WithoutIndex(CollectBanks(Zeroed, false));
            // Only the WAV files are compared, because the bank's own .abk differs by the cleared
            // words.
            for (auto& Files : {&Before, &After})
                for (auto File = Files->begin(); File != Files->end();)
                    File = File->first.find(".wav") == std::string::npos ? Files->erase(File) : std::next(File);
            EXPECT_EQ(Before.size(), WordAt(Bank, Table));
            EXPECT_TRUE(Before == After);
            ++Checked;
        }
    }
    EXPECT_GE(Checked, 1u);
}


// Gives the same banks in three ways: inside the program, as a bank list without the program, and
// one at a time. The first two must agree in every file, the index included; the single banks are
// joined and compared without it.
TEST_F(BanksCorpus, LooseBankFilesGiveWhatTheProgramGives)
{
    for (const TProgram& Program : Programs) {
        SCOPED_TRACE(Program.Name.string());
        const TBankExport Whole = CollectBanks(Program.Bytes, false);
        const TBankExport Several = CollectBanks("AmBs" + Word(Program.Count) + Program.BankBytes, false);
        EXPECT_TRUE(FilesOf(Several) == FilesOf(Whole)) << "an .abs of the program's banks";
        auto Expected = WithoutIndex(Whole);
        std::map<std::string, std::string> FromSingles;
        auto Files = FilesOf(Whole);
        for (const std::string& Name : BankFilesInOrder(Whole)) {
            const TBankExport Single = CollectBanks(Files[Name], false);
            EXPECT_TRUE(Single.Messages.empty());
            // insert keeps the file already there when two banks give the same name, so a clash
            // does not replace the earlier content.
            for (const auto& File : WithoutIndex(Single))
                FromSingles.insert(File);
        }
        EXPECT_TRUE(FromSingles == Expected) << "each bank alone as an .abk";
    }
}

} // namespace
