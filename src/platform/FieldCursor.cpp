/*
 * Reads big-endian fields through Next, which alone checks bounds, moves the offset and records a
 * failure. The other reads turn its null into 0 or an empty view, so a caller can read several
 * fields and check once.
 */
#include "FieldCursor.h"

#include "FileUtils.h"

#include <cstdio>
#include <cstdlib>

TFieldCursor::~TFieldCursor()
{
    if (Failure) {
        std::fputs("Lystrel: a short read was never taken\n", stderr);
        std::abort();
    }
}

const unsigned char* TFieldCursor::Next(uint64_t Count)
{
    // Count is compared with what is left, as At + Count could wrap for a huge Count.
    if (Failure || Count > Left()) {
        Failure = true;
        return nullptr;
    }
    const unsigned char* const Here = reinterpret_cast<const unsigned char*>(Bytes.data()) + At;
    At += static_cast<std::size_t>(Count);
    return Here;
}

uint32_t TFieldCursor::Byte()
{
    const unsigned char* const B = Next(1);
    return B ? B[0] : 0;
}

uint32_t TFieldCursor::Word()
{
    const unsigned char* const B = Next(2);
    return B ? static_cast<uint32_t>(WordBEAt(B)) : 0;
}

uint32_t TFieldCursor::Long()
{
    const unsigned char* const B = Next(4);
    return B ? static_cast<uint32_t>(LongBEAt(B)) : 0;
}

std::string_view TFieldCursor::Take(uint64_t Count)
{
    const unsigned char* const B = Next(Count);
    return B ? std::string_view(reinterpret_cast<const char*>(B), static_cast<std::size_t>(Count)) : std::string_view();
}

std::string_view TFieldCursor::TakeUpTo(uint64_t Count)
{
    if (Failure)
        return {};
    // With 3 bytes left, a Count of 8 becomes 3, so this Take fits.
    return Take(Count < Left() ? Count : Left());
}
