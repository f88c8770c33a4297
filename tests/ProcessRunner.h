#pragma once
// Runs the built program the way a user does from a shell: real arguments,
// a working folder, no standard input, and everything it printed.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct TRunResult {
    // The program's exit status; -1 when it did not end by itself in time
    // (it is then killed) or was ended by a signal.
    int ExitStatus = -1;
    std::string Stdout;
    std::string Stderr;
};

// Runs LYSTREL_EXE with Arguments (its own name not included) in WorkingDirectory.
TRunResult RunProgram(const std::vector<std::string>& Arguments, const std::filesystem::path& WorkingDirectory);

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
