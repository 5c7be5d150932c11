/*
 * Loads an FCPXML document and keeps what the relink needs from it. load, loadData and loadBytes
 * hand bytes to parse. parse builds the XML tree, checks the root and version, and in one walk
 * collects the projects, the first resources element and each format's frame duration. useProject
 * then takes the chosen project's sequence, and extract reads formats and assets from resources
 * and builds the TimelineReach of what the sequence uses. Each setter tells m_changed which
 * DocumentField changed. Asset lookups use m_assetIndex; reference lookups use the reach's index,
 * or one rebuilt after the tree's revision moves on.
 */
#include "fcpxmldocument.h"

#include "asciitext.h"
#include "fcpxmltime.h"
#include "fileurl.h"
#include "timelineposition.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace Quorvane {

namespace {

// A whole decimal integer: optional sign, digits only, within 64 bits.
std::optional<int64_t> parseWholeInteger(std::string_view text)
{
    // One sign at most: "+-1920" and "++1" are not numbers.
    if (!text.empty() && text.front() == '+') {
        // A leading "+" is stripped here because from_chars takes only a leading "-". A second
        // sign right after it is refused.
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return std::nullopt;
    }
    // Empty text, or a lone "+", is no number.
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters ("12px") or a value past int64 make from_chars fail or stop early,
    // giving nullopt.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::string> optionalText(const XmlElement &element, std::string_view name)
{
    if (auto value = element.attribute(name))
        return std::string(*value);
    return std::nullopt;
}

struct FormatInfo
{
    std::optional<std::string> frameDuration;
    std::optional<int64_t> width;
    std::optional<int64_t> height;
    std::optional<std::string> fieldOrder;
    std::optional<std::string> colorSpace;
};

// These clip kinds count as event clips when parse finds one whose parent is an event.
bool isEventClip(const XmlElement &element)
{
    const std::string_view name = element.name();
    return name == "asset-clip" || name == "clip" || name == "mc-clip" || name == "ref-clip" || name == "sync-clip";
}

} // namespace

// video and audio are included because a clip's media sits on those inner elements.
bool refersToAsset(const XmlElement &element)
{
    const std::string_view name = element.name();
    return name == "asset-clip" || name == "clip" || name == "video" || name == "audio";
}

bool isSupportedVersion(std::string_view version)
{
    std::vector<int64_t> numbers;
    size_t start = 0;
    // Splits at dots, skipping empty or non-numeric pieces instead of counting them. So "1.11"
    // passes, "1.9" and "2.0" fail, and "1..11" passes as the two numbers 1 and 11.
    while (start <= version.size()) {
        size_t dot = version.find('.', start);
        if (dot == std::string_view::npos)
            dot = version.size();
        if (dot > start) {
            if (auto number = parseWholeInteger(version.substr(start, dot - start)))
                numbers.push_back(*number);
        }
        // After the last piece, dot equals the size, so start passes it and the loop ends.
        start = dot + 1;
    }
    return numbers.size() == 2 && numbers[0] == 1 && numbers[1] >= 10;
}

std::string readWholeFile(const std::filesystem::path &path)
{
    // Every failure throws a FileReadError naming the path and the system's reason.
    auto failure = [&path](int error) {
        return FileReadError("Could not read \u201C" + path.string() + "\u201D: " + std::strerror(error) + ".");
    };
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        throw failure(errno);
    struct stat info {};
    // A folder can be opened read-only but not read as a file, so it is reported as EISDIR.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw failure(error);
    }
    std::string bytes;
    // st_size only sizes the reservation; the loop reads until end of file whatever the size turns
    // out to be.
    bytes.reserve(static_cast<size_t>(info.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            throw failure(error);
        }
        bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

FCPXMLDocument::FCPXMLDocument() = default;
FCPXMLDocument::~FCPXMLDocument() = default;

void FCPXMLDocument::setAssets(std::vector<MediaAsset> assets)
{
    m_assets = std::move(assets);
    // The index holds views of the records' ids: made again before anyone is told.
    m_assetIndex.clear();
    for (size_t i = 0; i < m_assets.size(); ++i)
        m_assetIndex.try_emplace(m_assets[i].id(), i);
    m_changed.notify(DocumentField::assets);
}

void FCPXMLDocument::setVersion(std::string version)
{
    m_version = std::move(version);
    m_changed.notify(DocumentField::version);
}

void FCPXMLDocument::setProjectName(std::string name)
{
    m_projectName = std::move(name);
    m_changed.notify(DocumentField::projectName);
}

void FCPXMLDocument::setUsedAssetIDs(std::unordered_set<std::string> ids)
{
    m_usedAssetIDs = std::move(ids);
    m_changed.notify(DocumentField::usedAssetIDs);
}

void FCPXMLDocument::setIsEventXML(bool isEventXML)
{
    m_isEventXML = isEventXML;
    m_changed.notify(DocumentField::isEventXML);
}

void FCPXMLDocument::reset()
{
    // The setters announce their fields. Members without setters are cleared quietly, and the
    // final projects notification covers them.
    setProjectName({});
    setVersion({});
    setIsEventXML(false);
    setAssets({});
    setUsedAssetIDs({});
    m_formats.clear();
    m_xmlDoc.reset();
    m_sequence = {};
    m_resources = {};
    m_projects.clear();
    m_projectNames.clear();
    m_selectedProject = 0;
    m_reach = {};
    m_referencesByID.reset();
    m_changed.notify(DocumentField::projects);
}

void FCPXMLDocument::adopt(FCPXMLDocument &&other)
{
    m_xmlDoc = std::move(other.m_xmlDoc);
    m_sequence = std::move(other.m_sequence);
    m_resources = std::move(other.m_resources);
    m_projects = std::move(other.m_projects);
    m_projectNames = std::move(other.m_projectNames);
    m_selectedProject = other.m_selectedProject;
    m_hasEventClips = other.m_hasEventClips;
    m_reach = std::move(other.m_reach);
    m_reachRevision = other.m_reachRevision;
    // The cached reference index belongs to the old tree; referencesTo rebuilds it when asked.
    m_referencesByID.reset();
    m_formats = std::move(other.m_formats);
    // Fields with setters are moved through them so each change is announced; the rest were moved
    // directly above.
    setProjectName(std::move(other.m_projectName));
    setVersion(std::move(other.m_version));
    setIsEventXML(other.m_isEventXML);
    setAssets(std::move(other.m_assets));
    setUsedAssetIDs(std::move(other.m_usedAssetIDs));
    m_changed.notify(DocumentField::projects);
    // other is left empty and announces its own reset.
    other.reset();
}

void FCPXMLDocument::load(const std::filesystem::path &path, FileReading reading)
{
    const std::string extension = asciiLower(pathExtension(path.string()));
    // A .fcpxmld bundle is a folder whose document is Info.fcpxml inside it; "fcpmld" is matched
    // the same way.
    const std::filesystem::path file = (extension == "fcpxmld" || extension == "fcpmld") ? path / "Info.fcpxml" : path;
    // A file that cannot be mapped (a pipe, a file system without mappings) is read as usual,
    // which names the reason when it cannot be read at all.
    std::string problem;
    // With FileReading::mapped, a mapping that fails falls back to readWholeFile.
    std::optional<XmlBytes> mapped = reading == FileReading::mapped ? XmlBytes::mapFile(file, problem) : std::nullopt;
    loadBytes(mapped ? std::move(*mapped) : XmlBytes(readWholeFile(file)));
}

void FCPXMLDocument::loadData(std::string data)
{
    loadBytes(XmlBytes(std::move(data)));
}

void FCPXMLDocument::loadBytes(XmlBytes bytes)
{
    parse(std::move(bytes));
    // Every load selects the first project.
    useProject(0);
}

void FCPXMLDocument::parse(XmlBytes data)
{
    XmlParseError parseError;
    std::shared_ptr<XmlTree> tree = XmlTree::parse(std::move(data), &parseError);
    if (!tree)
        throw FCPXMLError::parseError(parseError.message);
    // The tree is stored before the root and version checks, so a document that fails them has
    // still replaced m_xmlDoc.
    m_xmlDoc = tree;

    const XmlElement root = tree->root();
    if (!root || root.name() != "fcpxml")
        throw FCPXMLError::notFCPXML(root ? std::string(root.name()) : "nil");

    // A missing version reads as empty, which isSupportedVersion refuses.
    setVersion(std::string(root.attribute("version").value_or("")));
    if (!isSupportedVersion(m_version))
        throw FCPXMLError::unsupportedVersion(m_version);

    // One walk finds what the checks below look for, each in document order.
    std::vector<XmlElement> projects;
    XmlElement resources;
    bool hasEvent = false;
    bool hasEventClips = false;
    std::unordered_map<std::string, std::optional<std::string>> formats;
    tree->forEachElement([&](const XmlElement &element) {
        // The name once, then comparisons that look at its length first.
        const std::string_view name = element.name();
        if (name == "project") {
            projects.push_back(element);
        } else if (name == "event") {
            hasEvent = true;
        } else if (name == "resources") {
            if (!resources)
                resources = element;
        } else if (name == "format") {
            // Format elements anywhere in the document count. try_emplace keeps the first
            // frameDuration per id, nullopt when the attribute is absent.
            if (auto id = element.attribute("id"))
                formats.try_emplace(std::string(*id), optionalText(element, "frameDuration"));
        } else if (!hasEventClips && isEventClip(element)) {
            // Once a clip directly inside an event is found, this branch is skipped. A clip
            // elsewhere, such as in a project's spine, leaves the flag false.
            hasEventClips = element.parent().hasName("event");
        }
    });

    m_formats = std::move(formats);
    if (projects.empty())
        throw hasEvent ? FCPXMLError::isEventNotProject() : FCPXMLError::noProject();
    std::vector<std::string> names;
    for (const XmlElement &project : projects)
        names.emplace_back(project.attribute("name").value_or("Untitled"));
    m_projects = std::move(projects);
    m_projectNames = std::move(names);
    m_changed.notify(DocumentField::projects);
    m_resources = resources;
    m_hasEventClips = hasEventClips;
    tree->releaseBytes();
}

void FCPXMLDocument::useProject(size_t index)
{
    m_selectedProject = index;
    // index is not checked here. After parse, 0 always names a project, and selectProject checks
    // its index first.
    setProjectName(m_projectNames[index]);
    setIsEventXML(m_hasEventClips);
    m_sequence = m_projects[index].firstChild("sequence");
    // The project name and event flag are already set when a missing sequence or resources throws.
    if (!m_sequence)
        throw FCPXMLError::noSequence();
    if (!m_resources)
        throw FCPXMLError::noResources();
    extract();
}

void FCPXMLDocument::selectProject(size_t index)
{
    // With nothing loaded or an index out of range, nothing changes.
    if (!m_xmlDoc || index >= m_projects.size())
        return;
    // Refused before anything changes: the loaded bytes hold the same projects as the tree.
    if (!m_projects[index].firstChild("sequence"))
        throw FCPXMLError::noSequence();
    // A modified tree is parsed again from its original bytes, dropping edits, so the chosen
    // project is read as the file had it.
    if (m_xmlDoc->isModified())
        parse(XmlBytes(std::string(m_xmlDoc->originalBytes())));
    useProject(index);
}

const std::vector<AssetUse> &FCPXMLDocument::usesOf(const std::string &assetID) const
{
    // A static empty vector lets an unknown id return a reference too.
    static const std::vector<AssetUse> none;
    const auto found = m_reach.uses().find(assetID);
    return found == m_reach.uses().end() ? none : found->second;
}

AssetReferences FCPXMLDocument::referencesTo(const std::string &assetID) const
{
    if (!m_xmlDoc)
        return {};
    // The reach's own index while the tree is as the reach found it; once it changed, one made
    // from the `ref`s as they are now.
    const std::unordered_map<std::string, std::vector<uint32_t>> *index = &m_reach.referencesByRef();
    // Places keep their positions in m_reach; only their ref attributes are read again. A ref
    // edited to another asset id moves that place to the new id's list.
    if (m_xmlDoc->revision() != m_reachRevision) {
        // Rebuilt at most once per tree revision and cached between calls.
        if (!m_referencesByID || m_referencesRevision != m_xmlDoc->revision()) {
            m_referencesRevision = m_xmlDoc->revision();
            m_referencesByID.emplace();
            const std::vector<ReferencePlace> &all = m_reach.places();
            for (size_t i = 0; i < all.size(); ++i) {
                if (auto ref = m_xmlDoc->elementAt(all[i].element).attribute("ref"))
                    (*m_referencesByID)[std::string(*ref)].push_back(uint32_t(i));
            }
        }
        index = &*m_referencesByID;
    }
    const auto found = index->find(assetID);
    return found == index->end() ? AssetReferences() : AssetReferences(m_reach.tree(), m_reach.places(), &found->second);
}

const MediaAsset *FCPXMLDocument::assetWithID(std::string_view id) const
{
    const auto found = m_assetIndex.find(id);
    return found == m_assetIndex.end() ? nullptr : &m_assets[found->second];
}

namespace {

// "48000", "48k" or "44.1k" as samples per second.
std::optional<int64_t> readAudioRate(std::optional<std::string_view> text)
{
    if (!text || text->empty())
        return std::nullopt;
    // The number before a trailing "k" is multiplied by 1000 exactly.
    const bool kilo = text->back() == 'k';
    const auto value = readTime(kilo ? text->substr(0, text->size() - 1) : *text);
    const auto hertz = value && kilo ? value->times(*ExactTime::make(1000, 1)) : value;
    // Only a whole, positive rate that fits int64_t is kept.
    if (!hertz || hertz->denominator() != 1 || hertz->numerator() <= 0 || hertz->numerator() > INT64_MAX)
        return std::nullopt;
    return static_cast<int64_t>(hertz->numerator());
}

} // namespace

void FCPXMLDocument::extract()
{
    std::unordered_map<std::string, FormatInfo> formats;
    // A later format with the same id replaces the earlier one here, unlike m_formats, which keeps
    // the first.
    for (const XmlElement &format : m_resources.children("format")) {
        const auto id = format.attribute("id");
        if (!id)
            continue;
        FormatInfo info;
        info.frameDuration = optionalText(format, "frameDuration");
        if (auto width = format.attribute("width"))
            info.width = parseWholeInteger(*width);
        if (auto height = format.attribute("height"))
            info.height = parseWholeInteger(*height);
        info.fieldOrder = optionalText(format, "fieldOrder");
        info.colorSpace = optionalText(format, "colorSpace");
        formats[std::string(*id)] = std::move(info);
    }

    std::vector<MediaAsset> assets;
    int index = 0;
    for (const XmlElement &asset : m_resources.children("asset")) {
        // originalIndex counts every asset element, including those skipped for lacking an id, so
        // it keeps the document position.
        const int originalIndex = index++;
        MediaAssetFields fields;
        fields.id = std::string(asset.attribute("id").value_or(""));
        if (fields.id.empty())
            continue;
        fields.name = std::string(asset.attribute("name").value_or(""));
        fields.start = optionalText(asset, "start");
        fields.duration = optionalText(asset, "duration");
        // The first media-rep carries the path, whatever its kind (original or proxy).
        if (const XmlElement rep = asset.firstChild("media-rep"))
            fields.sourceURL = optionalText(rep, "src");
        // The asset's own src is used when there is no media-rep or it has no src.
        if (!fields.sourceURL)
            fields.sourceURL = optionalText(asset, "src");
        if (fields.sourceURL)
            fields.srcPath = mediaPathFromSource(*fields.sourceURL);
        fields.formatID = optionalText(asset, "format");
        if (fields.formatID) {
            // An unknown format id leaves the format fields unset.
            if (auto found = formats.find(*fields.formatID); found != formats.end()) {
                fields.frameDuration = found->second.frameDuration;
                fields.width = found->second.width;
                fields.height = found->second.height;
                fields.fieldOrder = found->second.fieldOrder;
                fields.colorSpace = found->second.colorSpace;
            }
        }
        // Only the exact text "1" counts; an absent attribute or "0" gives false.
        fields.hasVideo = asset.attribute("hasVideo") == std::optional<std::string_view>("1");
        fields.hasAudio = asset.attribute("hasAudio") == std::optional<std::string_view>("1");
        if (auto channels = asset.attribute("audioChannels"))
            fields.audioChannels = parseWholeInteger(*channels);
        fields.audioRate = readAudioRate(asset.attribute("audioRate"));
        fields.originalIndex = originalIndex;
        // The element link lets refreshSources read the src again later.
        fields.element = asset.link();
        assets.emplace_back(std::move(fields));
    }
    setAssets(std::move(assets));
    // Mapped bytes read for the assets are handed back; the walk below reads others.
    m_xmlDoc->releaseBytes();

    // What the timeline uses, also through compound and multicam clips; the media of a `clip`
    // sits on its inner `video` and `audio` elements, which count too.
    m_reach = TimelineReach(m_sequence, m_resources);
    // referencesTo compares the tree's revision with this one to know whether the reach's own
    // index still holds.
    m_reachRevision = m_xmlDoc ? m_xmlDoc->revision() : 0;
    m_referencesByID.reset();
    std::unordered_set<std::string> used;
    // The used ids are exactly the keys of the reach's uses.
    for (const auto &[id, uses] : m_reach.uses())
        used.insert(id);
    setUsedAssetIDs(std::move(used));
    m_xmlDoc->releaseBytes();
}

void FCPXMLDocument::refreshSources()
{
    std::vector<MediaAsset> assets;
    assets.reserve(m_assets.size());
    for (const MediaAsset &asset : m_assets) {
        MediaAssetFields fields = asset.fields();
        if (const XmlElement element = asset.element()) {
            // Reset first, so a src removed from the tree does not survive. Assets without an
            // element keep their fields as they were.
            fields.sourceURL.reset();
            if (const XmlElement rep = element.firstChild("media-rep"))
                fields.sourceURL = optionalText(rep, "src");
            if (!fields.sourceURL)
                fields.sourceURL = optionalText(element, "src");
            fields.srcPath = fields.sourceURL ? mediaPathFromSource(*fields.sourceURL) : std::nullopt;
        }
        assets.emplace_back(std::move(fields));
    }
    setAssets(std::move(assets));
}

std::vector<MediaAsset> FCPXMLDocument::projectAssets() const
{
    std::vector<MediaAsset> result;
    for (const MediaAsset &asset : m_assets) {
        // projectAssets and eventOnlyAssets split m_assets by m_usedAssetIDs, each keeping asset
        // order.
        if (m_usedAssetIDs.count(asset.id()))
            result.push_back(asset);
    }
    return result;
}

std::vector<MediaAsset> FCPXMLDocument::eventOnlyAssets() const
{
    std::vector<MediaAsset> result;
    for (const MediaAsset &asset : m_assets) {
        if (!m_usedAssetIDs.count(asset.id()))
            result.push_back(asset);
    }
    return result;
}

bool FCPXMLDocument::needsWorkflowGuide() const
{
    // True for assets in a file without event clips.
    return !m_assets.empty() && !m_isEventXML;
}

std::optional<std::string> FCPXMLDocument::sequenceTimecode(const std::string &position) const
{
    if (!m_sequence)
        return std::nullopt;
    const auto formatID = m_sequence.attribute("format");
    // The frame duration comes from the sequence's format; a missing format or duration gives
    // nullopt.
    const auto frameDuration = formatID ? formatFrameDuration(*formatID) : std::nullopt;
    const auto rate = frameDuration ? readTime(*frameDuration) : std::nullopt;
    const auto offset = readTime(position);
    const auto tcStart = timeAttribute(m_sequence, "tcStart");
    // position is an offset from the sequence start, so tcStart is added: 10 s with tcStart 3600 s
    // gives the timecode of 3610 s.
    const auto time = offset && tcStart ? offset->plus(*tcStart) : std::nullopt;
    if (!rate || !time)
        return std::nullopt;
    return timecodeText(*time, *rate, countsInDropFrame(m_sequence));
}

std::optional<std::string> FCPXMLDocument::timecodeOffsetText(const ExactTime &offset) const
{
    if (!m_sequence)
        return std::nullopt;
    const auto formatID = m_sequence.attribute("format");
    const auto frameDuration = formatID ? formatFrameDuration(*formatID) : std::nullopt;
    const auto rate = frameDuration ? readTime(*frameDuration) : std::nullopt;
    if (!rate)
        return std::nullopt;
    const bool dropFrame = countsInDropFrame(m_sequence);
    // The magnitude is formatted and the sign written in front: an offset of −2 s gives "-" and
    // the timecode of 2 s.
    const auto text = timecodeText(offset.isNegative() ? offset.negated() : offset, *rate, dropFrame);
    if (!text)
        return std::nullopt;
    return (offset.isNegative() ? "-" : "+") + *text;
}

bool FCPXMLDocument::hasFormat(std::string_view formatID) const
{
    // m_formats comes from parse's walk over the whole document, not only resources.
    return m_formats.count(std::string(formatID)) > 0;
}

std::optional<std::string> FCPXMLDocument::formatFrameDuration(std::string_view formatID) const
{
    const auto found = m_formats.find(std::string(formatID));
    // nullopt both for an unknown id and for a format without frameDuration.
    return found == m_formats.end() ? std::nullopt : found->second;
}

} // namespace Quorvane
