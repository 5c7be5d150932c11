#include "quorvaneapp.h"
#include "quorvaneversion.h"

#include <cstdio>
#include <cstring>

namespace {

const char *const usage =
        "Usage: quorvane [FILE]\n"
        "Opens the Quorvane window, with FILE (a Final Cut Pro .fcpxml file or .fcpxmld bundle) loaded\n"
        "when given.\n"
        "\n"
        "  --help     Print this and exit.\n"
        "  --version  Print the version and exit.\n"
        "\n"
        "quorvane-cli relinks from the command line; quorvane-cli --help tells how.\n";

} // namespace

int main(int argc, char **argv)
{
    // Answered before any window or display is needed, so that scripts and packages can ask.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quorvane %s\n", QUORVANE_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    Quorvane::QuorvaneApp app(argc, argv);
    // What Qt leaves of the arguments: an option it does not know is a mistake, not a file name.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1 && arguments.at(1).startsWith("--")) {
        std::fprintf(stderr, "quorvane: unknown option \u201C%s\u201D\n\n%s", qPrintable(arguments.at(1)), usage);
        return 2;
    }
    return app.run();
}
