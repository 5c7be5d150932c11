// libFuzzer target: any bytes through the loader (one checking and indexing pass), then every
// project's reach, the plan of a relink of every asset to the first with the timecode shift,
// its write and a serialisation. Nothing may crash, an untouched tree must give the input back,
// and what the writer produces must load again.

#include "matching.h"
#include "fcpxmldocument.h"
#include "relinkqueue.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    Quorvane::FCPXMLDocument document;
    try {
        document.loadData(bytes);
    } catch (const Quorvane::FCPXMLError &) {
        return 0;
    }
    if (document.xmlDoc()->serialise() != bytes)
        std::abort();
    for (size_t project = 0; project < document.projectNames().size(); ++project) {
        try {
            document.selectProject(project);
        } catch (const Quorvane::FCPXMLError &) {
            return 0;
        }
        if (document.assets().empty())
            continue;
        std::vector<Quorvane::MatchPair> pairs;
        for (const Quorvane::MediaAsset &asset : document.assets())
            pairs.emplace_back(asset, document.assets().front());
        const Quorvane::RelinkRun run = Quorvane::runRelink(document, pairs, Quorvane::RelinkOptions {});
        if (run.isWritten) {
            Quorvane::XmlParseError error;
            if (!Quorvane::XmlTree::parse(document.xmlDoc()->serialise(), &error))
                std::abort(); // the output of a well-formed input is well-formed
        }
        Quorvane::suggestMatches(document);
    }
    return 0;
}
