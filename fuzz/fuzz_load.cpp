// libFuzzer target: any bytes through the loader, then a relink of every asset to the first
// and a serialisation. Nothing may crash, and an empty batch must give the input back.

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
    std::vector<Quorvane::MatchPair> pairs;
    for (const Quorvane::MediaAsset &asset : document.assets())
        pairs.emplace_back(asset, document.assets().front());
    document.replaceBatch(pairs, true);
    document.suggestMatches();
    return 0;
}
