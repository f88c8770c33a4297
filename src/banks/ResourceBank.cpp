#include "ResourceBank.h"

#include "AmigaImages.h"
#include "AmigaText.h"
#include "PackedPicture.h"

#include <cstring>

namespace {

enum { ImagesSection, MessagesSection, ProgramsSection };
// The word after the last message.
constexpr uint32_t MessagesEnd = 0x00FF;

// Section Number of the bank's data, as far as the data holds it; empty when absent.
std::string_view Section(std::string_view Data, uint32_t Sections, uint32_t Number, TBankOutput& Out)
{
    if (Number >= Sections)
        return {};
    // The table: the sections' offsets, then their sizes.
    TFieldCursor OffsetField(Data, 2 + 4 * std::size_t(Number)), SizeField(Data, 2 + 4 * (std::size_t(Sections) + Number));
    const uint32_t Offset = OffsetField.Long(), Size = SizeField.Long();
    const bool NoOffset = OffsetField.TakeError(), NoSize = SizeField.TakeError();
    if (NoOffset || NoSize) {
        Out.Problem("section " + std::to_string(Number) + ": past the end of the section table, left out");
        return {};
    }
    if (Size == 0)
        return {};
    const std::string_view Run = Offset > Data.size() ? std::string_view() : TFieldCursor(Data, Offset).TakeUpTo(Size);
    if (Run.size() < Size)
        Out.Problem("section " + std::to_string(Number) + ": cut short, " + std::to_string(Size - Run.size()) + " bytes missing");
    return Run;
}

// Where the item at Offsets[At] ends: at the next offset, or at the end of the section.
std::size_t ItemEnd(const std::vector<uint32_t>& Offsets, std::size_t At, std::size_t End)
{
    if (At + 1 < Offsets.size() && Offsets[At + 1] > Offsets[At])
        return std::min<std::size_t>(Offsets[At + 1], End);
    return End;
}

void ExportImages(std::string_view Images, TBankOutput& Out)
{
    TFieldCursor In(Images);
    const std::vector<uint32_t> Offsets = ReadOffsets(In, In.Word());
    In.Skip(2); // the number of colours
    const uint32_t Mode = In.Word();
    const bool Ham = (Mode & HamMode) != 0;
    const TPaletteWords Palette = ReadPalette(In);
    // A section cut short is told as such (Section): without its count it
    // holds no images, and the colours it lacks are black.
    (void)In.TakeError();
    const unsigned Digits = NumberDigits(Offsets.size(), 3);
    for (std::size_t At = 0; At < Offsets.size(); ++At) {
        const std::string Name = Out.Prefix + "/images/" + NumberedName(At + 1, Digits, "") + ".png";
        const std::size_t Start = std::min<std::size_t>(Offsets[At], Images.size());
        TUnpackedPicture Picture;
        std::string Problem;
        if (!UnpackPicture(Images.substr(Start, ItemEnd(Offsets, At, Images.size()) - Start), Ham, Out.Budget, Picture, Problem)) {
            Out.Problem(Name, Problem + ", not written");
            continue;
        }
        const TPlanarImage Image = Picture.Image();
        Out.Detail("  " + Name + " " + ImageSize(Image.BytesPerRow * 8, Image.Height, Image.Depth) + AspectText(ModeAspect(Mode)));
        if (Image.Height > 0 && Image.BytesPerRow > 0 && Image.Depth > 0)
            WriteImagePng(Image, Palette, Ham, false, ModeAspect(Mode), Out.Pieces(Name));
    }
    Out.Written.push_back(Counted(Offsets.size(), "image") + " in " + Out.Prefix + "/images/");
}

// One message a line, each ended as the listing's lines are.
void ExportMessages(std::string_view Messages, TBankOutput& Out)
{
    TFieldCursor In(Messages);
    std::string Text;
    unsigned Count = 0;
    for (uint32_t Length = In.Word(); Length != MessagesEnd && !In.Failed(); Length = In.Word(), ++Count) {
        Text += FileText(In.TakeUpTo(Length), Out.Utf8);
        Text += TextLineEnd;
    }
    // Messages without their end mark end with the section.
    (void)In.TakeError();
    Out.Add(Out.Prefix + "/messages.txt", Text);
    Out.Written.push_back(Counted(Count, "message") + " in " + Out.Prefix + "/messages.txt");
}

// The name some banks keep before a program: 16 characters and "JBB.".
std::string ProgramName(std::string_view Programs, uint32_t Offset, bool Utf8)
{
    constexpr std::size_t NameSize = 16, BlockSize = 20;
    if (Offset < BlockSize || Offset > Programs.size() || Programs.substr(Offset - 4, 4) != "JBB.")
        return "";
    return " (" + LineFileText(Trimmed(Programs.substr(Offset - BlockSize, NameSize)), Utf8) + ")";
}

void ExportPrograms(std::string_view Programs, TBankOutput& Out)
{
    TFieldCursor In(Programs);
    const std::vector<uint32_t> Offsets = ReadOffsets(In, In.Word());
    // A section of one byte holds no programs.
    (void)In.TakeError();
    for (std::size_t At = 0; At < Offsets.size(); ++At) {
        const std::string Name = Out.Prefix + "/programs/" + std::to_string(At + 1) + ".txt";
        // A word before the text (its meaning unknown), then the zero-ended text.
        const std::size_t End = ItemEnd(Offsets, At, Programs.size());
        const std::size_t Start = std::min<std::size_t>(uint64_t(Offsets[At]) + 2, End);
        const std::string_view Rest = Programs.substr(Start, End - Start);
        const void* Zero = std::memchr(Rest.data(), 0, Rest.size());
        const std::string_view Source = Rest.substr(0, Zero ? static_cast<const char*>(Zero) - Rest.data() : Rest.size());
        if (!Out.Budget.Spend(Source.size()))
            continue;
        Out.Add(Name, WithTextLineEnds(FileText(Source, Out.Utf8)));
        Out.Detail("  " + Name + " " + std::to_string(Source.size()) + " bytes" +
                              ProgramName(Programs, Offsets[At], Out.Utf8));
    }
    Out.Written.push_back(Counted(Offsets.size(), "program") + " in " + Out.Prefix + "/programs/");
}

} // namespace

void ExportResource(const TBank& Bank, TBankOutput& Out)
{
    const std::string_view Data = Bank.Data();
    TFieldCursor In(Data);
    const uint32_t Sections = In.Word();
    // Data without its count holds no sections.
    (void)In.TakeError();
    if (Sections > ProgramsSection + 1)
        Out.Problem(std::to_string(Sections) + " sections, of which the first 3 are known");
    if (const std::string_view Images = Section(Data, Sections, ImagesSection, Out); !Images.empty())
        ExportImages(Images, Out);
    if (const std::string_view Messages = Section(Data, Sections, MessagesSection, Out); !Messages.empty())
        ExportMessages(Messages, Out);
    if (const std::string_view Programs = Section(Data, Sections, ProgramsSection, Out); !Programs.empty())
        ExportPrograms(Programs, Out);
}
