// Properties that must hold on every real export beside the checkout (../shared/fcpxml-corpus):
// relinking a used asset to an identical copy of itself warns of nothing and changes nothing but
// the references, and relinking it to a copy whose timecode starts 10 hours later, with the fix
// on, warns of nothing but the timecode note. A clone without the exports skips them.

#include "fcpxmltime.h"
#include "testsupport.h"

#include <fstream>
#include <functional>
#include <iterator>

using namespace Quorvane;
using namespace Quorvane::Test;

namespace {

std::string readAll(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The asset element's text with another id and, when given, its start moved by shift.
std::string copyOf(const XmlElement &asset, const std::string &id, const std::optional<ExactTime> &shift)
{
    XmlParseError error;
    auto tree = XmlTree::parse(std::string(asset.sourceText()), &error);
    XmlElement copy = tree->root();
    copy.setAttribute("id", id);
    if (shift) {
        const std::string start = *writeTime(*timeAttribute(copy, "start")->plus(*shift));
        if (!copy.setAttribute("start", start))
            copy.insertAttribute("start", start, "duration", '"');
    }
    return tree->serialise();
}

struct Copies
{
    std::string bytes;                                     // the export with the copies added
    std::vector<std::pair<std::string, std::string>> same; // asset, identical copy
    std::vector<std::pair<std::string, std::string>> later; // asset, copy 10 hours later
};

// Every asset the selected project uses gets two copies, added as the last children of resources.
Copies withCopies(const std::string &bytes, size_t project)
{
    FCPXMLDocument document;
    document.loadData(bytes);
    document.selectProject(project);
    const ExactTime tenHours = *ExactTime::make(36000, 1);
    Copies copies;
    XmlElement resources = document.resources();
    for (const MediaAsset &asset : document.projectAssets()) {
        const std::string same = asset.id() + "-same";
        const std::string later = asset.id() + "-later";
        resources.appendChild(copyOf(asset.element(), same, std::nullopt));
        resources.appendChild(copyOf(asset.element(), later, tenHours));
        copies.same.emplace_back(asset.id(), same);
        copies.later.emplace_back(asset.id(), later);
    }
    copies.bytes = document.xmlDoc()->serialise();
    return copies;
}

std::string describe(const std::vector<ReplaceWarning> &warnings)
{
    std::string text;
    for (const ReplaceWarning &warning : warnings)
        text += "\n    " + warning.message;
    return text;
}

// The findings of an asset's uses against its own media: what a copy of it must find too.
std::vector<ReplaceWarning> ownFindings(const FCPXMLDocument &document, const std::string &id)
{
    const MediaAsset &asset = assetWithID(document, id);
    return planRelink(document, { MatchPair(asset, asset) }, RelinkOptions {}).warnings.front();
}

// Calls test for every project of every export that loads, with the copies of its used assets
// added; where is the export and project, for messages.
void forEachProject(const std::function<void(const std::string &where, FCPXMLDocument &, const Copies &)> &test)
{
    for (const auto &file : corpusExports()) {
        const std::string bytes = readAll(file);
        FCPXMLDocument probe;
        try {
            probe.loadData(bytes);
        } catch (const FCPXMLError &) {
            continue; // versions before 1.10, exports without a project
        }
        for (size_t project = 0; project < probe.projectNames().size(); ++project) {
            const Copies copies = withCopies(bytes, project);
            auto document = loadedDocument(copies.bytes);
            document->selectProject(project);
            test(file.filename().string() + " project " + std::to_string(project), *document, copies);
        }
    }
}

} // namespace

TEST(RealExports, RelinkingToAnIdenticalCopyChangesOnlyTheReferences)
{
    if (corpusExports().empty())
        GTEST_SKIP() << "no exports beside the checkout";
    int pairs = 0;
    forEachProject([&](const std::string &where, FCPXMLDocument &document, const Copies &copies) {
        std::vector<MatchPair> all;
        for (const auto &[id, copy] : copies.same) {
            SCOPED_TRACE(where + ": " + id);
            ++pairs;
            const MatchPair pair(assetWithID(document, id), assetWithID(document, copy));
            const RelinkPlan plan = planRelink(document, { pair }, RelinkOptions {});
            // Only what the export says of its own media (a transition reaching past a clip's
            // media in a hand-written file) is found again.
            EXPECT_EQ(describe(plan.warnings.front()), describe(ownFindings(document, id)));
            for (const PlannedValue &value : plan.values)
                EXPECT_STREQ(value.attribute, "ref");
            all.push_back(pair);
        }
        // All of them written, then each reference set back: the bytes are the input's again.
        writePlan(document, planRelink(document, all, RelinkOptions {}));
        for (const auto &[id, copy] : copies.same) {
            for (const AssetReference &reference : document.referencesTo(copy)) {
                XmlElement element = reference.element;
                element.setAttribute("ref", id);
            }
        }
        EXPECT_EQ(document.xmlDoc()->serialise(), copies.bytes) << where;
    });
    EXPECT_GT(pairs, 300) << "the exports' used assets";
}

TEST(RealExports, RelinkingToACopyTenHoursLaterWithTheFixWarnsOnlyOfTheOffset)
{
    if (corpusExports().empty())
        GTEST_SKIP() << "no exports beside the checkout";
    forEachProject([&](const std::string &where, FCPXMLDocument &document, const Copies &copies) {
        std::vector<MatchPair> all;
        for (const auto &[id, copy] : copies.later) {
            SCOPED_TRACE(where + ": " + id);
            const MatchPair pair(assetWithID(document, id), assetWithID(document, copy));
            const RelinkPlan plan = planRelink(document, { pair }, RelinkOptions {});
            const auto &warnings = plan.warnings.front();
            const auto own = ownFindings(document, id);
            ASSERT_EQ(warnings.size(), own.size() + 1) << describe(warnings);
            EXPECT_EQ(warnings.front().kind, WarningKind::timecode);
            all.push_back(pair);
        }
        // All of them in one queue: written, and what is written loads again.
        const RelinkRun run = runRelink(document, all, RelinkOptions {});
        EXPECT_EQ(run.isWritten, !all.empty()) << where << ": a queue that changes nothing writes nothing";
        XmlParseError error;
        EXPECT_TRUE(XmlTree::parse(document.xmlDoc()->serialise(), &error)) << where << ": " << error.message;
    });
}
