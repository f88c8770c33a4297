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

// The planes of a whole image.
TPlanarImage PlanesOf(const TBankImage& Image)
{
    return TPlanarImage{Image.Width * 2, Image.Height, Image.Depth, Image.Planes};
}

// All the images on one picture, in their bank's order, on colour 0, made
// row by row: each row of the sheet from the rows of the images beside
// one another on it.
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
    if (!Out.Budget.Spend(uint64_t(Sheet.Width) * Sheet.Height + PngRowBytes(Sheet.Width, Sheet.Height, false)))
        return;
    const std::string Name = Out.Prefix + "/sheet.png";
    TPngWriter Png(Sheet.Width, Sheet.Height, PngPalette(Palette, Depth), Sprites, {}, Out.Pieces(Name));
    std::string Row(Sheet.Width, '\0');
    uint32_t Y = 0;
    // Each run of images on one row of the sheet, after the gap above it.
    for (std::size_t First = 0, End = 0; First < Shown.size(); First = End) {
        const uint32_t Top = Sheet.Places[First].second;
        uint32_t Height = 0;
        for (End = First; End < Shown.size() && Sheet.Places[End].second == Top; ++End)
            Height = std::max(Height, Shown[End]->Height);
        std::fill(Row.begin(), Row.end(), '\0');
        for (; Y < Top; ++Y)
            Png.Row(Row);
        for (uint32_t Line = 0; Line < Height; ++Line, ++Y) {
            std::fill(Row.begin(), Row.end(), '\0');
            for (std::size_t At = First; At < End; ++At)
                if (Line < Shown[At]->Height)
                    ChunkyRow(PlanesOf(*Shown[At]), Line, &Row[Sheet.Places[At].first]);
            Png.Row(Row);
        }
    }
    Png.Finish();
    Out.Written.push_back(Name);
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
    else if (!Out.Budget.Spend(ImagePngBytes(Image.Width * 2, Image.Height, Image.Depth, false)))
        Detail += ": past what the bank's size allows to decode, not written";
    else
        WriteImagePng(PlanesOf(Image), Palette, false, Sprites, {}, Out.Pieces(Out.Prefix + "/" + Name));
    Out.Detail(Detail);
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
    const bool Ham = (Mode & HamMode) != 0;
    TUnpackedPicture Picture;
    std::string Problem;
    if (!UnpackPicture(Data.substr(std::min(Data.size(), ScreenHeaderSize)), Ham, Out.Budget, Picture, Problem)) {
        Out.Problem(Problem + ", only the bank written");
        return;
    }
    if (Picture.Missing > 0)
        Out.Problem("picture streams " + std::to_string(Picture.Missing) + " bytes short, read as zeros");
    const TPlanarImage Image = Picture.Image();
    std::string Detail = "  " + ImageSize(Image.BytesPerRow * 8, Image.Height, Image.Depth) + ", " +
                         ((Mode & HiresMode) ? "high" : "low") + " resolution" + ((Mode & LaceMode) ? ", interlaced" : "") +
                         AspectText(ModeAspect(Mode));
    const TScreenColours Colours = ScreenColours(Ham, Image.Depth);
    if (Colours == TScreenColours::HoldAndModify)
        Detail += ", hold-and-modify (RGB)";
    else if (Colours == TScreenColours::HalfBrite)
        Detail += ", extra half-brite";
    Out.Detail(Detail);
    if (Image.Height == 0 || Image.BytesPerRow == 0 || Image.Depth == 0) {
        Out.Problem("picture with no pixels, only the bank written");
        return;
    }
    WriteImagePng(Image, Palette, Ham, false, ModeAspect(Mode), Out.Pieces(Out.Prefix + ".png"));
    Out.Written.push_back(Out.Prefix + ".png");
}
