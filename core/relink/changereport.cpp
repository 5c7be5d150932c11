/*
 * Writes the relink changes as a report in two forms: JSON with a header object and one object per
 * change, and CSV with a header row and one row per change. Small helpers escape each value for
 * its form: jsonString makes the text valid UTF-8 and escapes quotes, backslashes and control
 * bytes; csvField quotes fields; csvText adds a guard against spreadsheet formulas for text from
 * the file. reportDateNow gives the UTC time a ReportHeader carries. The two writers share no
 * state and can be called in any order.
 */
#include "changereport.h"

#include "timelineshift.h"
#include "unicodetext.h"

#include <cstdio>
#include <ctime>

namespace Quorvane {

namespace {

std::string jsonString(const std::string &given)
{
    // JSON is UTF-8: a path that is not (an old file name) is given readable.
    const std::string text = isValidUTF8(given) ? given : readableText(given);
    std::string out = "\"";
    for (char c : text) {
        // The switch reads the char, the range test the unsigned byte: with a signed char, a UTF-8
        // byte such as 0xC3 would be negative and fall below 0x20.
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
    // An absent value is JSON null, kept apart from an empty string.
    return text ? jsonString(*text) : "null";
}

// RFC 4180: a field with a comma, quote or line break is quoted, its quotes doubled.
std::string csvField(const std::optional<std::string> &text)
{
    // An absent value and an empty one both give an empty field in CSV.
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
    // For example =SUM(A1) is written '=SUM(A1) and -clip is written '-clip; the result still goes
    // through csvField for quoting.
    if (text && !text->empty() && std::string_view("=+-@\t\r").find(text->front()) != std::string_view::npos)
        return csvField("'" + *text);
    return csvField(text);
}

} // namespace

std::string changeReportJson(const std::vector<RelinkChange> &changes, const ReportHeader &header)
{
    std::string out = "{\n  \"report\": {\"file\": " + jsonString(header.file) + ", \"project\": " + jsonString(header.project)
            + ", \"date\": " + jsonString(header.date) + ", \"timecode\": " + jsonString(header.timecode) + "},\n  \"changes\": [";
    for (size_t i = 0; i < changes.size(); ++i) {
        const RelinkChange &c = changes[i];
        out += i ? ",\n    {" : "\n    {";
        out += "\"element\": " + jsonString(c.element);
        out += ", \"clipName\": " + jsonValue(c.clipName);
        out += ", \"source\": " + jsonString(c.source);
        out += ", \"replacement\": " + jsonString(c.replacement);
        out += ", \"startBefore\": " + jsonValue(c.startBefore);
        out += ", \"startAfter\": " + jsonValue(c.startAfter);
        // moved is written as a bare number, not a string.
        out += ", \"moved\": " + std::to_string(c.moved);
        out += ", \"timelinePosition\": " + jsonValue(c.timelinePosition);
        out += ", \"container\": " + jsonValue(c.container);
        out += ", \"sourceName\": " + jsonString(c.sourceName);
        out += ", \"replacementName\": " + jsonString(c.replacementName);
        out += ", \"sourcePath\": " + jsonValue(c.sourcePath);
        out += ", \"replacementPath\": " + jsonValue(c.replacementPath);
        out += ", \"timelineTimecode\": " + jsonValue(c.timelineTimecode);
        out += ", \"aligned\": " + jsonValue(c.alignedBy);
        out += ", \"startBeforeTimecode\": " + jsonValue(c.startBeforeTimecode);
        out += ", \"startAfterTimecode\": " + jsonValue(c.startAfterTimecode);
        out += "}";
    }
    // An empty list closes on the same line as its bracket, giving "changes": [].
    out += changes.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

std::string changeReportCsv(const std::vector<RelinkChange> &changes)
{
    // Rows end in CRLF as RFC 4180 has them; the column order here must match the order the row
    // below is built in.
    std::string out = "element,clipName,source,replacement,startBefore,startAfter,moved,timelinePosition,container,"
                      "sourceName,replacementName,sourcePath,replacementPath,timelineTimecode,aligned,"
                      "startBeforeTimecode,startAfterTimecode\r\n";
    for (const RelinkChange &c : changes) {
        // Ids, names, paths and the element name get the formula guard; times, timecodes and
        // alignedBy are written by the program and pass as they are.
        out += csvText(c.element) + ',' + csvText(c.clipName) + ',' + csvText(c.source) + ','
                + csvText(c.replacement) + ',' + csvField(c.startBefore) + ',' + csvField(c.startAfter) + ','
                + std::to_string(c.moved) + ',' + csvField(c.timelinePosition) + ',' + csvText(c.container) + ','
                + csvText(c.sourceName) + ',' + csvText(c.replacementName) + ',' + csvText(c.sourcePath) + ','
                + csvText(c.replacementPath) + ',' + csvField(c.timelineTimecode) + ',' + csvField(c.alignedBy) + ','
                + csvField(c.startBeforeTimecode) + ',' + csvField(c.startAfterTimecode) + "\r\n";
    }
    return out;
}

std::string reportDateNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    // gmtime_r fills the caller's struct and leaves no shared static buffer in use; UTC is why the
    // text ends in Z, and 32 bytes hold its 20 characters.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace Quorvane
