/*
 * Checks how FCPXMLDocument loads an export: the exact text of each refusal, which version strings
 * pass, what state a failed load leaves, how projects, event clips, assets and used asset ids are
 * read, loading from files and bundles, change notifications, and that a failed project switch
 * leaves the document as it was. The loadError helpers turn a load into one string, either the
 * FCPXMLError message or "loaded", so each case is a single comparison. The overload that takes a
 * document lets a test inspect what the load left behind. Inputs are built with the helpers from
 * testsupport.h, and oneAsset is the resource text most cases share.
 */
#include "testsupport.h"

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

// Returns the message of an FCPXMLError thrown by loadData, or "loaded" when nothing is thrown;
// other exception types are not caught and reach the test. The document is passed in so the caller
// can still look at what a failed load set.
std::string loadError(const std::string &xml, FCPXMLDocument &document)
{
    try {
        document.loadData(xml);
    } catch (const FCPXMLError &error) {
        return error.what();
    }
    return "loaded";
}

// Same as above on a fresh document, for cases that only check the message.
std::string loadError(const std::string &xml)
{
    FCPXMLDocument document;
    return loadError(xml, document);
}

// A format with id r1 and one asset r2 that uses it; r2 counts as used only when a case adds a
// clip with ref r2.
const std::string oneAsset = "<format id=\"r1\" frameDuration=\"1/25s\"/><asset id=\"r2\" name=\"A.mov\" format=\"r1\"/>\n";

} // namespace

// Each input is paired with the whole message it must raise. A root not named fcpxml is refused, a
// namespace-prefixed one included. A missing version attribute is reported with an empty version.
// An event with no project is called an Event XML file. The sequence must sit inside the project:
// a sibling sequence is not found. A document without resources fails last. Malformed XML reports
// its line and column.
TEST(DocumentLoad, RefusesWithTheExactMessages)
{
    const std::pair<std::string, std::string> cases[] = {
        { "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>", "Not a valid FCPXML file (root element: 'plist')." },
        { "<x:fcpxml xmlns:x=\"urn:x\" version=\"1.11\"/>", "Not a valid FCPXML file (root element: 'x:fcpxml')." },
        { fcpxml(oneAsset, "", "", "1.9"), "Unsupported FCPXML version: 1.9. This app supports v1.10+." },
        { fcpxml(oneAsset, "", "", "2.0"), "Unsupported FCPXML version: 2.0. This app supports v1.10+." },
        { fcpxml(oneAsset, "", "", "1.10.1"), "Unsupported FCPXML version: 1.10.1. This app supports v1.10+." },
        { "<fcpxml><project><sequence/></project></fcpxml>", "Unsupported FCPXML version: . This app supports v1.10+." },
        { "<fcpxml version=\"1.11\"><library><event name=\"E\"/></library></fcpxml>", "Please use a Project XML file, not an Event XML file." },
        { "<fcpxml version=\"1.11\"><resources/></fcpxml>", "Could not find the project element." },
        { "<fcpxml version=\"1.11\"><resources/><project name=\"P\"><spine/></project><sequence/></fcpxml>", "Could not find the sequence element." },
        { "<fcpxml version=\"1.11\"><project name=\"P\"><sequence/></project></fcpxml>", "Could not find the resources element." },
        { "<fcpxml version=\"1.11\">", "XML parse error at line 1, column 24: unclosed element <fcpxml>." },
    };
    // The input is streamed with a failure, so the failing case is named.
    for (const auto &[xml, message] : cases)
        EXPECT_EQ(loadError(xml), message) << xml;
}

// Acceptance as these cases pin it: 1.10 and later minors pass, and so do the odd spellings
// "1..10", "1.x.10", "+1.10", "1.010" and "x.1.10". A lower minor, a missing or empty minor, a
// twenty-digit minor, a three-part "1.10.0", major 0 and a negative minor are all refused.
TEST(DocumentLoad, AcceptsTheVersionsItSupports)
{
    for (const char *version : { "1.10", "1.11", "1.13", "1.14", "1..10", "1.x.10", "+1.10", "1.010", "x.1.10" })
        EXPECT_EQ(loadError(fcpxml(oneAsset, "", "", version)), "loaded") << version;
    for (const char *version : { "1.9", "1", "1.", "1.99999999999999999999", "1.10.0", "0.10", "1.-10" })
        EXPECT_NE(loadError(fcpxml(oneAsset, "", "", version)), "loaded") << version;
}

// A failed load keeps whatever its steps set before the failure, but in every case here the asset
// list and the used ids stay empty. The last case fails only for lack of resources, so by then the
// tree, the sequence, the version and the project name are all set.
TEST(DocumentLoad, AFailedLoadLeavesWhatItsEarlierStepsSet)
{
    struct Case
    {
        std::string xml;
        // hasTree is whether xmlDoc() is set after the failure, hasSequence whether sequence() is.
        bool hasTree, hasSequence;
        // Version and project name as read before the failure; a project without a name attribute
        // reads as "Untitled".
        std::string version, projectName;
    };
    const Case cases[] = {
        { "not xml", false, false, "", "" },
        { "<plist/>", true, false, "", "" },
        { "<fcpxml version=\"1.9\"/>", true, false, "1.9", "" },
        { "<fcpxml version=\"1.11\"/>", true, false, "1.11", "" },
        { "<fcpxml version=\"1.11\"><event><clip/><project/></event></fcpxml>", true, false, "1.11", "Untitled" },
        { "<fcpxml version=\"1.11\"><project name=\"P\"><sequence/></project></fcpxml>", true, true, "1.11", "P" },
    };
    for (const Case &c : cases) {
        FCPXMLDocument document;
        EXPECT_NE(loadError(c.xml, document), "loaded");
        EXPECT_EQ(bool(document.xmlDoc()), c.hasTree) << c.xml;
        EXPECT_EQ(bool(document.sequence()), c.hasSequence) << c.xml;
        EXPECT_EQ(document.version(), c.version) << c.xml;
        EXPECT_EQ(document.projectName(), c.projectName) << c.xml;
        // Assets and used ids stay empty after every failed load here, whichever step failed.
        EXPECT_TRUE(document.assets().empty());
        EXPECT_TRUE(document.usedAssetIDs().empty());
    }
    // Event detection also survives a failure: the event holds a clip beside its project, and
    // isEventXML is true although the project has no sequence and the load failed.
    FCPXMLDocument withEventClip;
    loadError("<fcpxml version=\"1.11\"><event><clip/><project/></event></fcpxml>", withEventClip);
    EXPECT_TRUE(withEventClip.isEventXML());
}

// With two projects and none selected, the first one is read: its missing name gives "Untitled",
// and the used ids come only from its own sequence's asset-clip.
TEST(DocumentLoad, ReadsTheFirstProjectAndItsOwnSequence)
{
    const std::string xml = "<fcpxml version=\"1.11\"><resources>" + oneAsset
            + "</resources><library><event><project><sequence><spine><asset-clip ref=\"r2\"/></spine></sequence></project>"
              "<project name=\"Second\"><sequence/></project></event></library></fcpxml>";
    auto document = loadedDocument(xml);
    EXPECT_EQ(document->projectName(), "Untitled");
    EXPECT_EQ(document->usedAssetIDs(), std::unordered_set<std::string>({ "r2" }));
    // An event whose only children are projects is not an Event XML export.
    EXPECT_FALSE(document->isEventXML()) << "the event holds only projects";
}

TEST(DocumentLoad, TellsEventExportsFromProjectExports)
{
    // Each of the five clip kinds, placed in the event as its content, makes the export an Event
    // XML one.
    for (const char *clip : { "asset-clip", "clip", "mc-clip", "ref-clip", "sync-clip" }) {
        const std::string eventClip = std::string("<") + clip + " ref=\"r2\"/>\n";
        EXPECT_TRUE(loadedDocument(fcpxml(oneAsset, "", eventClip))->isEventXML()) << clip;
    }
    // A clip deeper inside the event (in a collection) is not a browser clip.
    EXPECT_FALSE(loadedDocument(fcpxml(oneAsset, "", "<keyword-collection><asset-clip ref=\"r2\"/></keyword-collection>"))->isEventXML());
    // The project-only fixture has no browser clips yet needs the workflow guide; a document with
    // no assets never does.
    auto projectOnly = loadedDocument(readFixture("project-only.fcpxml"));
    EXPECT_FALSE(projectOnly->isEventXML());
    EXPECT_TRUE(projectOnly->needsWorkflowGuide());
    EXPECT_FALSE(loadedDocument(fcpxml("", ""))->needsWorkflowGuide()) << "no assets, nothing to explain";
}

// The resources hold duplicate format ids, a format without an id, an asset without an id, one
// with an empty id, and two asset elements sharing r3. Only the three assets with a non-empty id
// become records, each keeping originalIndex, its position among all asset elements. An asset
// takes the last format with a matching id. srcPath comes from the first media-rep,
// percent-decoded, or from the asset's own src when that media-rep has no src.
TEST(DocumentLoad, ExtractsAssetsWithTheirFormatsAndPaths)
{
    const std::string resources =
            "<format id=\"r1\" frameDuration=\"1/25s\" width=\"1920\" height=\"1080\"/>\n"
            "<format id=\"r1\" frameDuration=\"1/50s\" width=\"3840\" height=\"2160\"/>\n"
            "<format frameDuration=\"1/30s\"/>\n"
            "<asset id=\"r2\" name=\"A.mov\" format=\"r1\" duration=\"10s\" src=\"file:///own/A.mov\">"
            "<media-rep kind=\"proxy-media\" src=\"file:///proxy/A%20p.mov\"/><media-rep kind=\"original-media\" src=\"file:///orig/A.mov\"/></asset>\n"
            "<asset name=\"no id\"/>\n"
            "<asset id=\"\" name=\"empty id\"/>\n"
            "<asset id=\"r3\" format=\"missing\" src=\"file:///own/B.mov\"><media-rep kind=\"original-media\"/></asset>\n"
            "<asset id=\"r3\" name=\"again\"/>\n";
    // The clips use r3 and r404; r404 has no asset, yet it still counts as a used id.
    auto document = loadedDocument(fcpxml(resources, "<asset-clip ref=\"r3\"/><asset-clip ref=\"r404\"/>"));
    const auto &assets = document->assets();
    ASSERT_EQ(assets.size(), 3u);

    EXPECT_EQ(assets[0].id(), "r2");
    EXPECT_EQ(assets[0].frameDuration(), "1/50s") << "the later format of an id wins";
    EXPECT_EQ(assets[0].width(), 3840);
    EXPECT_EQ(assets[0].srcPath(), "/proxy/A p.mov") << "the first media-rep, whatever its kind";
    EXPECT_EQ(assets[0].duration(), "10s");
    EXPECT_EQ(assets[0].originalIndex(), 0);

    EXPECT_EQ(assets[1].id(), "r3");
    EXPECT_EQ(assets[1].name(), "");
    EXPECT_EQ(assets[1].formatID(), "missing");
    EXPECT_EQ(assets[1].frameDuration(), std::nullopt);
    EXPECT_EQ(assets[1].srcPath(), "/own/B.mov") << "a media-rep without src falls back to the asset's";
    EXPECT_EQ(assets[1].originalIndex(), 3) << "skipped asset elements still count";
    EXPECT_EQ(assets[2].originalIndex(), 4);

    EXPECT_EQ(document->usedAssetIDs(), std::unordered_set<std::string>({ "r3", "r404" }));
    // projectAssets holds both r3 records because it matches by id, and eventOnlyAssets is what is
    // left, r2.
    ASSERT_EQ(document->projectAssets().size(), 2u) << "both records with id r3";
    EXPECT_EQ(document->eventOnlyAssets().size(), 1u);
}

TEST(DocumentLoad, CountsTheMediaOfClipsOnTheirVideoAndAudio)
{
    // The fixture's project uses r10 to r13, while r20 to r23 are reached only outside it; both
    // lists are compared in order.
    auto document = loadedDocument(readFixture("event-export.fcpxml"));
    EXPECT_EQ(document->usedAssetIDs(), std::unordered_set<std::string>({ "r10", "r11", "r12", "r13" }));
    std::vector<std::string> projectIDs, eventIDs;
    for (const MediaAsset &a : document->projectAssets())
        projectIDs.push_back(a.id());
    for (const MediaAsset &a : document->eventOnlyAssets())
        eventIDs.push_back(a.id());
    EXPECT_EQ(projectIDs, std::vector<std::string>({ "r10", "r11", "r12", "r13" }));
    EXPECT_EQ(eventIDs, std::vector<std::string>({ "r20", "r21", "r22", "r23" }));
    EXPECT_EQ(document->projectName(), "Edit 1");
    EXPECT_EQ(document->version(), "1.11");
    EXPECT_TRUE(document->isEventXML());

    // mc-clip, ref-clip and sync-clip refer to media, not assets.
    auto containers = loadedDocument(fcpxml(oneAsset, "<mc-clip ref=\"r2\"/><ref-clip ref=\"r2\"/><sync-clip ref=\"r2\"/>"));
    EXPECT_TRUE(containers->usedAssetIDs().empty());
}

// load takes a file or a bundle folder, and a bundle with an upper-case extension loads. An empty
// bundle, a missing file and a folder named like a .fcpxml file each throw FileReadError. The
// message for a missing file quotes the path in curly quotes and then gives the reason.
TEST(DocumentLoad, ReadsFilesAndBundles)
{
    FCPXMLDocument document;
    document.load(fixturePath("Bundle.FCPXMLD"));
    EXPECT_EQ(document.projectName(), "Edit 1");

    TemporaryFolder folder;
    std::filesystem::create_directories(folder.path() / "Empty.fcpxmld");
    FCPXMLDocument empty;
    EXPECT_THROW(empty.load(folder.path() / "Empty.fcpxmld"), FileReadError);
    EXPECT_THROW(empty.load(folder.path() / "missing.fcpxml"), FileReadError);
    try {
        empty.load(folder.path() / "missing.fcpxml");
    } catch (const FileReadError &error) {
        EXPECT_EQ(std::string(error.what()), "Could not read \u201C" + (folder.path() / "missing.fcpxml").string() + "\u201D: No such file or directory.");
    }
    std::filesystem::create_directories(folder.path() / "Folder.fcpxml");
    EXPECT_THROW(empty.load(folder.path() / "Folder.fcpxml"), FileReadError);
}

// Each published field reported by subscribe is recorded in order; loadData and reset publish the
// same six fields in different orders, and both orders are checked exactly. After
// subscription.reset() the handler is no longer called.
TEST(DocumentLoad, NotifiesEachPublishedFieldAndResetClearsAll)
{
    FCPXMLDocument document;
    std::vector<DocumentField> changes;
    Subscription subscription = document.subscribe([&](const DocumentField &field) { changes.push_back(field); });
    document.loadData(readFixture("event-export.fcpxml"));
    EXPECT_EQ(changes, std::vector<DocumentField>({ DocumentField::version, DocumentField::projects, DocumentField::projectName,
                                                    DocumentField::isEventXML, DocumentField::assets, DocumentField::usedAssetIDs }));
    changes.clear();
    document.reset();
    EXPECT_EQ(changes, std::vector<DocumentField>({ DocumentField::projectName, DocumentField::version, DocumentField::isEventXML,
                                                    DocumentField::assets, DocumentField::usedAssetIDs, DocumentField::projects }));
    // reset drops the tree, the sequence, the assets and the project name.
    EXPECT_FALSE(document.xmlDoc());
    EXPECT_FALSE(document.sequence());
    EXPECT_TRUE(document.assets().empty());
    EXPECT_EQ(document.projectName(), "");

    subscription.reset();
    changes.clear();
    document.reset();
    EXPECT_TRUE(changes.empty());
}

// MediaAsset records copy their attributes at load, so start, flags, channel count, rate and
// source URL stay readable after the document is reset. element() refers into the tree without
// owning it and is empty once the tree is freed. An audio rate reads with a "k" suffix (44.1k as
// 44100) or as a plain number, and a non-numeric channel count reads as nothing.
TEST(DocumentLoad, RecordsArePlainValuesThatDoNotKeepTheTreeAlive)
{
    FCPXMLDocument document;
    document.loadData(fcpxml("<format id=\"r1\" frameDuration=\"1/25s\"/>"
                             "<asset id=\"a\" name=\"A\" start=\"3600s\" duration=\"10s\" hasVideo=\"1\" hasAudio=\"1\" format=\"r1\" audioChannels=\"4\" audioRate=\"48k\">"
                             "<media-rep kind=\"original-media\" src=\"file:///Media/A%20B.mov\"/></asset>"
                             "<asset id=\"b\" audioRate=\"44.1k\" audioChannels=\"x\"/><asset id=\"c\" audioRate=\"48000\"/>",
                             "<asset-clip ref=\"a\"/>"));
    const MediaAsset kept = assetWithID(document, "a");
    EXPECT_EQ(kept.start(), std::optional<std::string>("3600s"));
    EXPECT_TRUE(kept.hasVideo());
    EXPECT_TRUE(kept.hasAudio());
    EXPECT_EQ(kept.audioChannels(), std::optional<int64_t>(4));
    EXPECT_EQ(kept.audioRate(), std::optional<int64_t>(48000));
    EXPECT_EQ(kept.sourceURL(), std::optional<std::string>("file:///Media/A%20B.mov"));
    EXPECT_EQ(kept.srcPath(), std::optional<std::string>("/Media/A B.mov"));
    EXPECT_EQ(assetWithID(document, "b").audioRate(), std::optional<int64_t>(44100));
    EXPECT_EQ(assetWithID(document, "b").audioChannels(), std::nullopt);
    EXPECT_EQ(assetWithID(document, "c").audioRate(), std::optional<int64_t>(48000));
    EXPECT_EQ(kept.element().attribute("id"), std::optional<std::string_view>("a"));
    // assetWithID returns a pointer into assets(), or nullptr for an unknown id.
    EXPECT_EQ(document.assetWithID("c"), &document.assets()[2]);
    EXPECT_EQ(document.assetWithID("zz"), nullptr);

    // Held weakly so the test itself does not keep the tree alive.
    const std::weak_ptr<XmlTree> tree = document.xmlDoc();
    document.reset();
    EXPECT_TRUE(tree.expired()) << "a record does not keep its document's tree alive";
    EXPECT_FALSE(kept.element());
    EXPECT_EQ(kept.start(), std::optional<std::string>("3600s"));
}

// Project 1 has no sequence, so selecting it throws. The document keeps project 0 with its name,
// sequence and used ids, and the tree keeps an edit made after loading. The used ids still hold
// "a" after the ref is changed to "b", so they are not recomputed from the edited tree.
TEST(DocumentLoad, AProjectThatCannotBeSelectedLeavesTheDocumentAsItWas)
{
    FCPXMLDocument document;
    document.loadData("<fcpxml version=\"1.11\"><resources><asset id=\"a\"/></resources><library><event>"
                      "<project name=\"One\"><sequence><spine><asset-clip ref=\"a\"/></spine></sequence></project>"
                      "<project name=\"Empty\"/></event></library></fcpxml>");
    // Finds the single asset-clip by visiting every element of the tree.
    XmlElement clip;
    document.xmlDoc()->forEachElement([&](const XmlElement &e) {
        if (e.hasName("asset-clip"))
            clip = e;
    });
    clip.setAttribute("ref", "b"); // a relink made since the load
    EXPECT_THROW(document.selectProject(1), FCPXMLError);
    EXPECT_EQ(document.selectedProject(), 0u);
    EXPECT_EQ(document.projectName(), "One");
    EXPECT_TRUE(document.sequence());
    EXPECT_EQ(document.usedAssetIDs().count("a"), 1u);
    EXPECT_NE(document.xmlDoc()->serialise().find("ref=\"b\""), std::string::npos) << "the relink is kept";
}
