// Program entry: wires the platform's command line and standard streams to the driver.
#include "Lystrel.h"
#include "Platform.h"

#include <iostream>

int main(int ArgC, char** ArgV)
{
    InitPlatform();
    std::ios::sync_with_stdio(false);
    TStandardOutput Output;
    std::ostream Out(&Output);
    // A write that fails ends the run with its reason, as it happens.
    Out.exceptions(std::ios::badbit);
    return RunAndReport(ProcessCommandLine(ArgC, ArgV), Out, std::cerr);
}
