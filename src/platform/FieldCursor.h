#pragma once
// The one cursor for big-endian fields outside the line decoder: the banks
// and AMOS Professional's system files are read through it.
#include <cstddef>
#include <cstdint>
#include <string_view>

// Reads big-endian values from Bytes at an offset that only moves forward,
// as LLVM's DataExtractor::Cursor does. The first read that does not fit
// wholly fails: it gives 0 (or no bytes), and so does every read after it;
// the offset stays where that read began. The failure sticks until it is
// taken (TakeError), and a cursor whose failure was never taken ends the
// program when it goes, so that no short read can pass unnoticed.
class TFieldCursor {
public:
    // An At past the end stands at the end.
    explicit TFieldCursor(std::string_view Bytes, std::size_t At = 0) : Bytes(Bytes), At(At < Bytes.size() ? At : Bytes.size()) {}
    TFieldCursor(const TFieldCursor&) = delete;
    TFieldCursor& operator=(const TFieldCursor&) = delete;
    ~TFieldCursor();

    uint32_t Byte();
    uint32_t Word();
    uint32_t Long();
    // All Count bytes, or none and a failure.
    std::string_view Take(uint64_t Count);
    void Skip(uint64_t Count) { Take(Count); }
    // What the data holds of Count bytes, fewer where it ends first; never a failure.
    std::string_view TakeUpTo(uint64_t Count);

    std::size_t Offset() const { return At; }
    std::size_t Left() const { return Bytes.size() - At; }
    // Whether a read has failed, without taking the failure.
    bool Failed() const { return Failure; }
    // Whether a read has failed; the failure is taken, and reads go on from Offset.
    [[nodiscard]] bool TakeError()
    {
        const bool Was = Failure;
        Failure = false;
        return Was;
    }

private:
    // The next Count bytes, or null and a failure where they are not all there.
    const unsigned char* Next(uint64_t Count);

    std::string_view Bytes;
    std::size_t At;
    bool Failure = false;
};
