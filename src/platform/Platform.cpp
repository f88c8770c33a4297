// What every platform's services share: they differ only in the system calls
// below them.
#include "Platform.h"
#include "RunError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <random>

namespace {

bool NamesAsFound = false;

} // namespace

TNamesAsFound::TNamesAsFound() : Before(NamesAsFound)
{
    NamesAsFound = true;
}

TNamesAsFound::~TNamesAsFound()
{
    NamesAsFound = Before;
}

std::string NativePath(const std::string& Name)
{
    std::string Result = Name;
    if (NamesAsFound)
        return Result;
    std::replace(Result.begin(), Result.end(), ForeignSeparator, NativeSeparator);
    return Result;
}

std::string ReadToSize(TFileHandle File, std::size_t Count)
{
    std::string Result(Count, '\0');
    std::size_t Got = 0;
    while (Got < Result.size()) {
        std::size_t Read = 0;
        if (ReadSome(File, &Result[Got], Result.size() - Got, Read) != 0 || Read == 0)
            break;
        Got += Read;
    }
    // A file that shrank while being read gives what it had.
    Result.resize(Got);
    return Result;
}

TSystemError ReadStandardInput(std::string& Bytes, std::size_t MaxLen)
{
    const TFileHandle Input = StandardInput();
    char Chunk[65536];
    while (Bytes.size() < MaxLen) {
        std::size_t Got = 0;
        if (const TSystemError Error = ReadSome(Input, Chunk, std::min(sizeof Chunk, MaxLen - Bytes.size()), Got))
            return Error;
        if (Got == 0)
            break;
        Bytes.append(Chunk, Got);
    }
    return 0;
}

TStandardOutput::TStandardOutput()
{
    // One buffer, this one: the C library's own would hold back what the
    // system is to see, and the error it meets.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    setp(Buffer, Buffer + sizeof Buffer);
}

TStandardOutput::int_type TStandardOutput::overflow(int_type C)
{
    Write(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(Buffer, Buffer + sizeof Buffer);
    if (!traits_type::eq_int_type(C, traits_type::eof()))
        sputc(traits_type::to_char_type(C));
    return traits_type::not_eof(C);
}

int TStandardOutput::sync()
{
    overflow(traits_type::eof());
    errno = 0;
    if (std::fflush(stdout) != 0)
        throw TRunError("cannot write standard output: " + std::generic_category().message(errno));
    return 0;
}

void TStandardOutput::Write(const char* Bytes, std::size_t Size)
{
    errno = 0;
    if (Size > 0 && std::fwrite(Bytes, 1, Size, stdout) != Size)
        throw TRunError("cannot write standard output: " + std::generic_category().message(errno));
}

std::string FollowLinks(const std::string& Name)
{
    // As many links in a row as Linux follows (Windows follows a few more).
    constexpr int MaxLinkHops = 40;
    std::string Path = Name, Next;
    for (int Hop = 0; Hop < MaxLinkHops && NextInLinkChain(Path, Next) && Next != Path; ++Hop)
        Path = Next;
    return Path;
}

TSystemError MakeUnderTemporaryName(const std::string& Directory, std::string& Name,
                                    const std::function<TSystemError(const std::string&)>& Make)
{
    // Drawn once: runs side by side in one folder start far apart, and a
    // clash only costs another attempt.
    static const unsigned Base = std::random_device()();
    for (unsigned Attempt = 0;; ++Attempt) {
        const std::string Tried = Directory + ".lystrel-" + std::to_string(Base + Attempt) + ".tmp";
        const TSystemError Error = Make(Tried);
        if (Error == 0)
            Name = Tried;
        if (Error != NameTaken)
            return Error;
    }
}

TInterruptName InterruptName;

void RemoveOnInterrupt(const std::string& Name)
{
    InterruptName.Set = 0;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (Name.empty() || Name.size() >= sizeof InterruptName.Path)
        return;
    std::memcpy(InterruptName.Path, Name.c_str(), Name.size() + 1);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    InterruptName.Set = 1;
}
