#include "processend.h"

#include "fcpxmldocument.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace Quorvane::Cli {

FCPXMLDocument &documentForRun()
{
    return *new FCPXMLDocument(); // let go by endProcess, with the rest of the process
}

void endProcess(int code)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace Quorvane::Cli
