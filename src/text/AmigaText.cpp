#include "AmigaText.h"

void ShowUtf8(std::ostream& Screen, std::string_view Text)
{
    WriteUtf8(Text, [&Screen](const char* Bytes, std::size_t Size) { Screen.write(Bytes, static_cast<std::streamsize>(Size)); });
}
