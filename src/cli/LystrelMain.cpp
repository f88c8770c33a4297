// Program entry: wires the platform's command line and standard streams to the driver.
#include "Lystrel.h"
#include "Platform.h"

#include <iostream>

int main(int ArgC, char** ArgV)
{
    InitPlatform();
    std::ios::sync_with_stdio(false);
    return RunAndReport(ProcessCommandLine(ArgC, ArgV), std::cout, std::cerr);
}
