#include "Deflate.h"

#include "RunError.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// zlib counts the bytes of one call in a uInt: longer runs go in pieces.
constexpr std::size_t MostAtOnce = std::numeric_limits<uInt>::max();

} // namespace

struct TDeflater::TState {
    z_stream Stream{};

    // Compresses Raw with Flush on its last piece, appending all it makes.
    void Run(std::string_view Raw, int Flush, std::string& Out)
    {
        do {
            const std::size_t Piece = std::min(Raw.size(), MostAtOnce);
            Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Raw.data()));
            Stream.avail_in = static_cast<uInt>(Piece);
            Raw.remove_prefix(Piece);
            const int PieceFlush = Raw.empty() ? Flush : Z_NO_FLUSH;
            // Until deflate leaves room unused: it then has taken all the input
            // and, when finishing, ended the stream.
            do {
                char Made[1 << 14];
                Stream.next_out = reinterpret_cast<Bytef*>(Made);
                Stream.avail_out = sizeof Made;
                deflate(&Stream, PieceFlush);
                Out.append(Made, sizeof Made - Stream.avail_out);
            } while (Stream.avail_out == 0);
        } while (!Raw.empty());
    }
};

TDeflater::TDeflater() : State(new TState)
{
    // Only a lack of memory makes the set-up fail.
    if (deflateInit(&State->Stream, DeflateLevel) != Z_OK)
        throw TRunError("cannot compress an image: out of memory");
}

TDeflater::~TDeflater()
{
    deflateEnd(&State->Stream);
}

void TDeflater::Push(std::string_view Raw, std::string& Out)
{
    State->Run(Raw, Z_NO_FLUSH, Out);
}

void TDeflater::Finish(std::string& Out)
{
    State->Run({}, Z_FINISH, Out);
}

uint32_t Crc32(std::string_view Bytes, uint32_t Crc)
{
    return static_cast<uint32_t>(crc32_z(Crc, reinterpret_cast<const Bytef*>(Bytes.data()), Bytes.size()));
}
