#pragma once

#include "exacttime.h"
#include "xmltree.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Quorvane {

// What the engine reads of one piece of media: an `asset` of a document's `resources` (with its
// format resolved), or a media file that is not in the document yet.
struct MediaAssetFields
{
    std::string id;                            // never empty; the record's identity
    std::string name;                          // empty when the asset has none
    std::optional<std::string> start;          // the media's first timecode, as written
    std::optional<std::string> duration;       // as written
    std::optional<std::string> formatID;       // the `format` it names
    std::optional<std::string> frameDuration;  // that format's, as written
    std::optional<int64_t> width;
    std::optional<int64_t> height;
    std::optional<std::string> fieldOrder;     // that format's ("upper first"); none for progressive
    std::optional<std::string> colorSpace;     // that format's ("1-1-1 (Rec. 709)")
    // Whether a probe of the media found a timecode; nullopt when none was read (an asset of the
    // document whose file was not probed).
    std::optional<bool> hasTimecode;
    bool hasVideo = false;                     // `hasVideo="1"`
    bool hasAudio = false;                     // `hasAudio="1"`
    std::optional<int64_t> audioChannels;
    std::optional<int64_t> audioRate;          // samples per second ("48k" reads as 48000)
    std::optional<std::string> sourceURL;      // the `src` of its first media-rep
    std::optional<std::string> srcPath;        // that URL's local path
    int originalIndex = 0;                     // place among the `asset` elements of `resources`
    XmlElementLink element;                    // its `asset` element while that tree lives
    bool isOnDisk = false;                     // a media file found on disk, not an asset of the file yet
};

// A value record: copied freely, fixed when made, equal and hashed by its identifier alone.
// Derived attributes are computed on every call; fileExists asks the file system each time.
class MediaAsset
{
public:
    explicit MediaAsset(MediaAssetFields fields) : m(std::move(fields)) { }

    const std::string &id() const { return m.id; }
    const std::string &name() const { return m.name; }
    const std::optional<std::string> &start() const { return m.start; }
    const std::optional<std::string> &duration() const { return m.duration; }
    const std::optional<std::string> &formatID() const { return m.formatID; }
    const std::optional<std::string> &frameDuration() const { return m.frameDuration; }
    std::optional<int64_t> width() const { return m.width; }
    std::optional<int64_t> height() const { return m.height; }
    const std::optional<std::string> &fieldOrder() const { return m.fieldOrder; }
    const std::optional<std::string> &colorSpace() const { return m.colorSpace; }
    bool hasVideo() const { return m.hasVideo; }
    bool hasAudio() const { return m.hasAudio; }
    std::optional<int64_t> audioChannels() const { return m.audioChannels; }
    std::optional<int64_t> audioRate() const { return m.audioRate; }
    const std::optional<std::string> &sourceURL() const { return m.sourceURL; }
    const std::optional<std::string> &srcPath() const { return m.srcPath; }
    int originalIndex() const { return m.originalIndex; }
    // A media file found on disk (its id is its path): relinking to it writes a new asset.
    bool isOnDisk() const { return m.isOnDisk; }
    // What it was made of, to make another record from.
    const MediaAssetFields &fields() const { return m; }
    // The `asset` element it was read from; null when it has none or its tree is gone.
    XmlElement element() const { return m.element.element(); }

    // The media's first timecode (0s when `start` is missing); nullopt when it does not read.
    std::optional<ExactTime> startTime() const;
    // Its length; nullopt when `duration` is missing or does not read.
    std::optional<ExactTime> durationTime() const;
    std::optional<ExactTime> frameDurationTime() const;
    // The media's start as evidence of its timecode; nullopt when nothing says the media has
    // timecode. Final Cut Pro writes `start="0s"` for media without timecode, so a start of 0s
    // counts as unknown unless a probe of the media found a timecode there.
    std::optional<ExactTime> timecodeStart() const;
    // A single picture: video without a frame rate and without length (Final Cut Pro's stills).
    bool isStill() const;

    std::string displayName() const;        // name, or id when the name is empty
    bool fileExists() const;                // the online state; a folder counts
    int statusSortValue() const;            // 1 online, 0 offline
    std::string resolution() const;         // "1920×1080" or "—"
    bool isAudioOnly() const;
    bool isAudioFile() const { return isAudioOnly(); }
    std::string fileExtension() const;      // "MOV", or "—"
    double durationSeconds() const;         // 0 when missing or unreadable
    std::string durationFrames() const;     // "250 frames" or "--"
    std::string frameRateDisplay() const;   // "29.97 fps", "audio", "--" or the raw text

    bool operator==(const MediaAsset &other) const { return m.id == other.m.id; }

private:
    MediaAssetFields m;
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
