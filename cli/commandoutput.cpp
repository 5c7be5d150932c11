/*
 * Sends a command's messages to stderr and, with --json, prints the one accumulated JSON object on
 * stdout; fail records the exit code and message under "error" before finish prints the object.
 */
#include "commandoutput.h"

#include "report.h"

#include <ostream>

namespace Quorvane::Cli {

CommandOutput::CommandOutput(const char *command, bool isJson, std::ostream &out, std::ostream &err)
    : m_command(command), m_isJson(isJson), m_out(out), m_err(err)
{
}

void CommandOutput::say(const std::string &line)
{
    m_err << "quorvane-cli " << m_command << ": " << line << '\n';
}

int CommandOutput::fail(int code, const std::string &line, bool asIs)
{
    if (asIs)
        m_err << line << '\n';
    else
        say(line);
    m_json["error"] = { { "exitCode", code }, { "message", line } };
    return finish(code);
}

int CommandOutput::finish(int code)
{
    if (m_isJson)
        m_out << jsonText(m_json) << '\n';
    return code;
}

} // namespace Quorvane::Cli
