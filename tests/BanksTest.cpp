// The banks of a file as files: small banks built from bytes, each kind's
// layout, and hostile sizes, read back as a user's tools would read them.
#include "BankBytes.h"
#include "BankFileReaders.h"
#include "BankExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <random>

using namespace Amos;

namespace {

// Joins an export's messages, each ended by a newline, into one string, so that a test can compare
// the lot at once: an empty string means the export had nothing to report, and an exact match also
// rules out extra messages. The tests build a bank from bytes, pass it to CollectBanks without
// touching the disk, look up the resulting files by name and decode the PNG or WAV to compare its
// contents.
std::string AllMessages(const TBankExport& Export)
{
    std::string Text;
    for (const std::string& Message : Export.Messages)
        Text += Message + "\n";
    return Text;
}

// The planes of one row of 8 pixels with these colour numbers.
std::string PlanesOfRow(const std::vector<int>& Pixels, int Depth)
{
    // One byte holds a plane's 8 pixels, so the row may have at most 8. Bit P of a colour number
    // goes to byte P, with the first pixel in the top bit: 33 in first place has bits 0 and 5 and
    // sets 0x80 in planes 0 and 5.
    std::string Planes(Depth, '\0');
    for (int Plane = 0; Plane < Depth; ++Plane)
        for (std::size_t At = 0; At < Pixels.size(); ++At)
            if (Pixels[At] & (1 << Plane))
                Planes[Plane] = static_cast<char>(Planes[Plane] | (0x80 >> At));
    return Planes;
}

// Each colour has 4 bits a channel, and the PNG repeats the digit to fill 8 bits: 0x48C becomes 44
// 88 CC.
const std::vector<uint16_t> Colours = {0x000, 0xF00, 0x48C, 0x00F};

TEST(SpriteBank, EachImageIsAnIndexedPngWithThePalettesColoursAndColour0Clear)
{
    // 16 x 2, 2 planes: row 0 has colours 3 (left) and 1 (right), row 1 is all 2.
    const std::string Planes = Bytes({0x80, 0x01, 0x00, 0x00, 0x80, 0x00, 0xFF, 0xFF});
    // Three slots: the picture above, an empty one, and 16 pixels of colour 1. The empty slot
    // keeps its number, so the last picture is 003.png, and the index still counts 3 images.
    const std::string Bank = ImageBank({{1, 2, 2, 3, 4, Planes}, {}, {1, 1, 1, 0, 0, Bytes({0xFF, 0xFF})}}, Colours);
    const TBankExport Export = CollectBanks(ProgramWithBanks({Bank}), false);
    auto Files = FilesOf(Export);
    EXPECT_EQ(AllMessages(Export), "");
    EXPECT_EQ(Files["1-sprites.abk"], Bank);
    // Asked with count, because the [] used elsewhere adds an empty entry for a name that is not
    // there.
    EXPECT_EQ(Files.count("1-sprites/002.png"), 0u) << "an empty slot has no picture";
    const TPng Png = ReadPng(Files["1-sprites/001.png"]);
    ASSERT_TRUE(Png.Ok);
    EXPECT_EQ(Png.Width, 16u);
    EXPECT_EQ(Png.Height, 2u);
    // PNG colour type 3 is a palette image, one colour number a pixel here.
    EXPECT_EQ(Png.ColourType, 3);
    EXPECT_EQ(Png.Palette, Bytes({0, 0, 0, 0xFF, 0, 0, 0x44, 0x88, 0xCC, 0, 0, 0xFF}));
    // One transparency entry of 0 makes colour 0 clear; PNG treats palette entries without one as
    // opaque.
    EXPECT_EQ(Png.Transparency, std::string(1, '\0'));
    // 16 x 2 pixels, a byte each: places 0 and 15 are the ends of row 0, and row 1 begins at place
    // 16.
    std::string Expected(32, '\0');
    Expected[0] = 3;
    Expected[15] = 1;
    std::fill(Expected.begin() + 16, Expected.end(), '\2');
    EXPECT_EQ(Png.Pixels, Expected);
    EXPECT_EQ(ReadPng(Files["1-sprites/003.png"]).Pixels, std::string(16, '\1'));

    const TPng Sheet = ReadPng(Files["1-sprites/sheet.png"]);
    ASSERT_TRUE(Sheet.Ok);
    EXPECT_EQ(Sheet.Pixels.substr(0, 16), Expected.substr(0, 16)) << "the first image stands at the top left";
    const std::string Index = Files["index.txt"];
    EXPECT_NE(Index.find("\r\n1 sprites " + std::to_string(Bank.size()) + " bytes, flags -: 1-sprites.abk, 3 images in 1-sprites/, 1-sprites/sheet.png\r\n"),
              std::string::npos)
        << Index;
    EXPECT_NE(Index.find("  1-sprites/001.png 16x2, 2 planes, hot spot 3,4\r\n"), std::string::npos) << Index;
    EXPECT_NE(Index.find("  1-sprites/002.png 0x0, 0 planes, hot spot 0,0: empty, not written\r\n"), std::string::npos) << Index;
}

TEST(SpriteBank, IconsAreBankTwoAndOpaque)
{
    // The same layout under the AmIc mark. It holds no bank number, so the 2 in the file names
    // follows from the kind. The bank is given alone here, without a program in front.
    const std::string Bank = ImageBank({{1, 1, 1, 0, 0, Bytes({0xF0, 0x0F})}}, Colours, "AmIc");
    auto Files = FilesOf(CollectBanks(Bank, false));
    EXPECT_EQ(Files["2-icons.abk"], Bank);
    const TPng Png = ReadPng(Files["2-icons/001.png"]);
    ASSERT_TRUE(Png.Ok);
    // No transparency chunk at all, in contrast to sprites, whose colour 0 is clear.
    EXPECT_EQ(Png.Transparency, "");
    EXPECT_EQ(Png.Pixels, ColourNumbers(Bytes({0xF0, 0x0F}), 2, 1, 1));
}

// Images of Depth planes, each Width words × Height, and where the sheet
// puts them: the sheet's colour numbers are theirs at those places, on 0.
struct TSheetImage {
    // Width counts words of 16 pixels and Height counts lines, while X and Y below are pixels on
    // the sheet.
    uint16_t Width, Height;
    int Colour;
    uint32_t X, Y;
};

TEST(SpriteBank, TheSheetSetsTheImagesSideBySideInRowsThatNeverOverlap)
{
    // Rows as wide as 320 pixels: the second image would end at 322, so a
    // new row starts 2 below the first image; the third fits beside it.
    const TSheetImage Shown[] = {{10, 3, 1, 0, 0}, {10, 2, 2, 0, 5}, {1, 4, 3, 162, 5}};
    // The third image ends at 162 + 16 = 178 across and 5 + 4 = 9 down, and nothing reaches
    // further.
    const uint32_t Width = 178, Height = 9;
    std::vector<TImageBytes> Images;
    std::string Expected(Width * Height, '\0');
    for (const TSheetImage& Image : Shown) {
        // The bytes of one plane: for the first image 10 words x 2 x 3 lines = 60.
        const std::size_t Plane = std::size_t(Image.Width) * 2 * Image.Height;
        std::string Planes(2 * Plane, '\0');
        // Filling the planes of the colour's set bits gives one flat colour: 1 fills plane 0, 2
        // fills plane 1, 3 fills both.
        for (int Bit = 0; Bit < 2; ++Bit)
            if (Image.Colour & (1 << Bit))
                std::fill_n(Planes.begin() + Bit * Plane, Plane, '\xFF');
        Images.push_back({Image.Width, Image.Height, 2, 0, 0, Planes});
        // Paints the same rectangle on the expected sheet, row by row. What no image covers, the
        // gaps of 2 included, stays 0.
        for (uint32_t Row = 0; Row < Image.Height; ++Row)
            std::fill_n(Expected.begin() + (Image.Y + Row) * Width + Image.X, Image.Width * 16, char(Image.Colour));
    }
    auto Files = FilesOf(CollectBanks(ImageBank(Images, Colours), false));
    const TPng Sheet = ReadPng(Files["1-sprites/sheet.png"]);
    ASSERT_TRUE(Sheet.Ok);
    EXPECT_EQ(Sheet.Width, Width);
    EXPECT_EQ(Sheet.Height, Height);
    EXPECT_TRUE(Sheet.Pixels == Expected) << "each image at its place, colour 0 between them";
}

TEST(SpriteBank, AnImageWhoseDataPassesAChunkIsWrittenInChunksThatReadBackWhole)
{
    // 8 planes of noise: colour numbers that do not compress, 2 MB of them.
    std::mt19937 Random(43);
    std::string Planes(512 * 512 * 8, '\0');
    for (char& Byte : Planes)
        Byte = static_cast<char>(Random());
    // 256 words are 512 bytes a line, so 512 lines of 8 planes use up exactly the noise made
    // above. The generator's fixed seed makes it the same in every run.
    const std::string Png = FilesOf(CollectBanks(ImageBank({{256, 512, 8, 0, 0, Planes}}, Colours), false))["1-sprites/001.png"];
    int DataChunks = 0;
    // Walks the PNG's chunks after its 8-byte signature. A chunk is 4 bytes of length, 4 of type,
    // the data and 4 of checksum, so the next one starts 12 bytes plus the length further on.
    for (std::size_t At = 8; At + 12 <= Png.size(); At += 12 + LongAt(Png, At))
        DataChunks += Png.compare(At + 4, 4, "IDAT") == 0;
    EXPECT_GE(DataChunks, 2);
    const TPng Read = ReadPng(Png);
    ASSERT_TRUE(Read.Ok);
    // The picture is 4096 x 512 pixels, 2 MB of colour numbers, so the comparison is kept out of a
    // failure's output.
    EXPECT_TRUE(Read.Pixels == ColourNumbers(Planes, 512, 512, 8));
}

// Pictures packed by hand: the bytes each stream holds, and the planes they give.
struct TPackedCase {
    const char* Shows;
    // Width is in bytes, 8 pixels each. A lump is a band LumpHeight lines tall, so the picture has
    // Lumps x LumpHeight lines.
    uint16_t Width, Lumps, LumpHeight, Planes;
    // PictureStream holds the byte values, Rle one bit for each output byte, and Points one bit
    // for each RLE byte.
    std::string PictureStream, Points, Rle;
    std::string Planar; // plane by plane, row by row
};

std::string PictureOf(const TPackedCase& Case)
{
    return PackedPictureBytes(Case.Width, Case.Lumps, Case.LumpHeight, Case.Planes, Case.PictureStream, Case.Points, Case.Rle);
}

TEST(PackedPicture, HandPackedPicturesUnpackAsTheirStreamsSay)
{
    // The first picture byte is only the starting value. In the first case RLE 0x88 is 1000 1000:
    // the first bit reads F0, three clear bits repeat it, the fifth reads 0F and the rest repeat
    // that, giving four of each. The last two cases differ in the POINTS bit taken after 8 RLE
    // bits: set, it fetches a new RLE byte; clear, the old 0x80 is used again, so 6 is read either
    // way.
    const TPackedCase Cases[] = {
        {"an RLE bit reads the next picture byte, a clear one repeats it", 1, 1, 8, 1, Bytes({0x11, 0xF0, 0x0F}), Bytes({0x00}), Bytes({0x88}),
         Bytes({0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F})},
        {"a first POINTS bit set replaces the first RLE byte", 1, 1, 8, 1, Bytes({0x11, 0xAA}), Bytes({0x80}), Bytes({0x00, 0x80}),
         std::string(8, '\xAA')},
        {"each column runs down its lump's lines", 2, 1, 2, 1, Bytes({0, 1, 2, 3, 4}), Bytes({0}), Bytes({0xF0}), Bytes({1, 3, 2, 4})},
        {"lumps follow one another down the picture", 2, 2, 1, 1, Bytes({0, 1, 2, 3, 4}), Bytes({0}), Bytes({0xF0}), Bytes({1, 2, 3, 4})},
        {"planes come one after the other", 1, 1, 1, 2, Bytes({0, 0x80, 0x40}), Bytes({0}), Bytes({0xC0}), Bytes({0x80, 0x40})},
        {"after 8 RLE bits a POINTS bit set reads the next RLE byte", 1, 1, 16, 1, Bytes({0, 5, 6}), Bytes({0x40}), Bytes({0x80, 0x80}),
         Bytes({5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6})},
        {"after 8 RLE bits a clear POINTS bit keeps the RLE byte", 1, 1, 16, 1, Bytes({0, 5, 6}), Bytes({0x00}), Bytes({0x80, 0x00}),
         Bytes({5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6})},
    };
    for (const TPackedCase& Case : Cases) {
        SCOPED_TRACE(Case.Shows);
        // PictureOf gives the packed picture alone; PictureBankData puts the screen's mode, plane
        // count and colours in front of it.
        const std::string Bank = MemoryBank(5, 1, "Pac.Pic.", PictureBankData(0x1200, Case.Planes, Colours, PictureOf(Case)));
        const TBankExport Export = CollectBanks(Bank, false);
        auto Files = FilesOf(Export);
        // A picture that unpacks properly must cause no message, so a stream running out early
        // would show here too.
        EXPECT_EQ(AllMessages(Export), "");
        const TPng Png = ReadPng(Files["5-picture.png"]);
        ASSERT_TRUE(Png.Ok);
        EXPECT_EQ(Png.Width, Case.Width * 8u);
        EXPECT_EQ(Png.Height, std::size_t(Case.Lumps) * Case.LumpHeight);
        EXPECT_EQ(Png.Transparency, "") << "pictures are opaque";
        EXPECT_EQ(Png.Pixels, ColourNumbers(Case.Planar, Case.Width, std::size_t(Case.Lumps) * Case.LumpHeight, Case.Planes));
    }
}

// CPU seconds spent by Run: a picture that asks for nothing is read in
// milliseconds, so a bound of seconds fails only when a loop runs on counts
// alone (such a picture took 20 s, and 65,535 of them would take days).
template <typename TRun> double CpuSeconds(TRun Run)
{
    const std::clock_t Start = std::clock();
    Run();
    return double(std::clock() - Start) / CLOCKS_PER_SEC;
}

// A Resource bank whose images section holds Count images, every one at Image.
std::string ResourceOfImages(uint16_t Count, const std::string& Image)
{
    // The image follows the count (2), the offsets (4 each), two words (4) and a palette of 32
    // colours (64). With 65,535 offsets that is 262,210 bytes from the start of the section.
    const std::size_t ImageAt = 2 + 4 * std::size_t(Count) + 4 + 64;
    std::string Images = Word(Count);
    // The strict comparison ends the loop at a Count of 0xFFFF: At stops on 65,535 and is never
    // raised past what 16 bits hold.
    for (uint16_t At = 0; At < Count; ++At)
        Images += Long(static_cast<int32_t>(ImageAt));
    Images += Word(4) + Word(0) + Palette(Colours) + Image;
    // One section in the table: 2 bytes of count and 8 for the section's offset and size, so the
    // images start at 10.
    return MemoryBank(16, 1, "Resource", Word(1) + Long(2 + 8) + Long(static_cast<int32_t>(Images.size())) + Images);
}

// A count of 0 leaves a picture no bytes, however large the other counts:
// it is told as empty and costs no more than its header, alone or as each
// of the 65,535 images of a Resource bank.
TEST(PackedPicture, APictureOfNoBytesCostsNothingWhateverItsOtherCounts)
{
    // The size is the product of width, lumps, lump height and planes. In each case one count is 0
    // and cancels others that would ask for huge loops; the last case has no streams either.
    const TPackedCase Cases[] = {
        {"lump height 0", 0xFFFF, 0xFFFF, 0, 8, Bytes({0}), Bytes({0}), Bytes({0}), ""},
        {"width 0", 0, 0xFFFF, 0xFFFF, 8, Bytes({0}), Bytes({0}), Bytes({0}), ""},
        {"lumps 0", 0xFFFF, 0, 0xFFFF, 8, Bytes({0}), Bytes({0}), Bytes({0}), ""},
        {"planes 0", 0xFFFF, 0xFFFF, 0xFFFF, 0, Bytes({0}), Bytes({0}), Bytes({0}), ""},
        {"all 0, no streams", 0, 0, 0, 0, "", "", "", ""},
    };
    for (const TPackedCase& Case : Cases) {
        SCOPED_TRACE(Case.Shows);
        const std::string Picture = PictureOf(Case), ManyImages = ResourceOfImages(0xFFFF, Picture);
        const std::string Bank = MemoryBank(5, 1, "Pac.Pic.", PictureBankData(0x1200, 8, Colours, Picture));
        TBankExport Alone, Resource;
        // The export runs inside the timed call and is kept, so that the checks after it look at
        // the result that was timed.
        EXPECT_LT(CpuSeconds([&] { Alone = CollectBanks(Bank, false); }), 2.0);
        EXPECT_NE(AllMessages(Alone).find("5-picture: picture with no pixels, only the bank written\n"), std::string::npos) << AllMessages(Alone);
        EXPECT_EQ(FilesOf(Alone).count("5-picture.png"), 0u);
        EXPECT_LT(CpuSeconds([&] { Resource = CollectBanks(ManyImages, false); }), 2.0);
        // Alone, an empty picture is reported in a message. As images of a Resource bank 65,535
        // such lines would bury the rest, and the export stays silent.
        EXPECT_EQ(AllMessages(Resource), "");
        EXPECT_EQ(Resource.Files.size(), 2u) << "the bank and its index, no image";
        EXPECT_NE(FilesOf(Resource)["index.txt"].find("65535 images in 16-resource/images/"), std::string::npos);
    }
}

TEST(PackedPicture, ExtraHalfBriteShowsColours32To63AsTheFirst32Halved)
{
    // The row mixes numbers below and above 32: 33 and 34 must show as colours 1 and 2 at half
    // strength, 63 as 31.
    const std::string Planes = PlanesOfRow({33, 1, 63, 0, 32, 2, 31, 34}, 6);
    const std::string Bank = MemoryBank(5, 1, "Pac.Pic.", PictureBankData(0x6200, 6, {0x000, 0xFFF, 0x48C}, PackedPicture(1, 1, 1, 6, Planes)));
    auto Files = FilesOf(CollectBanks(Bank, false));
    const TPng Png = ReadPng(Files["5-picture.png"]);
    ASSERT_TRUE(Png.Ok);
    EXPECT_EQ(Png.ColourType, 3);
    // 64 entries, 32 stored and 32 derived. The size is asserted first because substr throws when
    // it starts past the end.
    ASSERT_EQ(Png.Palette.size(), 64u * 3);
    // Halving works on the 4-bit channels, before they are widened: F becomes 7, shown as 77, and
    // 48C becomes 246, shown as 22 44 66.
    EXPECT_EQ(Png.Palette.substr(33 * 3, 3), Bytes({0x77, 0x77, 0x77}));
    EXPECT_EQ(Png.Palette.substr(34 * 3, 3), Bytes({0x22, 0x44, 0x66}));
    EXPECT_EQ(Png.Palette.substr(1 * 3, 3), Bytes({0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Png.Pixels, Bytes({33, 1, 63, 0, 32, 2, 31, 34})) << "the colour numbers are kept";
    EXPECT_NE(Files["index.txt"].find("extra half-brite"), std::string::npos);
}

// Planes are held whole while a picture's rows are made, so a picture of
// more than 32 MB of them is refused before any is unpacked: on 32 bits the
// second one's colour numbers would pass what a size holds.
TEST(PackedPicture, APictureOfMoreThanIsHeldAtOnceIsRefusedBeforeAnythingIsMade)
{
    // The figure in a message is width in bytes x lumps x lump height x planes: 8192 x 1024 x 8 x
    // 1 = 67,108,864, twice the limit of 33,554,432. The second picture's 536,870,912 bytes would
    // make 8 times as many colour numbers, 4,294,967,296, one more than 32 bits hold.
    const struct {
        const char* Shows;
        std::string Picture, Message;
    } Cases[] = {
        {"1 MB for 65,536 x 8,192 pixels of one plane", FlatPicture(8192, 1024, 8, 1),
         "5-picture: picture of 67108864 bytes, more than the 33554432 held at once, only the bank written\n"},
        {"8 MB for 4 GB of colour numbers", FlatPicture(8192, 8192, 8, 1),
         "5-picture: picture of 536870912 bytes, more than the 33554432 held at once, only the bank written\n"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Shows);
        const TBankExport Export = CollectBanks(MemoryBank(5, 1, "Pac.Pic.", PictureBankData(0, 1, Colours, Case.Picture)), false);
        EXPECT_EQ(AllMessages(Export), Case.Message);
        EXPECT_EQ(FilesOf(Export).count("5-picture.png"), 0u);
    }
}

// Pixels holds the 8 colour numbers of one row, and Rgb the 3 bytes each of them must become.
struct THamCase {
    int Depth;
    std::vector<int> Pixels;
    std::string Rgb;
};

TEST(PackedPicture, HoldAndModifyShowsEachPixelFromTheOneToItsLeft)
{
    // The top two bits of a number choose what it does: 0 takes a base colour, 1 sets blue, 2 red,
    // 3 green. With 6 planes 0x2F is red F, so 11 22 33 turns into FF 22 33. With 8 planes 0xBF
    // carries 3F in six bits: shifted up by two it is FC, and the low two bits of the old 11 make
    // it FD.
    const THamCase Cases[] = {
        // base colour 1, then red, green and blue set in turn; base colour 0; red 0; green 15; blue 1
        {6, {0x01, 0x2F, 0x35, 0x1A, 0x00, 0x20, 0x3F, 0x11},
         Bytes({0x11, 0x22, 0x33, 0xFF, 0x22, 0x33, 0xFF, 0x55, 0x33, 0xFF, 0x55, 0xAA, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0x11})},
        // with 8 planes a change sets the top 6 of the channel's 8 bits and keeps the low 2
        {8, {0x01, 0xBF, 0xC1, 0x60, 0x00, 0x00, 0x00, 0x00},
         Bytes({0x11, 0x22, 0x33, 0xFD, 0x22, 0x33, 0xFD, 0x06, 0x33, 0xFD, 0x06, 0x83, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (const THamCase& Case : Cases) {
        SCOPED_TRACE(Case.Depth);
        const uint16_t Planes = static_cast<uint16_t>(Case.Depth);
        // 0x0A00 has the 0x0800 bit set, the one that makes the mode hold-and-modify.
        const std::string Data = PictureBankData(0x0A00, Planes, {0x000, 0x123}, PackedPicture(1, 1, 1, Planes, PlanesOfRow(Case.Pixels, Case.Depth)));
        auto Files = FilesOf(CollectBanks(MemoryBank(5, 1, "Pac.Pic.", Data), false));
        const TPng Png = ReadPng(Files["5-picture.png"]);
        ASSERT_TRUE(Png.Ok);
        // PNG colour type 2 is RGB. Each pixel depends on its neighbour, so colour numbers with a
        // palette could not carry the result.
        EXPECT_EQ(Png.ColourType, 2);
        EXPECT_EQ(Png.Pixels, Case.Rgb);
        EXPECT_NE(Files["index.txt"].find("hold-and-modify"), std::string::npos);
    }
}

// The planes of rows of 8 pixels with these colour numbers, plane by plane.
std::string PlanesOfRows(const std::vector<std::vector<int>>& Rows, int Depth)
{
    // A plane's bytes for the rows lie together: row R of plane P is at P x rows + R, so the bytes
    // PlanesOfRow gives for one row end up apart.
    std::string Planes(Rows.size() * Depth, '\0');
    for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
        const std::string One = PlanesOfRow(Rows[Row], Depth);
        for (int Plane = 0; Plane < Depth; ++Plane)
            Planes[Plane * Rows.size() + Row] = One[Plane];
    }
    return Planes;
}

TEST(PackedPicture, HoldAndModifyStartsEachRowFromColour0)
{
    // Row 0 ends on base colour 1; row 1 starts by setting red alone.
    const struct {
        // For both depths the right answer has green and blue 0, taken from colour 0. Carried over
        // from the row above, they would show 22 and 33. With 8 planes red is FC, not FF, because
        // the two low bits held are those of 0.
        int Depth;
        int SetRed;
        std::string Rgb;
    } Cases[] = {{6, 0x2F, Bytes({0xFF, 0, 0})}, {8, 0xBF, Bytes({0xFC, 0, 0})}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Depth);
        const uint16_t Planes = static_cast<uint16_t>(Case.Depth);
        const std::string Planar = PlanesOfRows({std::vector<int>(8, 0x01), std::vector<int>(8, Case.SetRed)}, Case.Depth);
        const std::string Data = PictureBankData(0x0A00, Planes, {0x000, 0x123}, PackedPicture(1, 1, 2, Planes, Planar));
        const TPng Png = ReadPng(FilesOf(CollectBanks(MemoryBank(5, 1, "Pac.Pic.", Data), false))["5-picture.png"]);
        ASSERT_TRUE(Png.Ok);
        // Two rows of 8 pixels at 3 bytes, 48 in all; the second row therefore starts at byte 24.
        ASSERT_EQ(Png.Pixels.size(), 2u * 8 * 3);
        EXPECT_EQ(Png.Pixels.substr(0, 3), Bytes({0x11, 0x22, 0x33}));
        EXPECT_EQ(Png.Pixels.substr(8 * 3, 3), Case.Rgb) << "not from the row above's last pixel";
    }
}

TEST(PackedPicture, OnlySixPlanesAreExtraHalfBrite)
{
    // Colours 32 to 63 of 8 planes are colours of their own, black where the bank stores none.
    const std::string Planes = PlanesOfRow({33, 1, 63, 0, 32, 2, 31, 34}, 8);
    // The bank has 8 planes, yet its mode 0x0200 lacks the hold-and-modify bit, so the numbers go
    // straight to a palette of 256.
    const std::string Bank = MemoryBank(5, 1, "Pac.Pic.", PictureBankData(0x0200, 8, {0x000, 0xFFF, 0x48C}, PackedPicture(1, 1, 1, 8, Planes)));
    auto Files = FilesOf(CollectBanks(Bank, false));
    const TPng Png = ReadPng(Files["5-picture.png"]);
    ASSERT_TRUE(Png.Ok);
    ASSERT_EQ(Png.Palette.size(), 256u * 3);
    EXPECT_EQ(Png.Palette.substr(32 * 3, 32 * 3), std::string(32 * 3, '\0'));
    EXPECT_EQ(Png.Palette.substr(1 * 3, 3), Bytes({0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Files["index.txt"].find("extra half-brite"), std::string::npos);
}

// A Resource bank of one section: images on a screen of Mode, each image
// offset given, all of them Image's.
std::string ResourceOfImages(uint16_t Mode, const std::vector<uint16_t>& Colours_, const std::string& Image, std::size_t Count)
{
    // Unlike its namesake with two parameters, this one returns the bank's data without the bank
    // header, which the caller adds with MemoryBank.
    std::string Head = Word(static_cast<uint16_t>(Count));
    // Counts what stands before the image: the count, the offsets, two words, a palette of 64
    // bytes and three more words. It has to change whenever the line that adds those fields does.
    const std::size_t ImageAt = 2 + 4 * Count + 2 + 2 + 64 + 2 + 2 + 2;
    for (std::size_t At = 0; At < Count; ++At)
        Head += Long(static_cast<int32_t>(ImageAt));
    Head += Word(64) + Word(Mode) + Palette(Colours_) + Word(0) + Word(9) + Word(0xABCD);
    const std::string Images = Head + Image;
    return Word(1) + Long(2 + 8) + Long(static_cast<int32_t>(Images.size())) + Images;
}

TEST(ResourceBank, ImagesOnAHoldAndModifyScreenAreRgb)
{
    const std::vector<int> Row = {0x01, 0x2F, 0x35, 0x1A, 0x00, 0x20, 0x3F, 0x11};
    const std::string Image = PackedPicture(1, 1, 1, 6, PlanesOfRow(Row, 6));
    // Both modes have 6 planes and differ in the 0x0800 bit alone: with it the images are RGB,
    // without it extra half-brite.
    for (const uint16_t Mode : {0x6A00, 0x6200}) {
        const TPng Png = ReadPng(FilesOf(CollectBanks(MemoryBank(16, 1, "Resource", ResourceOfImages(Mode, {0x000, 0x123}, Image, 1)), false))[
            "16-resource/images/001.png"]);
        ASSERT_TRUE(Png.Ok) << Mode;
        if (Mode & 0x0800) {
            EXPECT_EQ(Png.ColourType, 2);
            EXPECT_EQ(Png.Pixels.substr(0, 6), Bytes({0x11, 0x22, 0x33, 0xFF, 0x22, 0x33}));
        } else {
            EXPECT_EQ(Png.ColourType, 3) << "extra half-brite keeps the colour numbers";
        }
    }
}

// Images that share their bytes are paid for one by one: a small bank of a
// hundred offsets to one picture of 64 KB, packed to a few bytes, decodes
// no more than its size allows.
TEST(ResourceBank, EachPackedImageIsPaidFromTheBudget)
{
    // 64 x 128 x 8 = 65,536 bytes of planes for one image, so the 100 images would make 6.4 MB of
    // planes.
    constexpr uint16_t Width = 64, Lumps = 128, LumpHeight = 8;
    constexpr std::size_t Size = std::size_t(Width) * Lumps * LumpHeight, Count = 100;
    // One picture byte, POINTS and RLE all zero bits: every byte repeats the first.
    const std::string Points(Size / 64 + 2, '\0');
    // The header is 4 + 6 x 2 + 2 x 4 = 24 bytes, which puts the single picture byte at 24 and
    // POINTS at 25. The RLE offset comes first of the two and points past POINTS. POINTS needs one
    // bit for every 64 output bytes, hence its size.
    const std::string Image = Long(0x06071963) + Word(0) + Word(0) + Word(Width) + Word(Lumps) + Word(LumpHeight) + Word(1) +
                              Long(static_cast<int32_t>(25 + Points.size())) + Long(25) + Bytes({0xAA}) + Points + Bytes({0, 0});
    const std::string Bank = MemoryBank(16, 1, "Resource", ResourceOfImages(0x1200, Colours, Image, Count));
    // Keeps the case honest: if the bank itself grew large, its budget would grow too and the
    // limit would no longer be reached.
    ASSERT_LT(Bank.size(), 4096u);
    const TBankExport Export = CollectBanks(Bank, false);
    std::size_t Written = 0;
    for (const TBankFile& File : Export.Files)
        Written += File.Name.find("/images/") != std::string::npos;
    // The first image must still be paid for; a refusal of them all would pass the check below for
    // the wrong reason.
    EXPECT_GE(Written, 1u);
    EXPECT_LT(Written, Count / 4) << "6.4 MB of planes from a bank of 4 KB";
    EXPECT_NE(AllMessages(Export).find("past what the bank's size allows"), std::string::npos);
}

// Images of one colour each, a tall one among short ones and more than one
// row of them: on the sheet every image keeps all its pixels, none drawn
// over another's.
TEST(SpriteBank, TheSheetsRowsDoNotOverlap)
{
    std::vector<TImageBytes> Images;
    for (uint16_t Colour = 1; Colour <= 12; ++Colour) {
        // The first and the last images are 5 lines tall, the others 1. At 32 pixels with a gap of
        // 2, nine images end at 304 and a tenth would end at 338, past 320. The last image
        // therefore stands in the second row, which must start below the tall first one.
        const uint16_t Height = Colour == 1 || Colour == 12 ? 5 : 1;
        std::string Planes;
        // Each plane is filled or left empty according to one bit of the colour: 4 bytes a line
        // for 2 words.
        for (int Plane = 0; Plane < 4; ++Plane)
            Planes += std::string(4u * Height, (Colour >> Plane) & 1 ? '\xFF' : '\0');
        Images.push_back({2, Height, 4, 0, 0, Planes});
    }
    const TPng Sheet = ReadPng(FilesOf(CollectBanks(ImageBank(Images, Colours), false))["1-sprites/sheet.png"]);
    ASSERT_TRUE(Sheet.Ok);
    EXPECT_GT(Sheet.Height, 5u + 1u) << "two rows at least";
    // Counting finds overlaps without knowing the layout: an image drawn over another would take
    // pixels from that one's count of 160 for a tall image or 32 for a short one. Colour is a char
    // so that it compares with the pixel bytes.
    for (char Colour = 1; Colour <= 12; ++Colour)
        EXPECT_EQ(std::count(Sheet.Pixels.begin(), Sheet.Pixels.end(), Colour), 32 * (Colour == 1 || Colour == 12 ? 5 : 1)) << int(Colour);
}

TEST(SampleBank, EachSampleIsAWavOfItsStoredSoundAtItsRateUnderASafeName)
{
    // The name fills its 8 characters with path signs, a blank and a dot. What may go into a file
    // name is abc, with the sample's number in front.
    const std::string First = "../a b.c" + Word(8000) + Long(3) + Bytes({0x00, 0x7F, 0x80});
    // The length is given because a string made from the literal alone would end at the first zero
    // byte.
    const std::string Second = std::string("Boom\0\0\0\0", 8) + Word(11025) + Long(4) + Bytes({0xFF, 1, 2, 3});
    // Offsets count from the start of the data: 2 for the count and 2 x 4 for the table put the
    // first sample at 10. That sample is 8 + 2 + 4 + 3 = 17 bytes, so the second is at 27.
    const std::string Data = Word(2) + Long(10) + Long(static_cast<int32_t>(10 + First.size())) + First + Second;
    const TBankExport Export = CollectBanks(MemoryBank(5, 0, "Samples ", Data), false);
    auto Files = FilesOf(Export);
    EXPECT_EQ(AllMessages(Export), "");
    const TWav A = ReadWav(Files["5-samples/01-abc.wav"]), B = ReadWav(Files["5-samples/02-Boom.wav"]);
    ASSERT_TRUE(A.Ok);
    ASSERT_TRUE(B.Ok);
    EXPECT_EQ(A.Rate, 8000u);
    EXPECT_EQ(A.Samples, Bytes({0x00, 0x7F, 0x80}));
    // Sound data begins at byte 44 of the file. The bank's samples are signed, so the top bit is
    // flipped: 00, 7F, 80 become 80, FF, 00.
    EXPECT_EQ(Files["5-samples/01-abc.wav"].substr(44, 3), Bytes({0x80, 0xFF, 0x00})) << "WAV's 8-bit samples are unsigned";
    EXPECT_EQ(B.Rate, 11025u);
    EXPECT_EQ(B.Samples, Bytes({0xFF, 1, 2, 3}));
    EXPECT_NE(Files["index.txt"].find("5 samples " + std::to_string(Data.size() + 20) + " bytes, flags 0: 5-samples.abk, 2 samples in 5-samples/"),
              std::string::npos)
        << Files["index.txt"];
}

TEST(MusicBank, EachInstrumentIsAWavAtTheNominalRate)
{
    std::string Name = "bass";
    Name.resize(16, '\0');
    // 34 is the count word and one record of 32 bytes, so it is where the sound begins, measured
    // from the start of the instruments. The lengths are in words: 2 stands for the 4 bytes at the
    // end.
    const std::string Instruments = Word(1) + Long(34) + Long(0) + Word(2) + Word(2) + Word(64) + Word(2) + Name + Bytes({1, 2, 0xFE, 0xFD});
    // Four offsets of 4 bytes head the data, which puts the instruments at 0x10.
    const std::string Data = Long(0x10) + Long(static_cast<int32_t>(0x10 + Instruments.size())) + Long(0) + Long(0) + Instruments + Word(0);
    auto Files = FilesOf(CollectBanks(MemoryBank(3, 0, "Music   ", Data), false));
    const TWav Wav = ReadWav(Files["3-music/instruments/01-bass.wav"]);
    ASSERT_TRUE(Wav.Ok);
    // This bank stores no rate for its instruments, so the export uses a fixed one and the index
    // calls it nominal.
    EXPECT_EQ(Wav.Rate, 8287u);
    EXPECT_EQ(Wav.Samples, Bytes({1, 2, 0xFE, 0xFD}));
    EXPECT_NE(Files["index.txt"].find("nominal 8287 Hz"), std::string::npos) << Files["index.txt"];
}

// An instrument's sound runs for its length, or where that is 0 for what
// is played first; its loop, where it lies inside, goes into the WAV.
struct TInstrumentCase {
    const char* Name;
    TInstrumentBytes Instrument;
    std::string Sound;
    bool Looped;
    // The loop's first and last sample, the last one included. Both are 0 where no loop is
    // written.
    uint32_t LoopFirst, LoopLast;
    const char* Message;
};

TEST(MusicBank, EachInstrumentRunsForItsLengthWithItsLoop)
{
    const std::string Ten = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The instrument's first three numbers are lengths in words, of what is played first, of the
    // loop and of the whole sound; the fourth is where the loop starts, in bytes, with 0 for none.
    // In the third case the loop starts at 2 and runs 3 words, 6 bytes, so its last sample is 7.
    // With 9 words it would need 2 + 18 = 20 bytes of a sound that has 10.
    const TInstrumentCase Cases[] = {
        {"its own length", {2, 2, 5, 0, "a", Ten}, Ten, false, 0, 0, ""},
        {"length 0: what is played first", {5, 2, 0, 0, "a", Ten}, Ten, false, 0, 0, ""},
        {"a loop ending before the sound", {1, 3, 5, 2, "a", Ten}, Ten, true, 2, 7, ""},
        {"a loop to the sound's end", {1, 4, 5, 2, "a", Ten}, Ten, true, 2, 9, ""},
        {"a loop past the sound", {1, 9, 5, 2, "a", Ten}, Ten, false, 0, 0, "3-music/instruments/01-a.wav: loop outside the sound, written without it\n"},
        {"no length at all", {0, 2, 0, 0, "a", Ten}, "", false, 0, 0, "3-music/instruments/01-a.wav: no length, written empty\n"},
    };
    for (const TInstrumentCase& Case : Cases) {
        const std::string Other = Bytes({0xF0, 0xF1});
        // A second instrument follows in each case, to show that an odd length or loop in the
        // first does not shift or lengthen what comes after it.
        const TBankExport Export = CollectBanks(MemoryBank(3, 0, "Music   ", MusicBankData({Case.Instrument, {1, 2, 1, 0, "b", Other}})), false);
        auto Files = FilesOf(Export);
        EXPECT_EQ(AllMessages(Export), Case.Message) << Case.Name;
        const TWav Wav = ReadWav(Files["3-music/instruments/01-a.wav"]);
        ASSERT_TRUE(Wav.Ok) << Case.Name;
        EXPECT_EQ(Wav.Samples, Case.Sound) << Case.Name;
        EXPECT_EQ(Wav.Looped, Case.Looped) << Case.Name;
        EXPECT_EQ(Wav.LoopFirst, Case.LoopFirst) << Case.Name;
        EXPECT_EQ(Wav.LoopLast, Case.LoopLast) << Case.Name;
        EXPECT_EQ(ReadWav(Files["3-music/instruments/02-b.wav"]).Samples, Other) << Case.Name;
    }
}

TEST(SampleBank, ASampleStoredAtRate0IsWrittenAtTheNominalRateAndSaysSo)
{
    const std::string Sample = std::string("zero\0\0\0\0", 8) + Word(0) + Long(2) + Bytes({1, 2});
    // The one sample starts at 6, after the count and a single offset.
    const TBankExport Export = CollectBanks(MemoryBank(5, 0, "Samples ", Word(1) + Long(6) + Sample), false);
    auto Files = FilesOf(Export);
    EXPECT_EQ(AllMessages(Export), "5-samples/01-zero.wav: stored at 0 Hz, written at a nominal 8287 Hz\n");
    const TWav Wav = ReadWav(Files["5-samples/01-zero.wav"]);
    ASSERT_TRUE(Wav.Ok);
    EXPECT_EQ(Wav.Rate, 8287u);
    // The index gives both figures, so the rate the bank really stores is not lost.
    EXPECT_NE(Files["index.txt"].find("5-samples/01-zero.wav 8287 Hz (nominal, stored as 0 Hz), 2 bytes"), std::string::npos) << Files["index.txt"];
}

// Builds a Resource bank's data with its three sections: images, messages, programs. Callers may
// replace the messages and the program. By default there are three messages, the last of them
// empty, and the word 0x00FF ends the list; the program ends with a zero byte.
std::string ResourceData(const std::string& Messages = Word(5) + "Hello" + Word(4) + "caf\xE9" + Word(0) + Word(0x00FF),
                         const std::string& ProgramName = "Main dialog     ", const std::string& Program = std::string("SI 1;\0", 6))
{
    const std::string Image = PackedPicture(2, 1, 2, 2, Bytes({0x80, 0x01, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00}));
    const std::string Path = Word(6) + "a.iff1" ;
    const std::string Head = Word(1) + Long(0) + Word(4) + Word(0x2200) + Palette(Colours) + Path + Word(9) + Word(0xABCD);
    // The image's offset is the size of the head, known only once the head is complete. So the
    // head is built with 0 in that place, and the 4 bytes after the count are replaced here.
    std::string Images = Head.substr(0, 2) + Long(static_cast<int32_t>(Head.size())) + Head.substr(6) + Image;
    // 26 is 2 for the count, 4 for the offset, 16 for the name and 4 for the mark after it. A name
    // passed in must therefore have exactly 16 characters.
    const std::string Programs = Word(1) + Long(26) + ProgramName + "JBB." + Word(0x0010) + Program;
    const uint32_t At0 = 2 + 8 * 3;
    // The table lists the three offsets first and then the three sizes, in the order of the
    // sections that follow it: 2 + 3 x 8 = 26 bytes, the value of At0.
    return Word(3) + Long(At0) + Long(static_cast<int32_t>(At0 + Images.size())) + Long(static_cast<int32_t>(At0 + Images.size() + Messages.size())) +
           Long(static_cast<int32_t>(Images.size())) + Long(static_cast<int32_t>(Messages.size())) + Long(static_cast<int32_t>(Programs.size())) + Images +
           Messages + Programs;
}

// The index of a file whose banks stand out of number order: each bank in
// number order, every file named from the banks folder, counts of one in
// the singular, the file's text with its control bytes escaped, and every
// text file's lines ended alike.
TEST(BanksIndex, ListsTheBanksInNumberOrderAsTheFolderNamesThem)
{
    // The name is padded to 16 characters and holds an escape, a CR and an LF. The program's lines
    // end once in LF and once in CR. Its length is given as 13 to keep the zero byte.
    const std::string Resource = MemoryBank(16, 1, "Resource", ResourceData(Word(5) + "Hello" + Word(0x00FF), "A\x1B[2J\rB\nC       ",
                                                                               std::string("SI 1;\nSI 2;\r\0", 13)));
    const std::string Picture = MemoryBank(3, 1, "Pac.Pic.", PictureBankData(0x9000, 1, Colours, PackedPicture(1, 1, 1, 1, Bytes({0x81}))));
    const std::string Sprites = ImageBank({{1, 1, 1, 0, 0, Bytes({0xF0, 0x0F})}}, Colours);
    // The banks are listed as 16, 3, 1, so an index in file order would fail.
    const TBankExport Export = CollectBanks(BankList({Resource, Picture, Sprites}), false);
    auto Files = FilesOf(Export);
    EXPECT_EQ(AllMessages(Export), "");
    const std::string Size = " bytes, flags ";
    // The whole index is compared, so any change of its wording has to be made here too. The
    // program's 12 bytes are those stored before the zero byte; the text file is 14 long, since
    // each of its two line ends becomes CR LF.
    EXPECT_EQ(Files["index.txt"],
              "Banks: number, kind, size in bytes, flags (the bank's flags word, - for sprites and icons, which have none): the files written\r\n"
              "1 sprites " + std::to_string(Sprites.size()) + Size + "-: 1-sprites.abk, 1 image in 1-sprites/\r\n"
              "  1-sprites/001.png 16x1, 1 plane, hot spot 0,0\r\n"
              "3 picture " + std::to_string(Picture.size()) + Size + "1: 3-picture.abk, 3-picture.png\r\n"
              "  8x1, 1 plane, high resolution, pixels 1:2 (width:height)\r\n"
              "16 resource " + std::to_string(Resource.size()) + Size +
              "1: 16-resource.abk, 1 image in 16-resource/images/, 1 message in 16-resource/messages.txt, 1 program in 16-resource/programs/\r\n"
              "  16-resource/images/001.png 16x2, 2 planes\r\n"
              "  16-resource/programs/1.txt 12 bytes (A\\x1B[2J\\x0DB\\x0AC)\r\n");
    EXPECT_EQ(Files.count("1-sprites/sheet.png"), 0u) << "one image needs no second copy";
    EXPECT_EQ(Files["16-resource/messages.txt"], "Hello\r\n");
    EXPECT_EQ(Files["16-resource/programs/1.txt"], "SI 1;\r\nSI 2;\r\n");
    // The first report comes from the last bank of the list, which shows that the reports are in
    // number order as well.
    EXPECT_EQ(Export.Banks.front().substr(0, 10), "1 sprites ") << "the verbose report in the index's order";
}

// A high-resolution pixel is half as wide as it is tall, an interlaced one
// half as tall: the PNG says so in pHYs (pixels a unit across, down, unit
// unknown), and a square one carries no pHYs at all.
TEST(PackedPicture, ThePixelsShapeGoesIntoPhys)
{
    // Bit 0x8000 of the mode makes the pixels narrow and 0x0004 makes them low. With both, the
    // halves cancel out and the pixel is square again, so 0x9204 has no pHYs, just like 0x1200.
    const struct {
        uint16_t Mode;
        std::string Physical;
    } Cases[] = {
        {0x1200, ""},
        {0x9200, Long(2) + Long(1) + Bytes({0})},
        {0x1204, Long(1) + Long(2) + Bytes({0})},
        {0x9204, ""},
    };
    for (const auto& Case : Cases) {
        const std::string Bank = MemoryBank(5, 1, "Pac.Pic.", PictureBankData(Case.Mode, 1, Colours, PackedPicture(1, 1, 1, 1, Bytes({0x81}))));
        const TPng Png = ReadPng(FilesOf(CollectBanks(Bank, false))["5-picture.png"]);
        ASSERT_TRUE(Png.Ok) << Case.Mode;
        EXPECT_EQ(Png.Physical, Case.Physical) << Case.Mode;
    }
}

TEST(ResourceBank, ImagesMessagesAndProgramsBecomePngsAndTexts)
{
    // The flag changes the messages' text alone: the byte E9 becomes C3 A9 in UTF-8. The index and
    // the program hold plain ASCII and must be the same both times.
    for (bool Utf8 : {false, true}) {
        SCOPED_TRACE(Utf8);
        const TBankExport Export = CollectBanks(MemoryBank(16, 1, "Resource", ResourceData()), Utf8);
        auto Files = FilesOf(Export);
        EXPECT_EQ(AllMessages(Export), "");
        const TPng Png = ReadPng(Files["16-resource/images/001.png"]);
        ASSERT_TRUE(Png.Ok);
        EXPECT_EQ(Png.Transparency, "");
        EXPECT_EQ(Png.Pixels, ColourNumbers(Bytes({0x80, 0x01, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00}), 2, 2, 2));
        EXPECT_EQ(Png.Palette.substr(3, 3), Bytes({0xFF, 0, 0}));
        // The empty third message still gets its line, so a line's place in the file stays the
        // message's place in the bank.
        EXPECT_EQ(Files["16-resource/messages.txt"], Utf8 ? "Hello\r\ncaf\xC3\xA9\r\n\r\n" : "Hello\r\ncaf\xE9\r\n\r\n");
        // The zero byte is left out, and no line end is added to a program that has none.
        EXPECT_EQ(Files["16-resource/programs/1.txt"], "SI 1;");
        EXPECT_NE(Files["index.txt"].find("\r\n  16-resource/programs/1.txt 5 bytes (Main dialog)\r\n"), std::string::npos) << Files["index.txt"];
    }
}

TEST(Banks, EveryBankIsWrittenAsItselfUnderANameOfItsOwn)
{
    // A and B share number and kind, so the second gets -2. The third kind holds a slash, dots and
    // a backslash, of which only myx is left for the name.
    const std::string A = MemoryBank(5, 1, "Datas   ", "abcd"), B = MemoryBank(5, 1, "Datas   ", "efgh"), C = MemoryBank(6, 1, "My/..\\x ", "ij");
    const TBankExport Export = CollectBanks(ProgramWithBanks({A, B, C}), false);
    auto Files = FilesOf(Export);
    EXPECT_EQ(Files["5-datas.abk"], A);
    EXPECT_EQ(Files["5-datas-2.abk"], B);
    EXPECT_EQ(Files["6-myx.abk"], C);
    // Three banks and the index. The looks by name above would have added an entry for a missing
    // file, so this count also catches that.
    EXPECT_EQ(Files.size(), 4u);
    ASSERT_EQ(Export.Banks.size(), 3u);
    EXPECT_EQ(Export.Banks[2], "6 myx 22 bytes, flags 1: 6-myx.abk");
}

TEST(Banks, ABankCutShortIsWrittenAsFarAsItGoesAndSaysWhatIsMissing)
{
    const std::string Sample = std::string("boom    ", 8) + Word(8000) + Long(40) + std::string(40, '\x11');
    const std::string Bank = MemoryBank(5, 0, "Samples ", Word(1) + Long(6) + Sample);
    // The bank is the last thing in the file and the sample the last thing in the bank, so the 10
    // bytes are taken from the sound. Its header still says 40, which leaves 30.
    const std::string Cut = ProgramWithBanks({Bank}).substr(0, ProgramWithBanks({Bank}).size() - 10);
    const TBankExport Export = CollectBanks(Cut, false);
    auto Files = FilesOf(Export);
    EXPECT_EQ(Files["5-samples.abk"], Bank.substr(0, Bank.size() - 10));
    EXPECT_EQ(ReadWav(Files["5-samples/01-boom.wav"]).Samples, std::string(30, '\x11'));
    // Both levels are reported: the bank, because its file is incomplete, and the sample, because
    // its WAV is shorter than it claims.
    EXPECT_EQ(AllMessages(Export), "5-samples: cut short, 10 bytes missing\n5-samples/01-boom.wav: cut short, 10 bytes missing\n");
    EXPECT_NE(Files["index.txt"].find(", cut short\r\n"), std::string::npos);
}

TEST(Banks, ASpriteBankCutShortSaysHowMuchIsMissingOrTheLeastOfIt)
{
    // 6 bytes of mark and count, 10 + 2 for the first image, 10 + 4 for the second and 64 of
    // palette: 96 in all.
    const std::string Bank = ImageBank({{1, 1, 1, 0, 0, Bytes({0xF0, 0x0F})}, {1, 2, 1, 0, 0, Bytes({1, 2, 3, 4})}}, Colours);
    const struct {
        // Cut in the planes, the loss is known: 3 + 64 = 67. Cut 4 bytes into the second header,
        // the plane count is gone with it, so only the other 6 header bytes and the palette are
        // certain: at least 70.
        std::size_t Kept;
        std::string Message;
    } Cases[] = {
        {Bank.size() - 64 - 3, "1-sprites: cut short, 67 bytes missing\n"},     // in the last image's planes
        {6 + 12 + 4, "1-sprites: cut short, at least 70 bytes missing\n"},      // in the last image's header
        {Bank.size() - 1, "1-sprites: cut short, 1 bytes missing\n"},           // in the palette
    };
    for (const auto& Case : Cases) {
        const TBankExport Export = CollectBanks(Bank.substr(0, Case.Kept), false);
        EXPECT_EQ(AllMessages(Export), Case.Message) << Case.Kept;
        EXPECT_EQ(FilesOf(Export)["1-sprites.abk"], Bank.substr(0, Case.Kept));
        EXPECT_EQ(FilesOf(Export).count("1-sprites/001.png"), 1u) << "the whole first image is written";
    }
}

TEST(Banks, WhatIsNoBankListIsSaidAndWritesNothing)
{
    // The third case is a good list whose count is raised to 3 although one bank follows. In the
    // fourth, 6 is the first byte after the mark and the count, where a bank should begin.
    const struct {
        std::string File, Message;
    } Cases[] = {
        {"neither", "banks: neither a program nor a bank file\n"},
        {File(Line("")) + "AmXX", "banks: no bank list after the source\n"},
        {BankList({MemoryBank(1, 1, "Data    ", "x")}).substr(0, 4) + Word(3) + MemoryBank(1, 1, "Data    ", "x"),
         "banks: 2 of 3 missing at the end of the file\n"},
        {"AmBs" + Word(2) + "junk", "banks: 2 of 2 unreadable: no bank starts at byte 6\n"},
    };
    for (const auto& Case : Cases) {
        const TBankExport Export = CollectBanks(Case.File, false);
        EXPECT_EQ(AllMessages(Export), Case.Message);
    }
    // A program without banks gives no files at all, not even an index, and an empty bank list
    // gives the same.
    EXPECT_TRUE(CollectBanks(File(Line("")), false).Files.empty()) << "a program that ends with its source has no banks";
    EXPECT_TRUE(CollectBanks(ProgramWithBanks({}), false).Files.empty());
}

// Headers that end before the fields they must hold: what is not there is told, never read as zeros.
TEST(Banks, AHeaderCutShortSaysSo)
{
    // In the second case the bank claims 3 sections, whose table would take 2 + 3 x 8 = 26 bytes,
    // but its data ends after 10. Section 0's own offset is there and its size is not.
    const struct {
        std::string File;
        std::string Message;
    } Cases[] = {
        {"AmBk" + Word(1) + Word(0), "1-bank: cut short, at least 4 bytes missing"},
        {MemoryBank(16, 1, "Resource", Word(3) + Long(26) + Long(30)), "16-resource: section 0: past the end of the section table, left out"},
    };
    for (const auto& Case : Cases) {
        const TBankExport Export = CollectBanks(Case.File, false);
        EXPECT_NE(AllMessages(Export).find(Case.Message), std::string::npos) << AllMessages(Export);
    }
}

// Sizes that lie: each file is at most a few kilobytes, and what it costs to
// export is held to a small multiple of that, whatever its counts say.
TEST(Banks, LyingSizesCostNothingAndNoNameLeavesTheFolder)
{
    const std::string Filler(1000, '\0');
    // Each header asks for 65,535 words by 65,535 lines by 65,535 planes with next to nothing
    // behind it.
    std::string HugeImages = "AmSp" + Word(0xFFFF);
    for (int Image = 0; Image < 60; ++Image)
        HugeImages += Word(0xFFFF) + Word(0xFFFF) + Word(0xFFFF) + Word(0) + Word(0);
    // With 0 planes an image needs no data, so the headers are valid one after the other and their
    // giant width and height are all that could cost anything.
    std::string NoPlanes = "AmSp" + Word(0xFFFF);
    for (int Image = 0; Image < 80; ++Image)
        NoPlanes += Word(0xFFFF) + Word(0xFFFF) + Word(0) + Word(0) + Word(0);
    const std::string HugePicture = Long(0x06071963) + Word(0) + Word(0) + Word(0xFFFF) + Word(0xFFFF) + Word(0xFFFF) + Word(8) + Long(30) + Long(28) + Filler;
    const std::string OneSound = std::string("..\\..\\/x", 8) + Word(8000) + Long(60000) + std::string(60000, '\x7F');
    // 400 offsets lead to one sound of 60,000 bytes. Written out in full they would be 24 MB,
    // while the bound below allows about 6 MB for this bank of some 61 KB.
    std::string SameSound = Word(400);
    for (int Offset = 0; Offset < 400; ++Offset)
        SameSound += Long(2 + 4 * 400);
    // The section claims 0xFFFFFF bytes and 65,535 images, but only 200 offsets are there, and
    // those point past the end of the data.
    std::string ManyImages = Word(1) + Long(10) + Long(0xFFFFFF) + Word(0xFFFF);
    for (int Image = 0; Image < 200; ++Image)
        ManyImages += Long(2 + 4 * 0xFFFF);
    const std::string Files[] = {
        HugeImages + Filler,
        NoPlanes + Filler,
        MemoryBank(7, 1, "Pac.Pic.", PictureBankData(0x1200, 8, Colours, HugePicture)),
        MemoryBank(5, 0, "Samples ", SameSound + OneSound),
        MemoryBank(5, 0, "Samples ", Word(0xFFFF) + Filler),
        MemoryBank(3, 0, "Music   ", Long(0x10) + Long(0) + Long(0) + Long(0) + Word(0xFFFF) + Filler),
        MemoryBank(3, 0, "Music   ", Long(0x7FFFFFF0) + Filler),
        MemoryBank(16, 1, "Resource", ManyImages + Filler),
        MemoryBank(16, 1, "Resource", Word(0xFFFF) + Filler),
        "AmBk" + Word(1) + Word(1) + Long(-1) + "Data    " + Filler,
    };
    for (const std::string& File : Files) {
        const TBankExport Export = CollectBanks(File, false);
        std::size_t Written = 0;
        for (const TBankFile& Out : Export.Files) {
            Written += Out.Bytes.size();
            // Names come partly from the file's own text, so none may climb out of the folder,
            // hold a backslash, which separates folders on Windows, or start at the root.
            EXPECT_EQ(Out.Name.find(".."), std::string::npos) << Out.Name;
            EXPECT_EQ(Out.Name.find('\\'), std::string::npos) << Out.Name;
            EXPECT_NE(Out.Name[0], '/') << Out.Name;
        }
        // The fixed 2 MB leaves room for what small files may properly unpack to; beyond that the
        // output has to stay in proportion to the input.
        EXPECT_LT(Written, 64 * File.size() + 2 * 1024 * 1024) << AllMessages(Export);
        EXPECT_FALSE(Export.Files.empty());
        EXPECT_FALSE(Export.Messages.empty()) << "every lie is told";
    }
}

// What the PNGs of an export made, as the budget counts it: each image's
// colour numbers, its RGB, its rows behind their filter bytes.
uint64_t PngBytesMade(const TBankExport& Export)
{
    uint64_t Made = 0;
    for (const TBankFile& File : Export.Files)
        if (File.Name.size() > 4 && File.Name.compare(File.Name.size() - 4, 4, ".png") == 0) {
            const TPng Png = ReadPng(File.Bytes);
            const uint64_t Channels = Png.ColourType == 2 ? 3 : 1, Pixels = uint64_t(Png.Width) * Png.Height;
            // A row is stored with one filter byte in front. For 8 x 1 pixels, an indexed image
            // counts 8 + 9 = 17; in RGB it counts the colour numbers, the RGB and the row, 8 + 24
            // + 25 = 57. The planes are not counted.
            Made += Pixels * (Channels == 3 ? 4 : 1) + (Png.Width * Channels + 1) * Png.Height;
        }
    return Made;
}

// Sprites of one plane in rows of a tall one and 16 short ones: a sheet
// under 4 times their pixels, yet with its rows 8 times the bank's size.
std::string SpritesForALargeSheet()
{
    std::vector<TImageBytes> Images;
    for (int Row = 0; Row < 14; ++Row)
        for (int At = 0; At < 17; ++At) {
            // Images are 16 pixels wide with gaps of 2: 17 of them take 304 pixels and an 18th
            // would end at 322, so each row of the sheet holds exactly one tall image and its 16
            // short ones.
            const uint16_t Height = At == 0 ? 640 : 160;
            // One word a line in a single plane, so 2 bytes for each line.
            Images.push_back({1, Height, 1, 0, 0, std::string(2 * Height, '\x5A')});
        }
    return ImageBank(Images, Colours);
}

// Banks that make far more than they hold: whatever an image makes, its
// planes, colour numbers, RGB or rows, comes out of the bank's budget, so
// that no bank makes more than 64 times its size and 1 MB.
TEST(Banks, EveryByteAnImageMakesComesOutOfItsBanksBudget)
{
    // In the second case a picture makes 32,768 bytes of planes, 262,144 colour numbers and
    // 262,656 bytes of rows, together 557,568. Two of these, 1,115,136 bytes, are paid for and a
    // third is not, which leaves 198 of the 200. In the last case the single item is the sheet:
    // the sprites' own pictures are written.
    const struct {
        const char* Shows;
        std::string File, Message;
    } Cases[] = {
        {"a picture whose rows cost 16 times its planes", MemoryBank(5, 1, "Pac.Pic.", PictureBankData(0, 1, Colours, FlatPicture(8192, 256, 8, 1))),
         "5-picture: picture past what the bank's size allows to decode, only the bank written"},
        {"a Resource bank whose images share one picture", MemoryBank(16, 1, "Resource", ResourceImagesData(200, 0, Colours, FlatPicture(64, 64, 8, 1))),
         "16-resource: 198 items past what the bank's size allows to decode, not written"},
        {"a picture in RGB", MemoryBank(5, 1, "Pac.Pic.", PictureBankData(0x0800, 6, Colours, FlatPicture(1024, 128, 8, 6))),
         "5-picture: picture past what the bank's size allows to decode, only the bank written"},
        {"a sheet of sprites", SpritesForALargeSheet(), "1-sprites: 1 items past what the bank's size allows to decode, not written"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Shows);
        const TBankExport Export = CollectBanks(Case.File, false);
        // The output of a failure is cut to 1,000 characters, since a bank of many images may have
        // a great deal to report.
        EXPECT_NE(AllMessages(Export).find(Case.Message + "\n"), std::string::npos) << AllMessages(Export).substr(0, 1000);
        // The same bound as the budget, 64 times the size and 1 MB, measured on the finished PNGs.
        EXPECT_LE(PngBytesMade(Export), 64 * Case.File.size() + (1u << 20));
    }
}

} // namespace
