/*
 * Builds the texts that bank decoders put in file names, index lines and text files. Detail
 * charges each line it keeps to a byte count shared by all banks of an export; the other functions
 * keep no state. Control bytes are escaped before any conversion to UTF-8.
 */
#include "BankItems.h"

#include "AmigaText.h"

#include <algorithm>
#include <cctype>
#include <sstream>

void TBankOutput::Detail(const std::string& Line)
{
    const uint64_t Bytes = Line.size() + std::char_traits<char>::length(TextLineEnd);
    // A refused line adds nothing to the shared count, so a shorter one may still fit later.
    if (*IndexHeld + Bytes > IndexCap) {
        ++Unlisted;
        return;
    }
    *IndexHeld += Bytes;
    Details += Line;
    Details += TextLineEnd;
}

bool KeptInName(char C)
{
    return std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == '_';
}

std::string NumberedName(unsigned Number, unsigned Digits, std::string_view FromFile)
{
    std::string Name = std::to_string(Number);
    // 7 in 3 digits gets two zeros, 007; the test keeps the unsigned difference from wrapping for
    // 1234.
    Name.insert(0, Digits > Name.size() ? Digits - Name.size() : 0, '0');
    std::string Kept;
    for (char C : FromFile)
        if (KeptInName(C))
            Kept += C;
    return Kept.empty() ? Name : Name + "-" + Kept;
}

std::string Counted(uint64_t Count, const std::string& Noun)
{
    return std::to_string(Count) + " " + Noun + (Count == 1 ? "" : "s");
}

std::string ImageSize(uint32_t Width, uint32_t Height, uint32_t Depth)
{
    return std::to_string(Width) + "x" + std::to_string(Height) + ", " + Counted(Depth, "plane");
}

unsigned NumberDigits(uint64_t Count, unsigned Least)
{
    return std::max<unsigned>(Least, static_cast<unsigned>(std::to_string(Count).size()));
}

std::string FileText(std::string_view Bytes, bool Utf8)
{
    if (!Utf8)
        return std::string(Bytes);
    std::ostringstream Text;
    ShowUtf8(Text, Bytes);
    return Text.str();
}

std::string LineFileText(std::string_view Bytes, bool Utf8)
{
    return FileText(ControlsEscaped(Bytes), Utf8);
}

std::string WithTextLineEnds(std::string_view Text)
{
    std::string Lines;
    for (std::size_t At = 0; At < Text.size(); ++At) {
        if (Text[At] != '\r' && Text[At] != '\n') {
            Lines += Text[At];
            continue;
        }
        // CR LF is one line end, so its LF is skipped; LF CR gives two.
        if (Text[At] == '\r' && At + 1 < Text.size() && Text[At + 1] == '\n')
            ++At;
        Lines += TextLineEnd;
    }
    return Lines;
}
