#pragma once

namespace Quorvane {
class FCPXMLDocument;
}

namespace Quorvane::Cli {

// A command's document, made to last until the process ends. A large export's model is hundreds
// of thousands of small pieces: freeing them one by one costs about a tenth of a relink, and the
// system takes the memory back at once when the process ends (see endProcess).
FCPXMLDocument &documentForRun();

// Flushes what the command printed and ends the process with code, without running destructors:
// by then every file is written, closed and in place.
[[noreturn]] void endProcess(int code);

} // namespace Quorvane::Cli
