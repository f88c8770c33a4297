// Arbitrary bytes as a program's or bank file's banks: every reader and
// decoder runs on them (the odd sizes with texts in UTF-8), no file name
// may leave the banks folder, and every file is what its name says: each
// PNG a whole one whose image data inflates to its height × (row + 1)
// bytes, every colour number within its palette, and each WAV's header in
// agreement with its data.
#include "BankExport.h"
#include "BankFileReaders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool EndsWith(const std::string& Name, std::string_view End)
{
    return Name.size() >= End.size() && Name.compare(Name.size() - End.size(), End.size(), End) == 0;
}

// ReadPng vouches for the chunks, their CRCs and the inflated size.
bool PngIsWhole(const std::string& Bytes)
{
    const Amos::TPng Png = Amos::ReadPng(Bytes);
    if (!Png.Ok || (Png.ColourType != 2 && Png.ColourType != 3))
        return false;
    if (Png.ColourType == 2)
        return Png.Palette.empty();
    const std::size_t Colours = Png.Palette.size() / 3;
    if (Png.Palette.size() % 3 != 0 || Colours == 0 || Colours > 256 || Png.Transparency.size() > Colours)
        return false;
    for (const char Pixel : Png.Pixels)
        if (static_cast<unsigned char>(Pixel) >= Colours)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size)
{
    const TBankExport Export = CollectBanks(std::string_view(reinterpret_cast<const char*>(Data), Size), Size % 2 == 1);
    for (const TBankFile& File : Export.Files) {
        if (File.Name.empty() || File.Name[0] == '/' || File.Name.find("..") != std::string::npos || File.Name.find('\\') != std::string::npos)
            std::abort();
        if (EndsWith(File.Name, ".png") && !PngIsWhole(File.Bytes))
            std::abort();
        // ReadWav checks the RIFF and data sizes against the bytes there, and the format's fields against each other.
        if (EndsWith(File.Name, ".wav") && !Amos::ReadWav(File.Bytes).Ok)
            std::abort();
    }
    return 0;
}
