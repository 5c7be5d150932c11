/*
 * Builds an FCPXMLError's user-facing message once, when the error is constructed, from its kind
 * and payload, so what() only returns stored text. Kinds that carry text (a root name, a version
 * or a parse description) splice the payload in; the other kinds use fixed wording.
 */
#include "fcpxmlerror.h"

namespace Quorvane {

namespace {

std::string messageFor(FCPXMLError::Kind kind, const std::string &payload)
{
    switch (kind) {
    case FCPXMLError::Kind::notFCPXML:
        return "Not a valid FCPXML file (root element: '" + payload + "').";
    case FCPXMLError::Kind::unsupportedVersion:
        return "Unsupported FCPXML version: " + payload + ". This app supports v1.10+.";
    case FCPXMLError::Kind::parseError:
        return payload;
    case FCPXMLError::Kind::isEventNotProject:
        return "Please use a Project XML file, not an Event XML file.";
    case FCPXMLError::Kind::noProject:
        return "Could not find the project element.";
    case FCPXMLError::Kind::noSequence:
        return "Could not find the sequence element.";
    case FCPXMLError::Kind::noResources:
        return "Could not find the resources element.";
    }
    // Reached only for a Kind value outside the listed ones; the payload then serves as the
    // message.
    return payload;
}

} // namespace

FCPXMLError::FCPXMLError(Kind kind, std::string payload)
    : m_kind(kind), m_payload(std::move(payload)), m_message(messageFor(m_kind, m_payload))
{
}

} // namespace Quorvane
