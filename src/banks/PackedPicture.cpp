#include "PackedPicture.h"

namespace {

constexpr std::size_t PictureHeaderSize = 24;
// One POINTS byte: 8 bits, each choosing the RLE byte of 8 bits, each one output byte.
constexpr uint64_t BytesPerPointsByte = 64;

// One of the three streams, read a byte at a time; past its end it reads 0,
// counted in Missing.
class TStream {
public:
    explicit TStream(std::string_view Bytes, uint64_t& Missing) : Bytes(Bytes), Missing(Missing) {}
    unsigned Next()
    {
        if (At < Bytes.size())
            return static_cast<unsigned char>(Bytes[At++]);
        ++Missing;
        return 0;
    }
    unsigned Current() const { return At < Bytes.size() ? static_cast<unsigned char>(Bytes[At]) : 0; }
    void Advance() { At = At < Bytes.size() ? At + 1 : At; }
    std::size_t Used() const { return At; }
    std::size_t Size() const { return Bytes.size(); }

private:
    std::string_view Bytes;
    std::size_t At = 0;
    uint64_t& Missing;
};

// The bytes of a plane come out column by column within each lump: Step is
// how far apart the lines of one column lie. Each pass of the innermost loop
// writes a byte of Planar, so the loops cost what the picture holds; a
// picture of no bytes (any count 0, the others as large as they come) stops
// before them, having read what every picture reads first.
void Unpack(TStream& PictureBytes, TStream& Points, TStream& Rle, uint32_t Width, uint32_t Lumps, uint32_t LumpHeight, uint32_t Planes,
            std::string& Planar)
{
    unsigned Picture = PictureBytes.Next();
    unsigned RleByte = Rle.Next();
    if (Points.Current() & 0x80)
        RleByte = Rle.Next();
    if (Planar.empty())
        return;
    int RleBit = 7, PointsBit = 6;
    const std::size_t Step = Width;
    std::size_t Plane = 0;
    for (uint32_t P = 0; P < Planes; ++P, Plane += std::size_t(Width) * Lumps * LumpHeight)
        for (uint32_t Lump = 0; Lump < Lumps; ++Lump)
            for (uint32_t Column = 0; Column < Width; ++Column) {
                std::size_t Out = Plane + std::size_t(Lump) * LumpHeight * Step + Column;
                for (uint32_t Line = 0; Line < LumpHeight; ++Line, Out += Step) {
                    if (RleByte & (1u << RleBit))
                        Picture = PictureBytes.Next();
                    Planar[Out] = static_cast<char>(Picture);
                    if (--RleBit >= 0)
                        continue;
                    RleBit = 7;
                    if (Points.Current() & (1u << PointsBit))
                        RleByte = Rle.Next();
                    if (--PointsBit < 0) {
                        PointsBit = 7;
                        Points.Advance();
                    }
                }
            }
}

} // namespace

bool UnpackPicture(std::string_view Bytes, bool Ham, TDecodeBudget& Budget, TUnpackedPicture& Picture, std::string& Problem)
{
    TFieldCursor In(Bytes);
    if (In.Long() != PictureMagic) {
        (void)In.TakeError();
        Problem = "no picture header";
        return false;
    }
    In.Skip(4); // x in bytes, y in lines: where the picture was on its screen
    const uint32_t Width = In.Word(), Lumps = In.Word(), LumpHeight = In.Word(), Planes = In.Word();
    const uint64_t RleAt = In.Long(), PointsAt = In.Long();
    if (In.TakeError() || PointsAt < PictureHeaderSize || RleAt < PointsAt || PointsAt > Bytes.size()) {
        Problem = "picture header cut short or its streams out of order";
        return false;
    }
    if (Planes > MaxDepth) {
        Problem = "picture of " + std::to_string(Planes) + " planes";
        return false;
    }
    const std::string_view PointsBytes = Bytes.substr(PointsAt, RleAt - PointsAt);
    const uint64_t Size = uint64_t(Width) * Lumps * LumpHeight * Planes;
    if (Size > (PointsBytes.size() + 1) * BytesPerPointsByte) {
        Problem = "picture of " + std::to_string(Size) + " bytes, more than its " + std::to_string(PointsBytes.size()) + " POINTS bytes give";
        return false;
    }
    if (Size > MaxPictureBytes) {
        Problem = "picture of " + std::to_string(Size) + " bytes, more than the " + std::to_string(MaxPictureBytes) + " held at once";
        return false;
    }
    // A picture without planes has no PNG to pay for.
    const uint64_t PngBytes = Size == 0 ? 0 : ImagePngBytes(Width, Lumps * LumpHeight, Planes, Ham);
    if (!Budget.Spend(Size + PngBytes)) {
        Problem = "picture past what the bank's size allows to decode";
        return false;
    }
    Picture.Planar.assign(static_cast<std::size_t>(Size), '\0');
    Picture.Missing = 0;
    TStream PictureStream(Bytes.substr(PictureHeaderSize, PointsAt - PictureHeaderSize), Picture.Missing);
    TStream Points(PointsBytes, Picture.Missing);
    TStream Rle(RleAt < Bytes.size() ? Bytes.substr(RleAt) : std::string_view(), Picture.Missing);
    Unpack(PictureStream, Points, Rle, Width, Lumps, LumpHeight, Planes, Picture.Planar);
    Picture.PictureUsed = PictureStream.Used();
    Picture.PictureSize = PictureStream.Size();
    Picture.PointsUsed = Points.Used();
    Picture.PointsSize = Points.Size();
    Picture.RleUsed = Rle.Used();
    Picture.RleSize = Rle.Size();
    Picture.BytesPerRow = Width;
    Picture.Height = Lumps * LumpHeight;
    Picture.Depth = Planes;
    return true;
}
