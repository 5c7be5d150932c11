#include "fcpxmldocument.h"

#include "asciitext.h"
#include "exacttime.h"
#include "fileurl.h"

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
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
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
};

bool isEventClip(const XmlElement &element)
{
    const std::string_view name = element.name();
    return name == "asset-clip" || name == "clip" || name == "mc-clip" || name == "ref-clip" || name == "sync-clip";
}

} // namespace

bool refersToAsset(const XmlElement &element)
{
    const std::string_view name = element.name();
    return name == "asset-clip" || name == "clip" || name == "video" || name == "audio";
}

bool isSupportedVersion(std::string_view version)
{
    std::vector<int64_t> numbers;
    size_t start = 0;
    while (start <= version.size()) {
        size_t dot = version.find('.', start);
        if (dot == std::string_view::npos)
            dot = version.size();
        if (dot > start) {
            if (auto number = parseWholeInteger(version.substr(start, dot - start)))
                numbers.push_back(*number);
        }
        start = dot + 1;
    }
    return numbers.size() == 2 && numbers[0] == 1 && numbers[1] >= 10;
}

std::string readWholeFile(const std::filesystem::path &path)
{
    auto failure = [&path](int error) {
        return FileReadError("Could not read \u201C" + path.string() + "\u201D: " + std::strerror(error) + ".");
    };
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        throw failure(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw failure(error);
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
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
    setProjectName({});
    setVersion({});
    setIsEventXML(false);
    setAssets({});
    setUsedAssetIDs({});
    m_formatIDs.clear();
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

void FCPXMLDocument::load(const std::filesystem::path &path)
{
    const std::string extension = asciiLower(pathExtension(path.string()));
    const std::filesystem::path file = (extension == "fcpxmld" || extension == "fcpmld") ? path / "Info.fcpxml" : path;
    loadData(readWholeFile(file));
}

void FCPXMLDocument::loadData(std::string data)
{
    parse(std::move(data));
    useProject(0);
}

void FCPXMLDocument::parse(std::string data)
{
    XmlParseError parseError;
    std::shared_ptr<XmlTree> tree = XmlTree::parse(std::move(data), &parseError);
    if (!tree)
        throw FCPXMLError::parseError(parseError.message);
    m_xmlDoc = tree;

    const XmlElement root = tree->root();
    if (!root || root.name() != "fcpxml")
        throw FCPXMLError::notFCPXML(root ? std::string(root.name()) : "nil");

    setVersion(std::string(root.attribute("version").value_or("")));
    if (!isSupportedVersion(m_version))
        throw FCPXMLError::unsupportedVersion(m_version);

    // One walk finds what the checks below look for, each in document order.
    std::vector<XmlElement> projects;
    XmlElement resources;
    bool hasEvent = false;
    bool hasEventClips = false;
    std::unordered_set<std::string> formatIDs;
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
            if (auto id = element.attribute("id"))
                formatIDs.emplace(*id);
        } else if (!hasEventClips && isEventClip(element)) {
            hasEventClips = element.parent().hasName("event");
        }
    });

    m_formatIDs = std::move(formatIDs);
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
}

void FCPXMLDocument::useProject(size_t index)
{
    m_selectedProject = index;
    setProjectName(m_projectNames[index]);
    setIsEventXML(m_hasEventClips);
    m_sequence = m_projects[index].firstChild("sequence");
    if (!m_sequence)
        throw FCPXMLError::noSequence();
    if (!m_resources)
        throw FCPXMLError::noResources();
    extract();
}

void FCPXMLDocument::selectProject(size_t index)
{
    if (!m_xmlDoc || index >= m_projects.size())
        return;
    if (m_xmlDoc->isModified())
        parse(m_xmlDoc->originalBytes());
    useProject(index);
}

const std::vector<AssetUse> &FCPXMLDocument::usesOf(const std::string &assetID) const
{
    static const std::vector<AssetUse> none;
    const auto found = m_reach.uses().find(assetID);
    return found == m_reach.uses().end() ? none : found->second;
}

const std::vector<XmlElement> &FCPXMLDocument::referencesTo(const std::string &assetID) const
{
    if (!m_referencesByID) {
        m_referencesByID.emplace();
        for (const AssetReference &reference : m_reach.references()) {
            if (auto ref = reference.element.attribute("ref"))
                (*m_referencesByID)[std::string(*ref)].push_back(reference.element);
        }
    }
    static const std::vector<XmlElement> none;
    const auto found = m_referencesByID->find(assetID);
    return found == m_referencesByID->end() ? none : found->second;
}

void FCPXMLDocument::extract()
{
    std::unordered_map<std::string, FormatInfo> formats;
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
        formats[std::string(*id)] = std::move(info);
    }

    std::vector<MediaAsset> assets;
    int index = 0;
    for (const XmlElement &asset : m_resources.children("asset")) {
        const int originalIndex = index++;
        const std::string id(asset.attribute("id").value_or(""));
        if (id.empty())
            continue;
        // The first media-rep carries the path, whatever its kind (original or proxy).
        std::optional<std::string_view> source;
        if (const XmlElement rep = asset.firstChild("media-rep"))
            source = rep.attribute("src");
        if (!source)
            source = asset.attribute("src");
        std::optional<std::string> srcPath;
        if (source)
            srcPath = mediaPathFromSource(*source);

        std::optional<std::string> formatID = optionalText(asset, "format");
        FormatInfo format;
        if (formatID) {
            if (auto found = formats.find(*formatID); found != formats.end())
                format = found->second;
        }
        assets.emplace_back(id, std::string(asset.attribute("name").value_or("")),
                            optionalText(asset, "duration"), std::move(formatID),
                            std::move(format.frameDuration), format.width, format.height,
                            std::move(srcPath), asset, originalIndex);
    }
    setAssets(std::move(assets));

    // What the timeline uses, also through compound and multicam clips; the media of a `clip`
    // sits on its inner `video` and `audio` elements, which count too.
    m_reach = TimelineReach(m_sequence, m_resources);
    m_referencesByID.reset();
    std::unordered_set<std::string> used;
    for (const auto &[id, uses] : m_reach.uses())
        used.insert(id);
    setUsedAssetIDs(std::move(used));
}

std::vector<MediaAsset> FCPXMLDocument::projectAssets() const
{
    std::vector<MediaAsset> result;
    for (const MediaAsset &asset : m_assets) {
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
    return !m_assets.empty() && !m_isEventXML;
}

std::optional<std::string> FCPXMLDocument::sequenceTimecode(const std::string &position) const
{
    if (!m_sequence || !m_resources)
        return std::nullopt;
    const auto formatID = m_sequence.attribute("format");
    std::optional<std::string> frameDuration;
    for (const XmlElement &format : m_resources.children("format")) {
        if (formatID && format.attribute("id") == formatID) {
            frameDuration = optionalText(format, "frameDuration");
            break;
        }
    }
    const auto rate = frameDuration ? parseExactTime(frameDuration) : std::nullopt;
    const auto offset = parseExactTime(position);
    const auto tcStart = parseExactTime(optionalText(m_sequence, "tcStart"));
    const auto time = offset && tcStart ? offset->plus(*tcStart) : std::nullopt;
    if (!rate || !time)
        return std::nullopt;
    return timecodeText(*time, *rate, m_sequence.attribute("tcFormat") == std::optional<std::string_view>("DF"));
}

bool FCPXMLDocument::hasFormat(std::string_view formatID) const
{
    return m_formatIDs.count(std::string(formatID)) > 0;
}

} // namespace Quorvane
