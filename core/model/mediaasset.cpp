#include "mediaasset.h"
#include "unicodetext.h"

#include "asciitext.h"
#include "fcpxmltime.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace Quorvane {

MediaAsset::MediaAsset(std::string id, std::string name, std::optional<std::string> duration,
                       std::optional<std::string> formatID, std::optional<std::string> frameDuration,
                       std::optional<int64_t> width, std::optional<int64_t> height,
                       std::optional<std::string> srcPath, XmlElement xmlElement, int originalIndex)
    : m_id(std::move(id)),
      m_name(std::move(name)),
      m_duration(std::move(duration)),
      m_formatID(std::move(formatID)),
      m_frameDuration(std::move(frameDuration)),
      m_width(width),
      m_height(height),
      m_srcPath(std::move(srcPath)),
      m_xmlElement(std::move(xmlElement)),
      m_originalIndex(originalIndex)
{
}

std::string lastPathComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() == 1)
        return std::string(path);
    return std::string(path.substr(slash + 1));
}

std::string pathExtension(std::string_view path)
{
    const std::string component = lastPathComponent(path);
    const size_t dot = component.rfind('.');
    return dot == std::string::npos ? std::string() : component.substr(dot + 1);
}


std::string MediaAsset::displayName() const
{
    return m_name.empty() ? m_id : m_name;
}

bool MediaAsset::fileExists() const
{
    if (!m_srcPath)
        return false;
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(*m_srcPath), error);
}

int MediaAsset::statusSortValue() const
{
    return fileExists() ? 1 : 0;
}

std::string MediaAsset::resolution() const
{
    if (!m_width || !m_height)
        return "\u2014";
    return std::to_string(*m_width) + "\u00D7" + std::to_string(*m_height);
}

bool MediaAsset::isAudioOnly() const
{
    static constexpr std::array<std::string_view, 9> audioExtensions = {
        "wav", "aif", "aiff", "mp3", "m4a", "aac", "bwf", "caf", "flac"
    };
    const std::string extension = asciiLower(pathExtension(m_name));
    for (std::string_view audio : audioExtensions) {
        if (extension == audio)
            return true;
    }
    return m_xmlElement.attribute("hasVideo") != std::optional<std::string_view>("1");
}

std::string MediaAsset::fileExtension() const
{
    // The same case mapping as the name stems, so a non-ASCII extension reads as one word.
    const std::string extension = pathExtension(m_srcPath ? *m_srcPath : m_name);
    return extension.empty() ? "\u2014" : unicodeUppercase(extension);
}

double MediaAsset::durationSeconds() const
{
    return parseDoubleTime(m_duration);
}

std::string MediaAsset::durationFrames() const
{
    const double d = parseDoubleTime(m_duration);
    const double f = parseDoubleTime(m_frameDuration);
    if (!(f > 0))
        return "--";
    const double frames = std::round(d / f);
    // Whatever cannot be shown as a whole number of frames shows as unknown.
    if (!std::isfinite(frames) || std::fabs(frames) >= 9.2e18)
        return "--";
    return std::to_string(static_cast<long long>(frames)) + " frames";
}

std::string MediaAsset::frameRateDisplay() const
{
    if (isAudioOnly())
        return "audio";
    if (!m_frameDuration)
        return "--";
    std::string rest;
    const auto pieces = splitTimeText(*m_frameDuration, rest);
    if (rest.empty())
        return "--";
    if (pieces.size() == 2) {
        const auto numerator = parseStrictNumber(pieces[0]);
        const auto denominator = parseStrictNumber(pieces[1]);
        if (numerator && denominator && *numerator > 0) {
            char buffer[400];
            std::snprintf(buffer, sizeof buffer, "%.2f fps", *denominator / *numerator);
            return buffer;
        }
    }
    return rest;
}

} // namespace Quorvane
