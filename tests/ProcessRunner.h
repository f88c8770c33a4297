#pragma once
// Runs the built program the way a user does from a shell: real arguments,
// a working folder, no standard input unless a file is given for it, and
// everything it printed.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// How long a child may run before it is killed: long enough for the largest
// conversion under an emulator (Wine), short enough that a program blocked on
// a FIFO or waiting for input fails its test instead of hanging the suite.
constexpr std::chrono::seconds ChildTimeLimit{60};

struct TRunResult {
    // The program's exit status; -1 when it did not end by itself in time
    // (it is then killed) or was ended by a signal.
    int ExitStatus = -1;
    std::string Stdout;
    std::string Stderr;
};

// Runs LYSTREL_EXE with Arguments (its own name not included) in
// WorkingDirectory, its standard input read from the file Input (with none,
// from the null device).
TRunResult RunProgram(const std::vector<std::string>& Arguments, const std::filesystem::path& WorkingDirectory,
                      const std::filesystem::path& Input = {});

// The text of a Windows text stream as this system writes it: each CR LF back to LF.
inline std::string WithoutCarriageReturns(std::string Text)
{
    std::size_t Kept = 0;
    for (std::size_t I = 0; I < Text.size(); ++I)
        if (!(Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n'))
            Text[Kept++] = Text[I];
    Text.resize(Kept);
    return Text;
}

#ifdef _WIN32
// Runs LYSTREL_EXE with exactly this command line (program name first, quotes as
// given), for the cases where the quoting itself is under test.
TRunResult RunCommandLine(const std::string& CommandLine, const std::filesystem::path& WorkingDirectory);

// Runs LYSTREL_EXE with Arguments in a process group of its own on this
// process's console, where console control events can reach it, and calls
// WhileRunning with its process id once it has started.
TRunResult RunProgramInGroup(const std::vector<std::string>& Arguments, const std::filesystem::path& WorkingDirectory,
                             const std::function<void(unsigned long ProcessId)>& WhileRunning);
#endif
