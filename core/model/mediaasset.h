#pragma once

#include "xmltree.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Quorvane {

// One `asset` element of the document's `resources`, with its format resolved. A value
// record: equality and hashing use the identifier alone. Derived attributes are computed on
// every call; fileExists asks the file system each time.
class MediaAsset
{
public:
    MediaAsset(std::string id, std::string name, std::optional<std::string> duration,
               std::optional<std::string> formatID, std::optional<std::string> frameDuration,
               std::optional<int64_t> width, std::optional<int64_t> height,
               std::optional<std::string> srcPath, XmlElement xmlElement, int originalIndex);

    const std::string &id() const { return m_id; }
    const std::string &name() const { return m_name; }
    const std::optional<std::string> &duration() const { return m_duration; }
    const std::optional<std::string> &formatID() const { return m_formatID; }
    const std::optional<std::string> &frameDuration() const { return m_frameDuration; }
    std::optional<int64_t> width() const { return m_width; }
    std::optional<int64_t> height() const { return m_height; }
    const std::optional<std::string> &srcPath() const { return m_srcPath; }
    // The very element of the document's tree; reads through it see the tree's current values.
    const XmlElement &xmlElement() const { return m_xmlElement; }
    int originalIndex() const { return m_originalIndex; }

    std::string displayName() const;        // name, or id when the name is empty
    bool fileExists() const;                // the online state; a folder counts
    int statusSortValue() const;            // 1 online, 0 offline
    std::string resolution() const;         // "1920×1080" or "—"
    bool isAudioOnly() const;
    bool isAudioFile() const { return isAudioOnly(); }
    std::string fileExtension() const;      // "MOV", or "—"
    double durationSeconds() const;
    std::string durationFrames() const;     // "250 frames" or "--"
    std::string frameRateDisplay() const;   // "29.97 fps", "audio", "--" or the raw text

    bool operator==(const MediaAsset &other) const { return m_id == other.m_id; }

private:
    std::string m_id;
    std::string m_name;
    std::optional<std::string> m_duration;
    std::optional<std::string> m_formatID;
    std::optional<std::string> m_frameDuration;
    std::optional<int64_t> m_width;
    std::optional<int64_t> m_height;
    std::optional<std::string> m_srcPath;
    XmlElement m_xmlElement;
    int m_originalIndex = 0;
};

// The platform's path-extension rule: the text after the last "." of the last path component,
// empty when there is none.
std::string pathExtension(std::string_view path);
std::string lastPathComponent(std::string_view path);

} // namespace Quorvane

template<>
struct std::hash<Quorvane::MediaAsset>
{
    size_t operator()(const Quorvane::MediaAsset &asset) const noexcept
    {
        return std::hash<std::string>()(asset.id());
    }
};
