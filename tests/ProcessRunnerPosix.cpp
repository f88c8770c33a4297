// RunProgram for Linux and other POSIX systems: fork, exec, and both output
// pipes drained together so that neither can fill up and stall the child.
#include "ProcessRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Both ends stay -1 when the pipe could not be made, which is how RunProgram tells failure.
struct TPipe {
    int Read = -1;
    int Write = -1;
};

TPipe OpenPipe()
{
    int Ends[2] = {-1, -1};
    // Close-on-exec keeps the pipe's own descriptors out of the executed program; the copies dup2
    // makes in StartChild lack the flag and survive.
    if (::pipe2(Ends, O_CLOEXEC) != 0)
        return {};
    return {Ends[0], Ends[1]};
}

[[noreturn]] void StartChild(const std::vector<std::string>& Arguments, const std::filesystem::path& WorkingDirectory,
                             const std::filesystem::path& Input, const TPipe& Out, const TPipe& Err)
{
    // Words must be complete before ArgV points into its strings, since growing it could move
    // them.
    std::vector<std::string> Words{LYSTREL_EXE};
    Words.insert(Words.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> ArgV;
    for (std::string& Word : Words)
        ArgV.push_back(&Word[0]);
    ArgV.push_back(nullptr);
    // Opened before chdir, so a relative Input is resolved against the caller's folder, not
    // WorkingDirectory.
    int InputFd = ::open(Input.empty() ? "/dev/null" : Input.c_str(), O_RDONLY);
    if (InputFd < 0 || ::dup2(InputFd, 0) < 0 || ::dup2(Out.Write, 1) < 0 || ::dup2(Err.Write, 2) < 0
        || ::chdir(WorkingDirectory.c_str()) != 0)
        ::_exit(127);
    ::execv(ArgV[0], ArgV.data());
    ::_exit(127);
}

// Reads both pipes until they close or the time is up; false when it is up.
bool Drain(int OutFd, int ErrFd, TRunResult& Result)
{
    // One deadline covers the whole run; output arriving does not extend it.
    const auto Deadline = std::chrono::steady_clock::now() + ChildTimeLimit;
    pollfd Fds[2] = {{OutFd, POLLIN, 0}, {ErrFd, POLLIN, 0}};
    std::string* Targets[2] = {&Result.Stdout, &Result.Stderr};
    int Open = 2;
    while (Open > 0) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
        // A negative timeout would make poll wait for ever.
        if (Left.count() <= 0)
            return false;
        if (::poll(Fds, 2, static_cast<int>(Left.count())) < 0)
            continue;
        for (int I = 0; I < 2; ++I) {
            // Any event leads to a read, as a closed pipe may report POLLHUP without POLLIN.
            if (Fds[I].fd < 0 || Fds[I].revents == 0)
                continue;
            char Buffer[65536];
            ssize_t Got = ::read(Fds[I].fd, Buffer, sizeof Buffer);
            if (Got > 0) {
                Targets[I]->append(Buffer, static_cast<std::size_t>(Got));
            } else if (Got == 0 || errno != EINTR) {
                // poll skips negative descriptors, so the other pipe can be drained alone.
                Fds[I].fd = -1;
                --Open;
            }
        }
    }
    return true;
}

} // namespace

TRunResult RunProgram(const std::vector<std::string>& Arguments, const std::filesystem::path& WorkingDirectory,
                      const std::filesystem::path& Input)
{
    TRunResult Result;
    TPipe Out = OpenPipe(), Err = OpenPipe();
    if (Out.Read < 0 || Err.Read < 0)
        return Result;
    const pid_t Child = ::fork();
    if (Child == 0)
        StartChild(Arguments, WorkingDirectory, Input, Out, Err);
    ::close(Out.Write);
    ::close(Err.Write);
    if (Child > 0) {
        // Drain sees end of file only because the parent's write ends are closed by now.
        if (!Drain(Out.Read, Err.Read, Result))
            ::kill(Child, SIGKILL);
        int Status = 0;
        while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
        }
        // After a signal, including the SIGKILL above, ExitStatus keeps its -1.
        if (WIFEXITED(Status))
            Result.ExitStatus = WEXITSTATUS(Status);
    }
    ::close(Out.Read);
    ::close(Err.Read);
    return Result;
}
