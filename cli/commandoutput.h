#pragma once

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>

namespace Quorvane::Cli {

// What a command says: its messages on stderr and, with --json, one JSON object on stdout on
// every way out, a failure included (then with "error": {"exitCode", "message"}), so that a
// script reading stdout always gets an answer.
class CommandOutput
{
public:
    CommandOutput(const char *command, bool isJson, std::ostream &out, std::ostream &err);

    // The object printed at the end; commands fill it as they learn things.
    nlohmann::json &json() { return m_json; }
    bool isJson() const { return m_isJson; }
    std::ostream &out() { return m_out; }
    // A line on stderr, prefixed with "quorvane-cli COMMAND: ".
    void say(const std::string &line);

    // Says line (prefixed unless asIs) and prints the JSON with the error; returns code.
    int fail(int code, const std::string &line, bool asIs = false);
    // Prints the JSON (with --json) and returns code.
    int finish(int code);

private:
    std::string m_command;
    bool m_isJson;
    std::ostream &m_out;
    std::ostream &m_err;
    nlohmann::json m_json = nlohmann::json::object();
};

} // namespace Quorvane::Cli
