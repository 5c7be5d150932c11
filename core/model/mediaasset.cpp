/*
 * Computes the derived attributes of a MediaAsset from the fields it was made with: path pieces,
 * display text for the media list, and exact times parsed from the text attributes. Times are
 * parsed again by readTime on every call, so unreadable text gives nullopt rather than an error.
 * fileExists alone asks the file system, each time it is called. The path helpers at the top split
 * on "/" only, and they back both isAudioOnly and fileExtension.
 */
#include "mediaasset.h"
#include "unicodetext.h"

#include "asciitext.h"
#include "fcpxmltime.h"

#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>

namespace Quorvane {

std::string lastPathComponent(std::string_view path)
{
    // Trailing slashes are dropped but a lone "/" is kept, so "/Volumes/A/" gives "A" and "/"
    // gives "/".
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    // A path reduced to "/" is its own component rather than the empty text after its slash.
    if (slash == std::string_view::npos || path.size() == 1)
        return std::string(path);
    return std::string(path.substr(slash + 1));
}

std::string pathExtension(std::string_view path)
{
    const std::string component = lastPathComponent(path);
    // The last dot wins, so "clip.final.mov" gives "mov"; a leading dot counts too, so ".hidden"
    // gives "hidden".
    const size_t dot = component.rfind('.');
    return dot == std::string::npos ? std::string() : component.substr(dot + 1);
}


std::string MediaAsset::displayName() const
{
    return m.name.empty() ? m.id : m.name;
}

bool MediaAsset::fileExists() const
{
    if (!m.srcPath)
        return false;
    std::error_code error;
    // The error_code overload does not throw on a permission or I/O failure; such a failure
    // reports false and counts the asset as offline.
    return std::filesystem::exists(std::filesystem::path(*m.srcPath), error);
}

int MediaAsset::statusSortValue() const
{
    return fileExists() ? 1 : 0;
}

std::string MediaAsset::resolution() const
{
    // Either dimension missing shows an em dash rather than a size that is only half known.
    if (!m.width || !m.height)
        return "\u2014";
    return std::to_string(*m.width) + "\u00D7" + std::to_string(*m.height);
}

bool MediaAsset::isAudioOnly() const
{
    static constexpr std::array<std::string_view, 9> audioExtensions = {
        "wav", "aif", "aiff", "mp3", "m4a", "aac", "bwf", "caf", "flac"
    };
    // The extension comes from name, not srcPath, lower-cased so "VO.WAV" matches. A listed
    // extension counts as audio even when hasVideo is set; any other name falls back to the
    // hasVideo flag.
    const std::string extension = asciiLower(pathExtension(m.name));
    for (std::string_view audio : audioExtensions) {
        if (extension == audio)
            return true;
    }
    return !m.hasVideo;
}

std::string MediaAsset::fileExtension() const
{
    // The same case mapping as the name stems, so a non-ASCII extension reads as one word.
    const std::string extension = pathExtension(m.srcPath ? *m.srcPath : m.name);
    // srcPath wins over name when present. No dot in the last component shows an em dash.
    return extension.empty() ? "\u2014" : unicodeUppercase(extension);
}

namespace {

std::optional<ExactTime> readOptional(const std::optional<std::string> &text)
{
    // Missing text and unreadable text both become nullopt, so callers cannot tell them apart.
    return text ? readTime(*text) : std::nullopt;
}

} // namespace

std::optional<ExactTime> MediaAsset::startTime() const
{
    // A missing start counts as 0s, but a start that is present and does not read stays nullopt.
    return m.start ? readTime(*m.start) : ExactTime();
}

std::optional<ExactTime> MediaAsset::timecodeStart() const
{
    // A probe's explicit false wins over any start; a nullopt probe falls through to the start
    // test below.
    if (m.hasTimecode == false)
        return std::nullopt;
    const auto start = startTime();
    // A probe's true keeps even a 0s start. With no probe, only a readable non-zero start counts:
    // "3600s" gives 3600s, while "0s" gives nullopt.
    if (m.hasTimecode == true || (start && !start->isZero()))
        return start;
    return std::nullopt;
}

bool MediaAsset::isStill() const
{
    // Any written frameDuration rules out a still; video without one is a still when its duration
    // is missing, unreadable or zero.
    if (!m.hasVideo || m.frameDuration)
        return false;
    const auto duration = durationTime();
    return !duration || duration->isZero();
}

std::optional<ExactTime> MediaAsset::durationTime() const
{
    return readOptional(m.duration);
}

std::optional<ExactTime> MediaAsset::frameDurationTime() const
{
    return readOptional(m.frameDuration);
}

double MediaAsset::durationSeconds() const
{
    const auto d = durationTime();
    return d ? d->seconds() : 0;
}

std::string MediaAsset::durationFrames() const
{
    const auto f = frameDurationTime();
    // A missing, unreadable, zero or negative frame duration cannot divide, so no count is shown.
    if (!f || !(ExactTime() < *f))
        return "--";
    // Nearest whole frame, halves away from zero; a duration that does not read counts as 0.
    const auto frames = durationTime().value_or(ExactTime()).dividedBy(*f);
    if (!frames)
        return "--";
    const Int128 n = frames->numerator();
    const Int128 d = frames->denominator();
    // Rounds by (2n + d) / 2d. For 10s at 1001/30000s the quotient is 300000/1001, and (600000 +
    // 1001) / 2002 = 300 frames. Negative counts mirror this, so -5/2 becomes -3.
    const Int128 rounded = (n < 0 ? -((-n * 2 + d) / (2 * d)) : (n * 2 + d) / (2 * d));
    // A count outside the long long range cannot be printed and shows "--".
    if (rounded > INT64_MAX || rounded < INT64_MIN)
        return "--";
    return std::to_string(static_cast<long long>(rounded)) + " frames";
}

std::string MediaAsset::frameRateDisplay() const
{
    // An audio-only asset shows "audio" before any frame duration is looked at.
    if (isAudioOnly())
        return "audio";
    if (!m.frameDuration)
        return "--";
    if (const auto f = frameDurationTime(); f && ExactTime() < *f) {
        char buffer[64];
        // The rate is the reciprocal of the frame duration, so 1001/30000s shows "29.97 fps".
        std::snprintf(buffer, sizeof buffer, "%.2f fps", 1.0 / f->seconds());
        return buffer;
    }
    // A frame duration that is not a positive time is shown as written, without its "s".
    std::string text;
    // Every 's' is removed, not only a trailing one, so a zero duration written "0s" shows "0".
    for (char c : *m.frameDuration) {
        if (c != 's')
            text += c;
    }
    return text.empty() ? "--" : text;
}

} // namespace Quorvane
