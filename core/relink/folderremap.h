#pragma once

#include "changereport.h"
#include "fcpxmldocument.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// Media that moved to another folder, drive or mount: every file under from is now at the same
// relative path under to.
struct FolderRemap
{
    std::string from;
    std::string to;
};

// One `src` of a media representation that a remap rewrites.
struct RemappedSource
{
    XmlElement mediaRep;     // the `media-rep`, or the `asset` that carries `src` itself
    std::string assetID;
    std::string assetName;
    std::string oldPath;
    std::string newPath;
    std::string newSource;   // the new path as a file URL
    bool isProxy = false;    // kind="proxy-media"
    bool hasBookmark = false;
    bool exists = false;     // whether the new file is there
    size_t remapIndex = 0;   // the remap (of those given) that moves it
    // Why the file found there cannot stand for the source (remapMisfits, or that it cannot be
    // read); nullopt until it was checked, empty when it fits.
    std::optional<std::vector<std::string>> misfits;
    bool isAccepted = false; // changed although it does not fit: the editor said so

    bool fits() const { return !misfits || misfits->empty(); }
    // Whether a remap writes it: a file that is there and fits (or was accepted), or any with
    // allowMissing when it is not there.
    bool isChanged(bool allowMissing) const { return exists ? fits() || isAccepted : allowMissing; }
};

struct RemapPlan
{
    std::vector<RemappedSource> sources; // in document order
    size_t missingCount() const;
    size_t misfitCount() const;    // found, checked and not fitting
    size_t uncheckedCount() const; // found and not yet checked
};

// Whether a path is there; the file system by default, a fake in tests.
using FileCheck = std::function<bool(const std::string &path)>;
bool fileIsThere(const std::string &path);

// Every media representation of every asset whose file lies under a remap's from (whole path
// components: "/Volumes/A" does not hold "/Volumes/AB"), the longest from first, with its new
// path and whether that is there. Asks exists once per file: call it off the interface thread.
RemapPlan planRemap(const FCPXMLDocument &document, const std::vector<FolderRemap> &remaps,
                    const FileCheck &exists = fileIsThere);

// The folder holding media of the document that is nearest in spelling to folder (for "did you
// mean …" when folder holds none); nullopt when no media file has a path.
std::optional<std::string> nearestMediaFolder(const FCPXMLDocument &document, const std::string &folder);

// Rewrites, in the plan's tree, the sources that change (isChanged) and removes each
// rewritten one's `bookmark`: it would lead Final Cut Pro back to the old file. Returns what was
// rewritten, as rows of the change report (element "media-rep").
std::vector<RelinkChange> writeRemap(const RemapPlan &plan, bool allowMissing);

} // namespace Quorvane
