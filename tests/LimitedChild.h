#pragma once
// Runs the built program under limits a user's system may impose: a file-size
// limit, or an account that may not write the folder; started and left
// running, or waited for, never past a time limit. Also reports the run's time
// and peak memory. POSIX only (fork, setrlimit, setuid, wait4).
#include "ProcessRunner.h"
#include "TempFolder.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Amos {

struct TChildLimits {
    std::string Program = LYSTREL_EXE;
    rlim_t FileSizeLimit = RLIM_INFINITY;
    // Run as an account that owns nothing here, so that even root's child
    // meets the folder's permissions.
    bool Unprivileged = false;
    // A descriptor for standard output in place of the captured file.
    int Stdout = -1;
    // A library loaded into the program before all others (LD_PRELOAD).
    std::string Preload;
    std::chrono::milliseconds TimeLimit = ChildTimeLimit;
};

struct TChildRun {
    int ExitStatus = -1;    // -1 when ended by a signal, or killed for outliving its time limit
    int Signal = 0;         // the signal that ended it, if one did
    bool Started = true;    // false when the child could not drop privileges or start the program
    std::string Stdout, Stderr;
    long PeakKilobytes = 0; // the child's peak resident memory
    double Seconds = 0;
};

// The account that unprivileged children run as when the tests run as root.
constexpr uid_t NobodyId = 65534;
constexpr int NotStartedStatus = 126;

// Waits for Child to end, killing it once Deadline has passed.
inline void WaitUntil(pid_t Child, std::chrono::steady_clock::time_point Deadline, int& Status, rusage& Usage)
{
    bool Killed = false;
    for (;;) {
        const pid_t Ended = ::wait4(Child, &Status, Killed ? 0 : WNOHANG, &Usage);
        if (Ended == Child || (Ended < 0 && errno != EINTR))
            return;
        if (Ended == 0 && std::chrono::steady_clock::now() >= Deadline) {
            ::kill(Child, SIGKILL);
            Killed = true;
        } else if (Ended == 0) {
            ::usleep(1000);
        }
    }
}

// A child started and not yet waited for, with the files its output goes to.
struct TStartedChild {
    pid_t Id = -1;
    std::unique_ptr<TTempDir> Capture = std::make_unique<TTempDir>();
    int Out = -1, Err = -1;
    std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
    std::chrono::milliseconds TimeLimit = ChildTimeLimit;
};

inline TStartedChild StartLimited(const std::vector<std::string>& Arguments, const std::filesystem::path& Folder,
                                  const TChildLimits& Limits = {})
{
    TStartedChild Child;
    Child.TimeLimit = Limits.TimeLimit;
    // Output goes to files opened here, which the child inherits whatever
    // account it runs as.
    Child.Out = ::open((*Child.Capture / "out").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Child.Err = ::open((*Child.Capture / "err").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int Out = Limits.Stdout >= 0 ? Limits.Stdout : Child.Out;
    std::vector<std::string> Words{Limits.Program};
    Words.insert(Words.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> ArgV;
    for (std::string& Word : Words)
        ArgV.push_back(&Word[0]);
    ArgV.push_back(nullptr);

    Child.Id = ::fork();
    if (Child.Id == 0) {
        const rlimit FileSize{Limits.FileSizeLimit, Limits.FileSizeLimit};
        const int NoInput = ::open("/dev/null", O_RDONLY);
        bool Ready = NoInput >= 0 && ::dup2(NoInput, 0) == 0 && ::dup2(Out, 1) == 1 && ::dup2(Child.Err, 2) == 2
            && ::chdir(Folder.c_str()) == 0 && ::setrlimit(RLIMIT_FSIZE, &FileSize) == 0;
        if (Ready && Limits.Unprivileged && ::geteuid() == 0)
            Ready = ::setgroups(0, nullptr) == 0 && ::setgid(NobodyId) == 0 && ::setuid(NobodyId) == 0;
        // A sanitized program would refuse a library loaded before its runtime.
        if (Ready && !Limits.Preload.empty()) {
            const char* Sanitizer = std::getenv("ASAN_OPTIONS");
            const std::string Options = std::string(Sanitizer != nullptr ? Sanitizer : "") + ":verify_asan_link_order=0";
            Ready = ::setenv("LD_PRELOAD", Limits.Preload.c_str(), 1) == 0 && ::setenv("ASAN_OPTIONS", Options.c_str(), 1) == 0;
        }
        if (Ready)
            ::execv(ArgV[0], ArgV.data());
        ::_exit(NotStartedStatus);
    }
    return Child;
}

inline TChildRun FinishLimited(TStartedChild& Child)
{
    TChildRun Run;
    int Status = 0;
    rusage Usage{};
    if (Child.Id > 0)
        WaitUntil(Child.Id, Child.Start + Child.TimeLimit, Status, Usage);
    Run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Child.Start).count();
    Run.PeakKilobytes = Usage.ru_maxrss;
    if (WIFEXITED(Status))
        Run.ExitStatus = WEXITSTATUS(Status);
    if (WIFSIGNALED(Status))
        Run.Signal = WTERMSIG(Status);
    Run.Started = Child.Id > 0 && Run.ExitStatus != NotStartedStatus;
    ::close(Child.Out);
    ::close(Child.Err);
    Run.Stdout = ReadBytes(*Child.Capture / "out");
    Run.Stderr = ReadBytes(*Child.Capture / "err");
    return Run;
}

inline TChildRun RunLimited(const std::vector<std::string>& Arguments, const std::filesystem::path& Folder,
                            const TChildLimits& Limits = {})
{
    TStartedChild Child = StartLimited(Arguments, Folder, Limits);
    return FinishLimited(Child);
}

// Read and searched by any account; written by the owner alone.
constexpr std::filesystem::perms OpenToAll = std::filesystem::perms::owner_all | std::filesystem::perms::group_read
    | std::filesystem::perms::group_exec | std::filesystem::perms::others_read | std::filesystem::perms::others_exec;

// An account that owns nothing here, from a copy of the program in Tools that
// any account may start wherever the build lies: even root's child then
// meets the files' permissions.
inline TChildLimits UnprivilegedLimits(const TTempDir& Tools)
{
    TChildLimits Limits;
    Limits.Program = (Tools / "lystrel").string();
    std::filesystem::copy_file(LYSTREL_EXE, Limits.Program);
    std::filesystem::permissions(Tools.Path, OpenToAll);
    std::filesystem::permissions(Limits.Program, OpenToAll);
    Limits.Unprivileged = true;
    return Limits;
}

} // namespace Amos
