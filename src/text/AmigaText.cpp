/*
 * Streams Amiga text as UTF-8, and spells out control bytes in hexadecimal.
 */
#include "AmigaText.h"

void ShowUtf8(std::ostream& Screen, std::string_view Text)
{
    WriteUtf8(Text, [&Screen](const char* Bytes, std::size_t Size) { Screen.write(Bytes, static_cast<std::streamsize>(Size)); });
}

std::string ControlsEscaped(std::string_view Text)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string Shown;
    for (const char C : Text) {
        // Unsigned, or bytes from 0x80 up could be negative and get escaped.
        const unsigned char Byte = static_cast<unsigned char>(C);
        if (Byte >= 32 && Byte != 127) {
            Shown += C;
            continue;
        }
        // Byte 27 splits into 1 and 11, giving \x1B.
        const char Escape[4] = {'\\', 'x', Digits[Byte >> 4], Digits[Byte & 15]};
        Shown.append(Escape, 4);
    }
    return Shown;
}
