// The floor of writing a program's banks as files (POSIX only): the least
// any converter does that writes the same files, with the same compressor.
//
//   BanksFloor prepare FOLDER RAW
//       reads every file under FOLDER (a banks folder Lystrel wrote) into RAW:
//       each PNG as its chunks before the image data, the image data
//       inflated (the decoded pixels, each row after its filter byte) and its
//       chunks after; every other file as it is
//   BanksFloor write PROGRAM RAW FOLDER
//       reads PROGRAM whole, as a converter must, then writes every file of
//       RAW into the new FOLDER: the pixels deflated by zlib at the level
//       Lystrel compresses at, in one image data chunk; the rest as it is.
//       Written from the same pixels, the files are Lystrel's byte for byte.
#include "Deflate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One file of a banks folder. A PNG has all three parts; another file only Before.
struct TFloorFile {
    std::string Name;
    bool Png = false;
    std::string Before;
    std::string Pixels;
    std::string After;
};

constexpr char PngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr std::size_t SignatureBytes = 8;
constexpr std::size_t ChunkFrameBytes = 12;

uint32_t BigEndianAt(const std::string& Bytes, std::size_t At)
{
    uint32_t Value = 0;
    for (std::size_t I = 0; I < 4; ++I)
        Value = Value << 8 | static_cast<unsigned char>(Bytes[At + I]);
    return Value;
}

std::string BigEndian(uint32_t Value)
{
    return {char(Value >> 24), char(Value >> 16), char(Value >> 8), char(Value)};
}

std::string ReadAll(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary);
    if (!File)
        throw std::runtime_error("cannot read " + Path);
    return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}

std::string Inflated(const std::string& Stream)
{
    z_stream Z{};
    if (inflateInit(&Z) != Z_OK)
        throw std::runtime_error("inflateInit failed");
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Stream.data()));
    Z.avail_in = static_cast<uInt>(Stream.size());
    std::string Out;
    int Status = Z_OK;
    while (Status == Z_OK) {
        char Buffer[1 << 16];
        Z.next_out = reinterpret_cast<Bytef*>(Buffer);
        Z.avail_out = sizeof Buffer;
        Status = inflate(&Z, Z_NO_FLUSH);
        Out.append(Buffer, sizeof Buffer - Z.avail_out);
    }
    inflateEnd(&Z);
    if (Status != Z_STREAM_END)
        throw std::runtime_error("an image's data is no whole zlib stream");
    return Out;
}

// A PNG split around its image data chunks, whose data is inflated.
TFloorFile SplitPng(const std::string& Name, const std::string& Bytes)
{
    TFloorFile File{Name, true, {}, {}, {}};
    std::string Stream;
    std::size_t At = SignatureBytes, First = 0, End = 0;
    while (At + ChunkFrameBytes <= Bytes.size()) {
        const std::size_t Length = BigEndianAt(Bytes, At);
        if (Length > Bytes.size() - At - ChunkFrameBytes)
            break;
        if (Bytes.compare(At + 4, 4, "IDAT") == 0) {
            First = First ? First : At;
            Stream += Bytes.substr(At + 8, Length);
            End = At + ChunkFrameBytes + Length;
        }
        At += ChunkFrameBytes + Length;
    }
    if (!First)
        throw std::runtime_error(Name + ": no image data");
    File.Before = Bytes.substr(0, First);
    File.Pixels = Inflated(Stream);
    File.After = Bytes.substr(End);
    return File;
}

void PutPart(std::string& Raw, const std::string& Part)
{
    Raw += BigEndian(static_cast<uint32_t>(Part.size())) + Part;
}

std::string TakePart(const std::string& Raw, std::size_t& At)
{
    if (At + 4 > Raw.size() || BigEndianAt(Raw, At) > Raw.size() - At - 4)
        throw std::runtime_error("the raw file is cut short");
    const std::size_t Length = BigEndianAt(Raw, At);
    At += 4 + Length;
    return Raw.substr(At - Length, Length);
}

int Prepare(const std::string& Folder, const std::string& RawName)
{
    std::vector<fs::path> Paths;
    for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Folder))
        if (Entry.is_regular_file())
            Paths.push_back(Entry.path());
    std::sort(Paths.begin(), Paths.end());
    std::string Raw;
    for (const fs::path& Path : Paths) {
        const std::string Name = fs::relative(Path, Folder).generic_string();
        const std::string Bytes = ReadAll(Path.string());
        const bool Png = Bytes.compare(0, SignatureBytes, PngSignature, SignatureBytes) == 0;
        const TFloorFile File = Png ? SplitPng(Name, Bytes) : TFloorFile{Name, false, Bytes, {}, {}};
        PutPart(Raw, File.Name);
        PutPart(Raw, File.Png ? "png" : "");
        PutPart(Raw, File.Before);
        if (File.Png) {
            PutPart(Raw, File.Pixels);
            PutPart(Raw, File.After);
        }
    }
    std::ofstream Out(RawName, std::ios::binary | std::ios::trunc);
    Out << Raw;
    return Out.flush() ? 0 : 1;
}

void WriteNew(const std::string& Path, const std::string& Bytes)
{
    const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (Fd < 0 || ::write(Fd, Bytes.data(), Bytes.size()) != static_cast<ssize_t>(Bytes.size()) || ::close(Fd) != 0)
        throw std::runtime_error("cannot write " + Path + ": " + std::strerror(errno));
}

std::string PngOf(const std::string& Before, const std::string& Pixels, const std::string& After)
{
    uLongf Size = compressBound(static_cast<uLong>(Pixels.size()));
    std::string Chunk = "IDAT" + std::string(Size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&Chunk[4]), &Size, reinterpret_cast<const Bytef*>(Pixels.data()),
                  static_cast<uLong>(Pixels.size()), DeflateLevel) != Z_OK)
        throw std::runtime_error("compress2 failed");
    Chunk.resize(4 + Size);
    const auto Crc = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(Chunk.data()), static_cast<uInt>(Chunk.size())));
    return Before + BigEndian(static_cast<uint32_t>(Size)) + Chunk + BigEndian(Crc) + After;
}

int Write(const std::string& Program, const std::string& RawName, const std::string& Folder)
{
    const std::string Input = ReadAll(Program);
    const std::string Raw = ReadAll(RawName);
    fs::create_directory(Folder);
    for (std::size_t At = 0; At < Raw.size();) {
        const std::string Name = TakePart(Raw, At);
        const bool Png = !TakePart(Raw, At).empty();
        const std::string Before = TakePart(Raw, At);
        const fs::path Path = fs::path(Folder) / Name;
        fs::create_directories(Path.parent_path());
        if (!Png) {
            WriteNew(Path.string(), Before);
            continue;
        }
        const std::string Pixels = TakePart(Raw, At);
        WriteNew(Path.string(), PngOf(Before, Pixels, TakePart(Raw, At)));
    }
    return Input.empty() ? 1 : 0;
}

} // namespace

int main(int ArgC, char** ArgV)
{
    try {
        if (ArgC == 4 && std::strcmp(ArgV[1], "prepare") == 0)
            return Prepare(ArgV[2], ArgV[3]);
        if (ArgC == 5 && std::strcmp(ArgV[1], "write") == 0)
            return Write(ArgV[2], ArgV[3], ArgV[4]);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "BanksFloor: %s\n", Error.what());
        return 1;
    }
    std::fputs("usage: BanksFloor prepare FOLDER RAW\n       BanksFloor write PROGRAM RAW FOLDER\n", stderr);
    return 2;
}
