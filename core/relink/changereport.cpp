#include "changereport.h"

#include "timelineshift.h"

#include <cstdio>

namespace Quorvane {

namespace {

std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string jsonValue(const std::optional<std::string> &text)
{
    return text ? jsonString(*text) : "null";
}

// RFC 4180: a field with a comma, quote or line break is quoted, its quotes doubled.
std::string csvField(const std::optional<std::string> &text)
{
    if (!text)
        return {};
    if (text->find_first_of(",\"\r\n") == std::string::npos)
        return *text;
    std::string out = "\"";
    for (char c : *text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Names come from the file: one that a spreadsheet would run as a formula gets a leading
// apostrophe. Times are written by us and stay as they are ("-2.5s" is a value).
std::string csvText(const std::optional<std::string> &text)
{
    if (text && !text->empty() && std::string_view("=+-@\t\r").find(text->front()) != std::string_view::npos)
        return csvField("'" + *text);
    return csvField(text);
}

} // namespace

std::optional<ExactTime> timelinePosition(const XmlElement &element)
{
    // An `offset` is a place in the parent's local time, whose origin is the parent's `start`;
    // the sequence's time begins at its `tcStart`.
    auto position = timeAttribute(element, "offset");
    for (XmlElement parent = element.parent(); parent && position; parent = parent.parent()) {
        if (parent.hasName("sequence")) {
            const auto tcStart = timeAttribute(parent, "tcStart");
            return tcStart ? position->minus(*tcStart) : std::nullopt;
        }
        if (parent.hasName("media") || parent.hasName("resources"))
            return std::nullopt;
        const auto offset = timeAttribute(parent, "offset");
        const auto start = timeAttribute(parent, "start");
        if (!offset || !start)
            return std::nullopt;
        const auto fromStart = position->minus(*start);
        position = fromStart ? offset->plus(*fromStart) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> clipNameOf(const XmlElement &element)
{
    XmlElement named = element;
    if (element.hasName("video") || element.hasName("audio")) {
        named = element.parent();
        while (named && (named.hasName("video") || named.hasName("audio")))
            named = named.parent();
    }
    if (auto name = named.attribute("name"))
        return std::string(*name);
    return std::nullopt;
}

std::string changeReportJson(const std::vector<RelinkChange> &changes)
{
    std::string out = "{\n  \"changes\": [";
    for (size_t i = 0; i < changes.size(); ++i) {
        const RelinkChange &c = changes[i];
        out += i ? ",\n    {" : "\n    {";
        out += "\"element\": " + jsonString(c.element);
        out += ", \"clipName\": " + jsonValue(c.clipName);
        out += ", \"source\": " + jsonString(c.source);
        out += ", \"replacement\": " + jsonString(c.replacement);
        out += ", \"startBefore\": " + jsonValue(c.startBefore);
        out += ", \"startAfter\": " + jsonValue(c.startAfter);
        out += ", \"moved\": " + std::to_string(c.moved);
        out += ", \"timelinePosition\": " + jsonValue(c.timelinePosition);
        out += ", \"container\": " + jsonValue(c.container);
        out += "}";
    }
    out += changes.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

std::string changeReportCsv(const std::vector<RelinkChange> &changes)
{
    std::string out = "element,clipName,source,replacement,startBefore,startAfter,moved,timelinePosition,container\r\n";
    for (const RelinkChange &c : changes) {
        out += csvText(c.element) + ',' + csvText(c.clipName) + ',' + csvText(c.source) + ','
                + csvText(c.replacement) + ',' + csvField(c.startBefore) + ',' + csvField(c.startAfter) + ','
                + std::to_string(c.moved) + ',' + csvField(c.timelinePosition) + ',' + csvText(c.container) + "\r\n";
    }
    return out;
}

std::optional<std::string> timecodeText(const ExactTime &seconds, const ExactTime &frameDuration, bool dropFrame)
{
    if (!(ExactTime() < frameDuration))
        return std::nullopt;
    // Whole frames: seconds / frameDuration, rounded down; values too large to divide exactly
    // have no timecode.
    Int128 n, d;
    if (__builtin_mul_overflow(seconds.numerator(), frameDuration.denominator(), &n)
        || __builtin_mul_overflow(seconds.denominator(), frameDuration.numerator(), &d))
        return std::nullopt;
    Int128 frames = n / d - ((n % d != 0) && ((n < 0) != (d < 0)) ? 1 : 0);
    const bool negative = frames < 0;
    if (negative)
        frames = -frames;
    const Int128 rate = (frameDuration.denominator() + frameDuration.numerator() / 2) / frameDuration.numerator();
    if (rate <= 0)
        return std::nullopt;
    const bool isDrop = dropFrame && (rate == 30 || rate == 60) && frameDuration.numerator() % 1001 == 0;
    if (isDrop) {
        // Two (or four) frame numbers are skipped each minute except every tenth.
        const Int128 dropped = rate / 15;
        const Int128 perTenMinutes = rate * 600 - dropped * 9;
        const Int128 perMinute = rate * 60 - dropped;
        const Int128 tens = frames / perTenMinutes;
        const Int128 rest = frames % perTenMinutes;
        frames += dropped * 9 * tens + (rest > dropped ? dropped * ((rest - dropped) / perMinute) : 0);
    }
    const long long ff = static_cast<long long>(frames % rate);
    const long long total = static_cast<long long>(frames / rate);
    char text[48];
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld%c%02lld", negative ? "-" : "", total / 3600,
                  (total / 60) % 60, total % 60, isDrop ? ';' : ':', ff);
    return std::string(text);
}

} // namespace Quorvane
