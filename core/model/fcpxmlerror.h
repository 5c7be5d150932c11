#pragma once

#include <stdexcept>
#include <string>

namespace Quorvane {

// Why a load (or the relink writer) failed. what() is the message the user reads.
class FCPXMLError : public std::exception
{
public:
    enum class Kind { notFCPXML, unsupportedVersion, parseError, isEventNotProject, noProject, noSequence, noResources };

    static FCPXMLError notFCPXML(std::string rootName) { return { Kind::notFCPXML, std::move(rootName) }; }
    static FCPXMLError unsupportedVersion(std::string version) { return { Kind::unsupportedVersion, std::move(version) }; }
    static FCPXMLError parseError(std::string description) { return { Kind::parseError, std::move(description) }; }
    static FCPXMLError isEventNotProject() { return { Kind::isEventNotProject, {} }; }
    static FCPXMLError noProject() { return { Kind::noProject, {} }; }
    static FCPXMLError noSequence() { return { Kind::noSequence, {} }; }
    static FCPXMLError noResources() { return { Kind::noResources, {} }; }

    Kind kind() const { return m_kind; }
    const std::string &payload() const { return m_payload; }
    const std::string &message() const { return m_message; }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    FCPXMLError(Kind kind, std::string payload);

    Kind m_kind;
    std::string m_payload;
    std::string m_message;
};

// A file or bundle that could not be read; what() names the file and the reason.
class FileReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace Quorvane
