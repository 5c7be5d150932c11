/*
 * Shared helpers for the core tests: they build small exports as text, load them into an
 * FCPXMLDocument, run a relink and collect what it leaves, and read or write files in the fixtures
 * folder, a temporary folder or the corpus folders beside the checkout. fcpxml and replacedOnce
 * shape the XML text; loadedDocument turns it into a document, and relink, warningsFor and
 * messagesOf run the relink checks on it. TemporaryFolder owns a folder made when it is
 * constructed and removes it, with all its contents, when it is destroyed, so files written there
 * last only as long as the object.
 */
#pragma once

#include "fcpxmldocument.h"
#include "relinkqueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Quorvane::Test {

inline std::filesystem::path fixturePath(const std::string &name)
{
    // QUORVANE_FIXTURES is a macro the build has to define; name is joined to it as a relative
    // path.
    return std::filesystem::path(QUORVANE_FIXTURES) / name;
}

inline std::string readFixture(const std::string &name)
{
    // A missing file leaves the stream failed, and the result is then an empty string rather than
    // an error.
    std::ifstream in(fixturePath(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A minimal export: the given resources, a project "Edit 1" whose sequence spine holds
// timeline, and an event that also holds eventClips.
inline std::string fcpxml(const std::string &resources, const std::string &timeline,
                          const std::string &eventClips = "", const std::string &version = "1.11")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"" + version
            + "\">\n<resources>\n" + resources + "</resources>\n<library><event name=\"Day 1\">\n" + eventClips
            + "<project name=\"Edit 1\"><sequence format=\"r1\"><spine>\n" + timeline
            + "</spine></sequence></project>\n</event></library>\n</fcpxml>\n";
}

inline std::unique_ptr<FCPXMLDocument> loadedDocument(const std::string &xml)
{
    auto document = std::make_unique<FCPXMLDocument>();
    // Nothing loadData reports is kept, so a test that needs a good load checks the document
    // itself.
    document->loadData(xml);
    return document;
}

inline const MediaAsset &assetWithID(const FCPXMLDocument &document, const std::string &id)
{
    for (const MediaAsset &asset : document.assets()) {
        if (asset.id() == id)
            return asset;
    }
    // Throwing fails the test with the missing id in its message, instead of handing back a
    // reference to nothing.
    throw std::runtime_error("no asset " + id);
}

// A relink as the window and quorvane-cli run it, with the bytes it leaves.
struct RelinkOutcome
{
    std::string data;
    int count = 0;
    std::string filename;
    std::vector<RelinkChange> changes;
    RelinkPlan plan;
    bool isWritten = false;
};

inline RelinkOutcome relink(FCPXMLDocument &document, std::vector<MatchPair> pairs, bool repairTimecode)
{
    // The relink edits document in place; serialise on the next lines therefore reads the bytes
    // after every edit.
    RelinkRun run = runRelink(document, std::move(pairs), RelinkOptions::withSwitch(repairTimecode));
    RelinkOutcome outcome;
    outcome.data = document.xmlDoc()->serialise();
    outcome.count = run.count;
    outcome.filename = relinkedFileName(document.projectName());
    outcome.changes = std::move(run.changes);
    outcome.plan = std::move(run.plan);
    outcome.isWritten = run.isWritten;
    return outcome;
}

inline std::vector<ReplaceWarning> warningsFor(const FCPXMLDocument &document, const MediaAsset &source,
                                               const MediaAsset &replacement, bool repairTimecode = true)
{
    return pairWarnings(document, MatchPair(source, replacement), RelinkOptions::withSwitch(repairTimecode));
}

inline std::vector<std::string> messagesOf(const std::vector<ReplaceWarning> &warnings)
{
    std::vector<std::string> texts;
    for (const ReplaceWarning &warning : warnings)
        texts.push_back(warning.message);
    return texts;
}

// text with the first occurrence of from, at or after the first occurrence of anchor, replaced.
inline std::string replacedOnce(std::string text, const std::string &anchor, const std::string &from, const std::string &to)
{
    // With no anchor, the inner find gives npos and the outer find then finds nothing, so the
    // throw also covers a missing anchor; replacedOnce("a=1 b=1", "b", "1", "2") gives "a=1 b=2".
    const size_t at = text.find(from, text.find(anchor));
    if (at == std::string::npos)
        throw std::runtime_error("no " + from + " after " + anchor);
    return text.replace(at, from.size(), to);
}

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX").string();
        // mkdtemp fills in the six X characters inside pattern's own buffer, which is why pattern
        // is a mutable string.
        m_path = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The real exports beside the checkout (../shared/fcpxml-corpus and ../shared/fcpxml-corpus-2),
// when they are there: each plain file and each bundle's Info.fcpxml, sorted. Empty in a clone
// without them.
inline std::vector<std::filesystem::path> corpusExports()
{
    std::vector<std::filesystem::path> files;
    // A corpus folder that is not there sets error and yields no entries, so its absence is no
    // failure.
    for (const char *corpus : { "fcpxml-corpus", "fcpxml-corpus-2" }) {
        const std::filesystem::path folder = std::filesystem::path(QUORVANE_FIXTURES) / "../../../shared" / corpus;
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
            // Other entries, and bundles without Info.fcpxml, are skipped.
            if (entry.path().extension() == ".fcpxml")
                files.push_back(entry.path());
            else if (entry.path().extension() == ".fcpxmld" && std::filesystem::exists(entry.path() / "Info.fcpxml"))
                files.push_back(entry.path() / "Info.fcpxml");
        }
    }
    // Sorting keeps the order independent of how the file system lists the folder.
    std::sort(files.begin(), files.end());
    return files;
}

inline std::filesystem::path corpusDtd(const std::string &version)
{
    return std::filesystem::path(QUORVANE_FIXTURES) / ("../../../shared/fcpxml-corpus/dtd/FCPXMLv" + version + ".dtd");
}

inline void writeFile(const std::filesystem::path &path, const std::string &bytes)
{
    // Parent folders are made first, so a nested name such as "Card A/x.mov" can be written into a
    // fresh folder.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace Quorvane::Test
