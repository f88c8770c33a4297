#include "Deflate.h"

#include "RunError.h"

#include <zlib.h>

std::string Deflate(std::string_view Raw)
{
    uLongf Size = compressBound(static_cast<uLong>(Raw.size()));
    std::string Stream(Size, '\0');
    const int Status = compress2(reinterpret_cast<Bytef*>(&Stream[0]), &Size, reinterpret_cast<const Bytef*>(Raw.data()),
                                 static_cast<uLong>(Raw.size()), DeflateLevel);
    // Only a lack of memory makes compress2 fail on a buffer of compressBound's size.
    if (Status != Z_OK)
        throw TRunError("cannot compress an image: out of memory");
    Stream.resize(Size);
    return Stream;
}

uint32_t Crc32(std::string_view Bytes)
{
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(Bytes.data()), static_cast<uInt>(Bytes.size())));
}
