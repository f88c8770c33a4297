#pragma once
// The compressor under every PNG the banks become. The program has it from
// zlib (DeflateZlib.cpp); the page gives the same calls from its own
// library, so that nothing else depends on which one is linked.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Every image is compressed at this one level, in the program and in the page.
constexpr int DeflateLevel = 6;

// A zlib stream (RFC 1950) at DeflateLevel, made piece by piece: each call
// appends to Out what the stream has made so far, so that neither the raw
// bytes nor the stream are ever held whole. The stream is the one a single
// call on all the bytes makes, however they are cut.
class TDeflater {
public:
    TDeflater();
    ~TDeflater();
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    void Push(std::string_view Raw, std::string& Out);
    // Ends the stream; nothing may be pushed after it.
    void Finish(std::string& Out);

private:
    struct TState;
    std::unique_ptr<TState> State;
};

// The CRC-32 of Bytes (as PNG chunks and zip files use it), carried on from
// the Crc of the bytes before them.
uint32_t Crc32(std::string_view Bytes, uint32_t Crc = 0);
