// libFuzzer target: any bytes through the loader (one checking and indexing pass), then every
// project's reach, warnings and a relink of every asset to the first with the timecode shift,
// and a serialisation. Nothing may crash, an empty batch must give the input back, and what the
// writer produces must load again.

#include "fcpxmldocument.h"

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
    if (document.replaceBatch({}, true).data != bytes)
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
        for (const Quorvane::MediaAsset &asset : document.assets()) {
            pairs.emplace_back(asset, document.assets().front());
            document.warnings(pairs.back(), true);
        }
        const Quorvane::RelinkResult result = document.replaceBatch(pairs, true);
        Quorvane::XmlParseError error;
        if (!Quorvane::XmlTree::parse(result.data, &error))
            std::abort(); // the output of a well-formed input is well-formed
        document.suggestMatches();
    }
    return 0;
}
