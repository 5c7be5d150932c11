#include "quorvaneapp.h"
#include "quorvaneversion.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // Answered before any window or display is needed, so that scripts and packages can ask.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quorvane %s\n", QUORVANE_VERSION);
        return 0;
    }
    Quorvane::QuorvaneApp app(argc, argv);
    return app.run();
}
