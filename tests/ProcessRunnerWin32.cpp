// RunProgram for Windows: CreateProcessA with a command line built as a shell
// would type it, and both output pipes drained by threads of their own so that
// neither can fill up and stall the child. The console streams are text streams
// there, "\n" written as CR LF; the results hold the text with "\n" line ends,
// as on every other system, so one expectation serves both.
#include "ProcessRunner.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

class THandle {
public:
    explicit THandle(HANDLE Value = nullptr) : Value(Value) {}
    ~THandle() { Reset(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    HANDLE Get() const { return Value; }
    HANDLE* Out() { return &Value; }
    void Reset()
    {
        if (Value != nullptr && Value != INVALID_HANDLE_VALUE)
            ::CloseHandle(Value);
        Value = nullptr;
    }

private:
    HANDLE Value;
};

struct TReader {
    HANDLE Pipe;
    std::string* Target;
};

DWORD WINAPI ReadUntilClosed(void* Parameter)
{
    TReader* Reader = static_cast<TReader*>(Parameter);
    char Buffer[65536];
    DWORD Got = 0;
    while (::ReadFile(Reader->Pipe, Buffer, sizeof Buffer, &Got, nullptr) && Got > 0)
        Reader->Target->append(Buffer, Got);
    return 0;
}

// A pipe whose write end the child inherits and whose read end stays with us.
bool OpenPipe(THandle& Read, THandle& Write)
{
    SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreatePipe(Read.Out(), Write.Out(), &Inherit, 0) && ::SetHandleInformation(Read.Get(), HANDLE_FLAG_INHERIT, 0);
}

std::string Quoted(const std::string& Argument)
{
    return Argument.empty() || Argument.find_first_of(" \t") != std::string::npos ? '"' + Argument + '"' : Argument;
}

std::string ProgramPath()
{
    return std::filesystem::absolute(LYSTREL_EXE).make_preferred().string();
}

TRunResult RunWith(const std::string& CommandLine, const std::filesystem::path& WorkingDirectory, DWORD CreationFlags,
                   const std::function<void(unsigned long)>& WhileRunning, const std::filesystem::path& Input = {})
{
    TRunResult Result;
    THandle OutRead, OutWrite, ErrRead, ErrWrite;
    if (!OpenPipe(OutRead, OutWrite) || !OpenPipe(ErrRead, ErrWrite)) {
        Result.Stderr = "CreatePipe failed with error " + std::to_string(::GetLastError());
        return Result;
    }
    SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const std::string InputName = Input.empty() ? std::string("NUL") : Input.string();
    THandle InputFile(::CreateFileA(InputName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit, OPEN_EXISTING, 0, nullptr));

    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdInput = InputFile.Get();
    Startup.hStdOutput = OutWrite.Get();
    Startup.hStdError = ErrWrite.Get();
    PROCESS_INFORMATION Process{};
    std::string Line = CommandLine;
    const std::string Program = ProgramPath();
    const std::string Directory = WorkingDirectory.string();
    // Wine now and then fails to start a process under load, with an internal
    // error: the child never ran, so it is started again.
    bool Started = false;
    for (int Attempt = 0; Attempt < 3 && !Started; ++Attempt) {
        Started = ::CreateProcessA(Program.c_str(), &Line[0], nullptr, nullptr, TRUE, CreationFlags, nullptr, Directory.c_str(),
                                   &Startup, &Process);
        if (!Started && ::GetLastError() != ERROR_INTERNAL_ERROR)
            break;
    }
    if (!Started) {
        Result.Stderr = "CreateProcessA failed with error " + std::to_string(::GetLastError());
        return Result;
    }
    THandle Child(Process.hProcess), ChildThread(Process.hThread);
    // Only the child may hold the write ends now, so the reads end when it does.
    OutWrite.Reset();
    ErrWrite.Reset();

    TReader Readers[2] = {{OutRead.Get(), &Result.Stdout}, {ErrRead.Get(), &Result.Stderr}};
    THandle Threads[2];
    for (int I = 0; I < 2; ++I)
        *Threads[I].Out() = ::CreateThread(nullptr, 0, ReadUntilClosed, &Readers[I], 0, nullptr);
    if (WhileRunning)
        WhileRunning(Process.dwProcessId);
    const bool EndedInTime = ::WaitForSingleObject(Child.Get(), static_cast<DWORD>(std::chrono::milliseconds(ChildTimeLimit).count())) == WAIT_OBJECT_0;
    if (!EndedInTime) {
        ::TerminateProcess(Child.Get(), 1);
        ::WaitForSingleObject(Child.Get(), INFINITE);
    }
    for (THandle& Thread : Threads)
        if (Thread.Get() != nullptr)
            ::WaitForSingleObject(Thread.Get(), INFINITE);
    Result.Stdout = WithoutCarriageReturns(std::move(Result.Stdout));
    Result.Stderr = WithoutCarriageReturns(std::move(Result.Stderr));
    DWORD Status = 0;
    if (EndedInTime && ::GetExitCodeProcess(Child.Get(), &Status))
        Result.ExitStatus = static_cast<int>(Status);
    return Result;
}

std::string CommandLineOf(const std::vector<std::string>& Arguments)
{
    std::string CommandLine = Quoted(ProgramPath());
    for (const std::string& Argument : Arguments)
        CommandLine += ' ' + Quoted(Argument);
    return CommandLine;
}

} // namespace

TRunResult RunCommandLine(const std::string& CommandLine, const std::filesystem::path& WorkingDirectory)
{
    return RunWith(CommandLine, WorkingDirectory, CREATE_NO_WINDOW, {});
}

TRunResult RunProgram(const std::vector<std::string>& Arguments, const std::filesystem::path& WorkingDirectory,
                      const std::filesystem::path& Input)
{
    return RunWith(CommandLineOf(Arguments), WorkingDirectory, CREATE_NO_WINDOW, {}, Input);
}

TRunResult RunProgramInGroup(const std::vector<std::string>& Arguments, const std::filesystem::path& WorkingDirectory,
                             const std::function<void(unsigned long)>& WhileRunning)
{
    return RunWith(CommandLineOf(Arguments), WorkingDirectory, CREATE_NEW_PROCESS_GROUP, WhileRunning);
}
