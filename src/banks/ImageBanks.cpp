#include "ImageBanks.h"

#include "AmigaImages.h"
#include "PackedPicture.h"
#include "PngWriter.h"

#include <algorithm>

namespace {

// Images of a sprite or icon bank, and whether each was whole in the file.
struct TBankImage {
    uint32_t Width = 0, Height = 0, Depth = 0, HotX = 0, HotY = 0;
    std::string_view Planes;
    bool Whole = false;
};

// The sheet's rows are as wide as a low-resolution screen, or the widest image.
constexpr uint32_t SheetWidth = 320;
constexpr uint32_t SheetGap = 2;

// A shelf layout of the images with pixels: each one right of the last,
// a new row when the row is full. Gives each image's place.
struct TSheet {
    uint32_t Width = 0, Height = 0;
    std::vector<std::pair<uint32_t, uint32_t>> Places;
};

TSheet LayOut(const std::vector<const TBankImage*>& Shown)
{
    TSheet Sheet;
    uint32_t RowWidth = SheetWidth;
    for (const TBankImage* Image : Shown)
        RowWidth = std::max(RowWidth, Image->Width * 16);
    uint32_t X = 0, Y = 0, RowHeight = 0;
    for (const TBankImage* Image : Shown) {
        const uint32_t Width = Image->Width * 16;
        if (X > 0 && X + Width > RowWidth) {
            Y += RowHeight + SheetGap;
            X = RowHeight = 0;
        }
        Sheet.Places.emplace_back(X, Y);
        X += Width + SheetGap;
        RowHeight = std::max(RowHeight, Image->Height);
        Sheet.Width = std::max(Sheet.Width, X - SheetGap);
    }
    Sheet.Height = Y + RowHeight;
    return Sheet;
}

// All the images on one picture, in their bank's order, on colour 0.
void AddSheet(const std::vector<TBankImage>& Images, const TPaletteWords& Palette, bool Sprites, TBankOutput& Out)
{
    std::vector<const TBankImage*> Shown;
    uint64_t Pixels = 0;
    uint32_t Depth = 1;
    for (const TBankImage& Image : Images)
        if (Image.Whole && Image.Width * Image.Height > 0 && Image.Depth > 0 && Image.Depth <= MaxDepth) {
            Shown.push_back(&Image);
            Pixels += uint64_t(Image.Width) * 16 * Image.Height;
            Depth = std::max(Depth, Image.Depth);
        }
    // One image needs no second copy.
    if (Shown.size() < 2)
        return;
    const TSheet Sheet = LayOut(Shown);
    // Rows under one tall image can leave most of a sheet empty: a sheet
    // far larger than its images is left out rather than made.
    if (uint64_t(Sheet.Width) * Sheet.Height > 4 * Pixels + (1u << 20)) {
        Out.Problem("images too unlike in size for a sheet, none written");
        return;
    }
    std::string Canvas(std::size_t(Sheet.Width) * Sheet.Height, '\0');
    for (std::size_t At = 0; At < Shown.size(); ++At) {
        const TBankImage& Image = *Shown[At];
        const std::string Numbers = ChunkyPixels(TPlanarImage{Image.Width * 2, Image.Height, Image.Depth, Image.Planes});
        const uint32_t Width = Image.Width * 16;
        for (uint32_t Row = 0; Row < Image.Height; ++Row)
            std::copy_n(&Numbers[std::size_t(Row) * Width], Width,
                        &Canvas[(std::size_t(Sheet.Places[At].second) + Row) * Sheet.Width + Sheet.Places[At].first]);
    }
    Out.Add(Out.Prefix + "/sheet.png", EncodePng(Sheet.Width, Sheet.Height, Canvas, PngPalette(Palette, Depth), Sprites));
    Out.Written.push_back(Out.Prefix + "/sheet.png");
}

// The image's PNG, or why there is none.
void AddImage(const TBankImage& Image, const std::string& Name, const TPaletteWords& Palette, bool Sprites, TBankOutput& Out)
{
    std::string Detail = "  " + Out.Prefix + "/" + Name + " " + ImageSize(Image.Width * 16, Image.Height, Image.Depth);
    if (Sprites)
        Detail += ", hot spot " + std::to_string(Image.HotX) + "," + std::to_string(Image.HotY);
    if (!Image.Whole)
        Detail += ": cut short, not written";
    else if (Image.Width * Image.Height == 0 || Image.Depth == 0)
        Detail += ": empty, not written";
    else if (Image.Depth > MaxDepth)
        Detail += ": more planes than colour numbers hold, not written";
    else
        Out.Add(Out.Prefix + "/" + Name, ImagePng(TPlanarImage{Image.Width * 2, Image.Height, Image.Depth, Image.Planes}, Palette, false, Sprites));
    Out.Details.push_back(Detail);
}

} // namespace

void ExportImageBank(const TBank& Bank, TBankOutput& Out)
{
    const bool Sprites = Bank.Name == "AmSp";
    TFieldCursor In(Bank.Bytes, 4);
    const uint32_t Count = In.Word();
    std::vector<TBankImage> Images;
    for (uint32_t Number = 0; Number < Count && !In.Failed(); ++Number) {
        TBankImage Image;
        Image.Width = In.Word();
        Image.Height = In.Word();
        Image.Depth = In.Word();
        Image.HotX = In.Word();
        Image.HotY = In.Word();
        Image.Planes = In.Take(uint64_t(Image.Width) * 2 * Image.Height * Image.Depth);
        Image.Whole = !In.Failed();
        Images.push_back(Image);
    }
    const TPaletteWords Palette = ReadPalette(In);
    // A bank cut short is told as such (its Missing): its images not whole
    // are not written, and the palette it lacks is black.
    (void)In.TakeError();
    const unsigned Digits = NumberDigits(Count, 3);
    for (std::size_t At = 0; At < Images.size(); ++At)
        AddImage(Images[At], NumberedName(At + 1, Digits, "") + ".png", Palette, Sprites, Out);
    Out.Written.push_back(Counted(Images.size(), "image") + " in " + Out.Prefix + "/");
    AddSheet(Images, Palette, Sprites, Out);
}

void ExportPackedPicture(const TBank& Bank, TBankOutput& Out)
{
    const std::string_view Data = Bank.Data();
    TFieldCursor In(Data);
    constexpr uint32_t ScreenMagic = 0x12031990;
    constexpr std::size_t ScreenHeaderSize = 90;
    if (In.Long() != ScreenMagic) {
        (void)In.TakeError();
        Out.Problem("no screen header, only the bank written");
        return;
    }
    In.Skip(16); // sizes and places of the screen
    const uint32_t Mode = In.Word();
    In.Skip(4); // colours and planes: the picture header says them again
    const TPaletteWords Palette = ReadPalette(In);
    // A screen header cut short leaves no picture header behind it, which unpacking tells.
    (void)In.TakeError();
    TUnpackedPicture Picture;
    std::string Problem;
    if (!UnpackPicture(Data.substr(std::min(Data.size(), ScreenHeaderSize)), Out.Budget, Picture, Problem)) {
        Out.Problem(Problem + ", only the bank written");
        return;
    }
    if (Picture.Missing > 0)
        Out.Problem("picture streams " + std::to_string(Picture.Missing) + " bytes short, read as zeros");
    const bool Ham = (Mode & HamMode) != 0;
    const TPlanarImage Image = Picture.Image();
    std::string Detail = "  " + ImageSize(Image.BytesPerRow * 8, Image.Height, Image.Depth) + ", " +
                         ((Mode & HiresMode) ? "high" : "low") + " resolution" + ((Mode & LaceMode) ? ", interlaced" : "") +
                         AspectText(ModeAspect(Mode));
    const TScreenColours Colours = ScreenColours(Ham, Image.Depth);
    if (Colours == TScreenColours::HoldAndModify)
        Detail += ", hold-and-modify (RGB)";
    else if (Colours == TScreenColours::HalfBrite)
        Detail += ", extra half-brite";
    Out.Details.push_back(Detail);
    if (Image.Height == 0 || Image.BytesPerRow == 0 || Image.Depth == 0) {
        Out.Problem("picture with no pixels, only the bank written");
        return;
    }
    Out.Add(Out.Prefix + ".png", ImagePng(Image, Palette, Ham, false, ModeAspect(Mode)));
    Out.Written.push_back(Out.Prefix + ".png");
}
