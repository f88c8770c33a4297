// The benchmark's stopwatch and its folder floor (POSIX only).
//
//   Measure run [--stdout FILE] -- PROGRAM ARGS...
//       runs the program, its standard output to FILE (default /dev/null), and
//       prints "<wall seconds> <peak resident KiB> <exit status>"
//   Measure copy-each DIR SUFFIX NEWSUFFIX
//       copies every DIR/*SUFFIX to a new file with NEWSUFFIX in its place:
//       the least any per-file converter has to do
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fputs("usage: Measure run [--stdout FILE] -- PROGRAM ARGS...\n"
               "       Measure copy-each DIR SUFFIX NEWSUFFIX\n",
               stderr);
    return 2;
}

int Run(int ArgC, char** ArgV)
{
    const char* Output = "/dev/null";
    // Index of the first argument after "run"; it moves past the option so that it points at the
    // "--".
    int First = 2;
    if (First + 1 < ArgC && std::strcmp(ArgV[First], "--stdout") == 0) {
        Output = ArgV[First + 1];
        First += 2;
    }
    // Needs both the "--" and a program after it. The separator keeps the program's own options
    // from being taken for this tool's.
    if (First >= ArgC || std::strcmp(ArgV[First], "--") != 0 || First + 1 >= ArgC)
        return Usage();
    std::vector<char*> Command(ArgV + First + 1, ArgV + ArgC);
    // execvp finds the end of the arguments by this null pointer.
    Command.push_back(nullptr);

    // Started before the fork, so the time includes creating the process and loading the program.
    const auto Start = std::chrono::steady_clock::now();
    const pid_t Child = ::fork();
    if (Child < 0) {
        std::perror("fork");
        return 1;
    }
    if (Child == 0) {
        const int Fd = ::open(Output, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // A child that fails leaves with _exit, which skips the exit handlers and stream buffers
        // copied from the parent. Its 126 or 127 is then printed as the exit status.
        if (Fd < 0 || ::dup2(Fd, STDOUT_FILENO) < 0)
            ::_exit(126);
        ::close(Fd);
        ::execvp(Command[0], Command.data());
        ::_exit(127);
    }
    int Status = 0;
    struct rusage Usage {};
    // wait4 reports the usage of this very child together with its exit status.
    if (::wait4(Child, &Status, 0, &Usage) < 0) {
        std::perror("wait4");
        return 1;
    }
    const std::chrono::duration<double> Wall = std::chrono::steady_clock::now() - Start;
    // A program ended by a signal shows as 128, whichever signal it was. Its failure appears only
    // in this output; Run itself still returns 0.
    std::printf("%.6f %ld %d\n", Wall.count(), Usage.ru_maxrss, WIFEXITED(Status) ? WEXITSTATUS(Status) : 128);
    return 0;
}

// Buffer is shared between calls to save allocations and only grows. It must not be empty, as
// doubling would then never give it room.
bool CopyFile(const std::string& From, const std::string& To, std::vector<char>& Buffer)
{
    const int In = ::open(From.c_str(), O_RDONLY);
    if (In < 0)
        return false;
    ssize_t Got = 0, Size = 0;
    while ((Got = ::read(In, Buffer.data() + Size, Buffer.size() - static_cast<std::size_t>(Size))) > 0) {
        Size += Got;
        // Keeps room for the next read: with a full buffer it would ask for 0 bytes and get 0,
        // which looks like the end of the file. A file of exactly 64 KiB therefore grows the
        // buffer to 128 KiB first.
        if (static_cast<std::size_t>(Size) == Buffer.size())
            Buffer.resize(Buffer.size() * 2);
    }
    ::close(In);
    const int Out = ::open(To.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (Out < 0)
        return false;
    const bool Written = ::write(Out, Buffer.data(), static_cast<std::size_t>(Size)) == Size;
    // The close comes first so that it happens even after a failed write.
    return ::close(Out) == 0 && Written;
}

bool EndsWith(const std::string& Text, const std::string& Suffix)
{
    // The size test keeps the subtraction from wrapping on short names. An empty suffix matches
    // every name.
    return Text.size() >= Suffix.size() && Text.compare(Text.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
}

int CopyEach(const std::string& Directory, const std::string& Suffix, const std::string& NewSuffix)
{
    DIR* Handle = ::opendir(Directory.c_str());
    if (Handle == nullptr) {
        std::perror(Directory.c_str());
        return 1;
    }
    // The names are gathered before the first copy, so new files whose names also end in SUFFIX
    // are not picked up and copied again.
    std::vector<std::string> Names;
    while (const dirent* Entry = ::readdir(Handle))
        if (EndsWith(Entry->d_name, Suffix))
            Names.emplace_back(Entry->d_name);
    ::closedir(Handle);
    std::vector<char> Buffer(1 << 16);
    for (const std::string& Name : Names) {
        const std::string Stem = Directory + "/" + Name.substr(0, Name.size() - Suffix.size());
        if (!CopyFile(Stem + Suffix, Stem + NewSuffix, Buffer)) {
            std::perror(Name.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int ArgC, char** ArgV)
{
    const std::string Mode = ArgC > 1 ? ArgV[1] : "";
    if (Mode == "run")
        return Run(ArgC, ArgV);
    if (Mode == "copy-each" && ArgC == 5)
        return CopyEach(ArgV[2], ArgV[3], ArgV[4]);
    return Usage();
}
