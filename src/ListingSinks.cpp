/*
 * Writes a line's bytes, then CR LF, to the file.
 */
#include "ListingSinks.h"

void TListingFile::Add(std::string_view Text)
{
    File.Write(Text.data(), Text.size());
    File.Write("\r\n", 2);
}
