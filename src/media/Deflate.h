#pragma once
// The compressor under every PNG the banks become. The program has it from
// zlib (DeflateZlib.cpp); the page gives the same two calls from its own
// library, so that nothing else depends on which one is linked.
#include <cstdint>
#include <string>
#include <string_view>

// Every image is compressed at this one level, in the program and in the page.
constexpr int DeflateLevel = 6;

// Raw as a zlib stream (RFC 1950) at DeflateLevel.
std::string Deflate(std::string_view Raw);

// The CRC-32 of Bytes (as PNG chunks and zip files use it).
uint32_t Crc32(std::string_view Bytes);
