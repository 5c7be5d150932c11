/*
 * Turns a SIGBUS, raised when a read touches a page of a mapped input file that another process
 * has truncated, into an ordinary load failure. reportInputCutShort builds the standard error line
 * and, with json, the error object in advance into file-scope strings, then installs endCutShort.
 * That handler removes temporary files, writes those prepared strings with raw write calls and
 * exits with exitLoadFailed.
 */
#include "mappedinput.h"

#include "atomicfile.h"
#include "exitcodes.h"
#include "report.h"

#include <csignal>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace Quorvane::Cli {

namespace {

// Made before the signal can come: a handler may not allocate.
std::string message;
std::string jsonMessage;

void writeAll(int fd, const std::string &text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A partial write is resumed from where it stopped; an error or a zero-byte write ends the
        // loop.
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

extern "C" void endCutShort(int)
{
    removeTemporaryFiles();
    writeAll(STDERR_FILENO, message);
    if (!jsonMessage.empty())
        writeAll(STDOUT_FILENO, jsonMessage);
    ::_exit(exitLoadFailed);
}

} // namespace

void reportInputCutShort(const std::string &file, bool json)
{
    const std::string line = "\u201C" + file + "\u201D changed on disk while it was read (another program cut it short); nothing was written";
    message = "quorvane-cli: " + line + "\n";
    jsonMessage = json ? jsonText({ { "error", { { "exitCode", int(exitLoadFailed) }, { "message", line } } } }) + "\n" : std::string();
    struct sigaction action {};
    action.sa_handler = endCutShort;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}

} // namespace Quorvane::Cli
