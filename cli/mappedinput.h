#pragma once

#include <string>

namespace Quorvane::Cli {

// The input is read mapped (FCPXMLDocument::FileReading::mapped). Another program that cuts the
// file short meanwhile would end the process with SIGBUS the next time a lost page is read; after
// this call that ends it as a load that failed: the file named and "nothing was written" on
// standard error (and, with json, the error object on standard output), the temporary files of
// writes under way removed, exit code 1.
void reportInputCutShort(const std::string &file, bool json);

} // namespace Quorvane::Cli
