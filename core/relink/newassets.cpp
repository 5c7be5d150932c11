// New `asset` and `format` elements for media files on disk, written as Final Cut Pro writes its
// own: its attribute order, times on the media's own grid, one original-media representation and
// no `uid` (the importing application makes a clip of its own for an asset without one).

#include "newassets.h"

#include "fcpxmltime.h"
#include "fileurl.h"
#include "unicodetext.h"

#include <charconv>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

namespace Quorvane {

namespace {

// The fields formatFor compares. An attribute a format lacks is nullopt, which matches only a file
// that lacks it too.
struct KnownFormat
{
    std::string id;
    std::optional<ExactTime> frameDuration;
    std::optional<int64_t> width;
    std::optional<int64_t> height;
    std::optional<std::string> fieldOrder;
    std::optional<std::string> colorSpace;
};

// The whole text must parse as a base-10 integer; absent, empty, partly numeric ("1920px") or
// out-of-range text gives nullopt.
std::optional<int64_t> wholeNumber(std::optional<std::string_view> text)
{
    int64_t value = 0;
    if (!text || text->empty())
        return std::nullopt;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    return error == std::errc() && end == text->data() + text->size() ? std::optional(value) : std::nullopt;
}

// A missing id becomes empty text, and frameDuration goes through readTime only when the attribute
// is there.
KnownFormat knownFormat(const XmlElement &format)
{
    const auto frame = format.attribute("frameDuration");
    auto text = [&format](const char *name) {
        const auto value = format.attribute(name);
        return value ? std::optional<std::string>(*value) : std::nullopt;
    };
    return { std::string(format.attribute("id").value_or("")), frame ? readTime(*frame) : std::nullopt,
             wholeNumber(format.attribute("width")), wholeNumber(format.attribute("height")), text("fieldOrder"),
             text("colorSpace") };
}

std::string normalPath(std::string_view path)
{
    // Lexical only: "a/./b.mov" and "a/b.mov" give one key, but links are not followed and nothing
    // on disk is read.
    return std::filesystem::path(path).lexically_normal().string();
}

std::string attribute(std::string_view name, std::string_view value)
{
    return " " + std::string(name) + "=\"" + escapeAttributeValue(value, '"') + "\"";
}

// What the document holds now: every id, its formats, and its assets by their file, counting the
// elements added since the load (the tree does not index those, so their markup is read).
class Resources
{
public:
    // Loaded formats are indexed first, so formatFor prefers them over added ones. try_emplace
    // keeps the first asset indexed for a path, so a loaded asset wins over one added later.
    explicit Resources(const FCPXMLDocument &document) : m_document(document)
    {
        for (const XmlElement &format : document.resources().children("format"))
            m_formats.push_back(knownFormat(format));
        for (const MediaAsset &asset : document.assets()) {
            if (asset.srcPath())
                m_assetByPath.try_emplace(normalPath(*asset.srcPath()), asset.id());
        }
        for (const std::string &markup : document.resources().addedChildren())
            learnAdded(markup);
    }

    std::optional<std::string> assetOf(const std::string &path) const
    {
        const auto found = m_assetByPath.find(normalPath(path));
        return found == m_assetByPath.end() ? std::nullopt : std::optional(found->second);
    }

    std::optional<std::string> formatFor(const MediaAsset &file) const
    {
        const auto frame = file.frameDurationTime();
        for (const KnownFormat &format : m_formats) {
            // A format says how the picture is to be read: an interlaced or HLG file needs its own.
            if (format.frameDuration == frame && format.width == file.width() && format.height == file.height()
                && format.fieldOrder == file.fieldOrder() && format.colorSpace == file.colorSpace())
                return format.id;
        }
        return std::nullopt;
    }

    std::string freshID()
    {
        // Every id of the file, read once and only when a new element needs one: a walk of the
        // whole tree, which a file already in the document never costs.
        if (!m_idsRead) {
            // planNewAssets builds a Resources only after seeing that xmlDoc exists, which this
            // walk needs.
            m_document.xmlDoc()->forEachElement([this](const XmlElement &element) {
                if (const auto id = element.attribute("id"))
                    m_ids.emplace(*id);
            });
            m_idsRead = true;
        }
        // Skips numbers already in use: with r1 and r2 taken and m_next at 1, this returns r3 and
        // leaves m_next at 4.
        while (m_ids.contains("r" + std::to_string(m_next)))
            ++m_next;
        std::string id = "r" + std::to_string(m_next++);
        m_ids.insert(id);
        return id;
    }

    void addFormat(KnownFormat format) { m_formats.push_back(std::move(format)); }
    void addAsset(const std::string &path, const std::string &id) { m_assetByPath.try_emplace(normalPath(path), id); }

private:
    void learnAdded(const std::string &markup)
    {
        // Markup that does not parse adds nothing; otherwise its id, a format's fields and an
        // asset's path join the index.
        const auto tree = XmlTree::parse(markup, nullptr);
        if (!tree)
            return;
        const XmlElement element = tree->root();
        if (const auto id = element.attribute("id"))
            m_ids.emplace(*id);
        if (element.hasName("format"))
            m_formats.push_back(knownFormat(element));
        // An asset is indexed only when it has a media-rep whose src mediaPathFromSource turns
        // into a path.
        if (const XmlElement rep = element.firstChild("media-rep"); element.hasName("asset") && rep) {
            const auto path = mediaPathFromSource(rep.attribute("src").value_or(""));
            if (path)
                addAsset(*path, std::string(element.attribute("id").value_or("")));
        }
    }

    const FCPXMLDocument &m_document;
    bool m_idsRead = false;
    // Holds only added ids until the first freshID call reads the whole tree.
    std::unordered_set<std::string> m_ids; // the tree's once read, and those added
    std::vector<KnownFormat> m_formats;
    std::unordered_map<std::string, std::string> m_assetByPath;
    // Only grows, so each search resumes after the last number given out.
    int64_t m_next = 1;
};

// A time on the media's own grid: over its frame duration's denominator, or its sample rate.
std::string onMediaGrid(const ExactTime &time, const MediaAsset &file)
{
    // Video uses the denominator of its written frame duration, audio-only media its sample rate,
    // and anything else 1: an audio file at 48000 Hz gets its times over 48000.
    Int128 grid = 1;
    if (const auto &frame = file.frameDuration(); frame && file.hasVideo())
        grid = writtenDenominator(std::string_view(*frame)).value_or(1);
    else if (file.audioRate())
        grid = *file.audioRate();
    // A time that will not go on that grid is written without one, and as "0s" when even that
    // fails.
    return writeTime(time, grid).value_or(writeTime(time).value_or("0s"));
}

std::string formatMarkup(const std::string &id, const MediaAsset &file)
{
    std::string markup = "<format" + attribute("id", id);
    // frameDuration is written only when it parses, from the parsed time, falling back to the raw
    // text if writeTime fails.
    if (const auto frame = file.frameDurationTime())
        markup += attribute("frameDuration", writeTime(*frame).value_or(*file.frameDuration()));
    if (file.fieldOrder())
        markup += attribute("fieldOrder", *file.fieldOrder());
    if (file.width())
        markup += attribute("width", std::to_string(*file.width()));
    if (file.height())
        markup += attribute("height", std::to_string(*file.height()));
    if (file.colorSpace())
        markup += attribute("colorSpace", *file.colorSpace());
    return markup + "/>";
}

std::string assetMarkup(const PlannedAsset &planned, const MediaAsset &file)
{
    std::string markup = "<asset" + attribute("id", planned.id) + attribute("name", planned.name);
    // A file without a start is written as starting at zero; a duration is written only when
    // known.
    markup += attribute("start", onMediaGrid(file.startTime().value_or(ExactTime()), file));
    if (const auto duration = file.durationTime())
        markup += attribute("duration", onMediaGrid(*duration, file));
    if (file.hasVideo())
        markup += attribute("hasVideo", "1");
    if (planned.formatID)
        markup += attribute("format", *planned.formatID);
    if (file.hasAudio())
        markup += attribute("hasAudio", "1");
    if (file.hasVideo())
        markup += attribute("videoSources", "1");
    // Channel count and rate are written only for a file with audio, and each only when known.
    if (file.hasAudio()) {
        markup += attribute("audioSources", "1");
        if (file.audioChannels())
            markup += attribute("audioChannels", std::to_string(*file.audioChannels()));
        if (file.audioRate())
            markup += attribute("audioRate", std::to_string(*file.audioRate()));
    }
    return markup + ">\n\t<media-rep" + attribute("kind", "original-media") + attribute("src", planned.src) + "/>\n</asset>";
}

} // namespace

std::vector<PlannedAsset> planNewAssets(const FCPXMLDocument &document, const std::vector<MatchPair> &pairs)
{
    std::vector<PlannedAsset> planned;
    // Without a document tree or a resources element, nothing is planned.
    if (!document.xmlDoc() || !document.resources())
        return planned;
    std::optional<Resources> resources;
    std::unordered_set<std::string> seen;
    for (const MatchPair &pair : pairs) {
        const MediaAsset &file = pair.replacement;
        // Pairs whose replacement is not a file on disk are skipped, and a replacement id already
        // seen gives no second entry, so two pairs onto one file plan one asset.
        if (!file.isOnDisk() || !seen.insert(file.id()).second)
            continue;
        // Resources is built on the first on-disk file, so a plan without one never indexes the
        // document.
        if (!resources)
            resources.emplace(document);
        PlannedAsset asset;
        asset.path = file.id();
        const std::filesystem::path path(file.id());
        // The name is shown and written as XML; the exact bytes of the path stay in `src`.
        asset.name = readableText(path.stem().string());
        asset.src = fileURL(path);
        // assetOf compares normalized paths while seen compares raw ids, so a second spelling of
        // an already planned path lands here and reuses its id. Such an entry has no markup, so
        // isNew is false and nothing is appended.
        if (auto existing = resources->assetOf(file.id())) {
            asset.id = std::move(*existing);
            planned.push_back(std::move(asset));
            continue;
        }
        // Only video gets a format; audio-only assets leave formatID empty and write no format
        // attribute.
        if (file.hasVideo()) {
            asset.formatID = resources->formatFor(file);
            if (!asset.formatID) {
                // The format takes its id before the asset: with r5 the next free number, the
                // format is r5 and the asset r6.
                asset.formatID = resources->freshID();
                asset.formatMarkup = formatMarkup(*asset.formatID, file);
                // Indexed at once, so a later file with the same picture fields reuses this new
                // format within the same plan.
                resources->addFormat({ *asset.formatID, file.frameDurationTime(), file.width(), file.height(), file.fieldOrder(),
                                       file.colorSpace() });
            }
        }
        asset.id = resources->freshID();
        resources->addAsset(file.id(), asset.id);
        asset.assetMarkup = assetMarkup(asset, file);
        planned.push_back(std::move(asset));
    }
    return planned;
}

// Appends in plan order, each new format just before the asset that names it; entries with neither
// markup add nothing.
void appendNewAssets(FCPXMLDocument &document, const std::vector<PlannedAsset> &assets)
{
    XmlElement resources = document.resources();
    for (const PlannedAsset &asset : assets) {
        if (!asset.formatMarkup.empty())
            resources.appendChild(asset.formatMarkup);
        if (asset.isNew())
            resources.appendChild(asset.assetMarkup);
    }
}

} // namespace Quorvane
