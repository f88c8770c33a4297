// Program entry: wires the platform's command line and standard streams to the driver.
#include "Lystrel.h"
#include "Platform.h"

#include <exception>
#include <iostream>

int main(int ArgC, char** ArgV)
{
    InitPlatform();
    std::ios::sync_with_stdio(false);
    try {
        int Status = RunLystrel(ProcessCommandLine(ArgC, ArgV), std::cout);
        std::cout.flush();
        if (!std::cout)
            throw TRunError("cannot write standard output");
        return Status;
    } catch (const std::exception& Error) {
        std::cout.flush();
        std::cerr << "Lystrel: " << Error.what() << std::endl;
        return 1;
    }
}
