// What every platform's services share: they differ only in the system calls
// below them.
#include "Platform.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>

std::string NativePath(const std::string& Name)
{
    std::string Result = Name;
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

std::string ReadStandardInput(std::size_t MaxLen)
{
    std::string Bytes;
    char Chunk[1 << 16];
    std::size_t Got = 0;
    // A pipe's writer gone reads as an error on some systems: the end, too.
    while (Bytes.size() < MaxLen && ReadSome(StandardInput(), Chunk, std::min(sizeof Chunk, MaxLen - Bytes.size()), Got) == 0 && Got > 0)
        Bytes.append(Chunk, Got);
    return Bytes;
}
