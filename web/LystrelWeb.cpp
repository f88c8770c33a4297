// The page's entry: runs the program on one command line in the current
// folder, as its command-line entry does, and keeps what it printed for the
// page's script to read.
#include "Lystrel.h"
#include "Platform.h"

#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstddef>
#include <sstream>
#include <string>

namespace {

// Set-up a shell would have given the program: emscripten starts with a mask
// of 0777, which would leave every listing it writes unreadable.
bool PrepareProcess()
{
    ::umask(022);
    InitPlatform();
    return true;
}

// What the last run wrote, by stream number: 1 standard output, 2 standard error.
std::string Printed[3];

} // namespace

extern "C" {

// Runs the program on the Size bytes at CommandLine; returns its exit status.
EMSCRIPTEN_KEEPALIVE int LystrelRun(const char* CommandLine, std::size_t Size)
{
    static const bool Prepared = PrepareProcess();
    (void)Prepared;
    std::ostringstream Out, Err;
    const int Status = RunAndReport(std::string(CommandLine, Size), Out, Err);
    Printed[1] = Out.str();
    Printed[2] = Err.str();
    return Status;
}

EMSCRIPTEN_KEEPALIVE const char* LystrelPrinted(int Stream)
{
    return Printed[Stream].data();
}

EMSCRIPTEN_KEEPALIVE std::size_t LystrelPrintedSize(int Stream)
{
    return Printed[Stream].size();
}

} // extern "C"
