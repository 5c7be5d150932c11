#pragma once

namespace Quorvane::Cli {

// quorvane-cli's exit codes; --help and the README list the same.
enum ExitCode : int {
    exitOK = 0,           // done
    exitLoadFailed = 1,   // the input could not be loaded (the message is on stderr)
    exitUsage = 2,        // wrong arguments, an unknown identifier
    exitHardBlock = 3,    // refused: a queued pair has a hard block; nothing written
    exitWriteFailed = 4,  // the output could not be written; nothing was written
    exitReportFailed = 5, // the relinked file was written, its change report could not be
    exitNothingToChange = 6, // no element would change (pairs that move no clip, remaps that rewrite no source); nothing written
};

} // namespace Quorvane::Cli
