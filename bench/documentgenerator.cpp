/*
 * Builds an FCPXML document as one string from a GeneratedDocumentShape. It writes formats first,
 * then project assets and their event twins, then optional compound and multicam media. After
 * those comes a library whose event lists one clip per event asset and whose single project's
 * spine references the project assets. Every random value comes from one seeded generator drawn in
 * a fixed order, so a given shape always yields the same text, and adding or moving a draw changes
 * every later value.
 */
#include "documentgenerator.h"

#include <array>
#include <random>
#include <string_view>

namespace Quorvane {

namespace {

// One frame rate as written in the output: the frameDuration text, the suffix of the format name,
// and the same frame duration as a fraction that frames() multiplies.
struct Rate
{
    const char *frameDuration;
    const char *name;
    int numerator;   // of one frame, in 1/denominator seconds
    int denominator;
};

// Indexed by format number modulo 8, so formats f and f+8 share a rate; each frameDuration text is
// numerator/denominator followed by s.
constexpr std::array<Rate, 8> rates = { {
    { "1001/24000s", "2398", 1001, 24000 },
    { "100/2400s", "24", 100, 2400 },
    { "100/2500s", "25", 100, 2500 },
    { "1001/30000s", "2997", 1001, 30000 },
    { "100/3000s", "30", 100, 3000 },
    { "100/5000s", "50", 100, 5000 },
    { "1001/60000s", "5994", 1001, 60000 },
    { "100/6000s", "60", 100, 6000 },
} };

// Chosen by format number divided by the 8 rates, modulo 5, so the default 40 formats give each
// rate-and-size pair exactly once.
constexpr std::array<std::pair<int, int>, 5> sizes = { { { 1920, 1080 }, { 3840, 2160 }, { 1280, 720 }, { 4096, 2160 }, { 2048, 1080 } } };

std::string hex(std::mt19937 &random, int digits)
{
    static constexpr char symbols[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < digits; ++i)
        text += symbols[random() % 16];
    return text;
}

// Fills the bookmark with length random characters from the base64 alphabet rather than encoded
// data; a length of zero or less gives an empty string.
std::string base64(std::mt19937 &random, int length)
{
    static constexpr char symbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        text += symbols[random() % 64];
    return text;
}

// Writes count frames as a rational time: for the first rate and 240 frames, 240 × 1001 = 240240,
// giving "240240/24000s".
std::string frames(const Rate &rate, long count)
{
    return std::to_string(count * rate.numerator) + "/" + std::to_string(rate.denominator) + "s";
}

} // namespace

std::string generateDocument(const GeneratedDocumentShape &shape)
{
    std::mt19937 random(shape.seed);
    std::string out;
    out.reserve(static_cast<size_t>(shape.projectAssets + shape.eventAssets) * (900 + shape.bookmarkBytes)
                + static_cast<size_t>(shape.timelineClips) * 700);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n\n<fcpxml version=\"1.11\">\n    <resources>\n";

    // At least one format is always written, so the modulo in formatOf never divides by zero and
    // r1, used by every sequence and multicam, exists.
    const int formatCount = shape.formats < 1 ? 1 : shape.formats;
    for (int f = 0; f < formatCount; ++f) {
        const Rate &rate = rates[static_cast<size_t>(f) % rates.size()];
        // For f = 9: rate index 1 ("24") and size index 1, so the element is r10, named
        // FFVideoFormat2160p24, 3840 by 2160.
        const auto [width, height] = sizes[static_cast<size_t>(f / static_cast<int>(rates.size())) % sizes.size()];
        out += "        <format id=\"r" + std::to_string(f + 1) + "\" name=\"FFVideoFormat" + std::to_string(height) + "p"
                + rate.name + "\" frameDuration=\"" + rate.frameDuration + "\" width=\"" + std::to_string(width)
                + "\" height=\"" + std::to_string(height) + "\" colorSpace=\"1-1-1 (Rec. 709)\"/>\n";
    }

    // Asset ids follow the formats: project assets first, then their event twins.
    const int firstAsset = formatCount + 1;
    // Formats hold r1 to rN, so asset index a gets r(N+1+a): with 40 formats project asset 0 is
    // r41, and with 10,000 project assets event asset 0 is r10041.
    auto assetID = [&](int index) { return "r" + std::to_string(firstAsset + index); };
    // Pads i % 999 + 1 to three digits as the reel: i = 0 gives A001C0 and i = 1234 gives
    // A236C1234; the reel repeats every 999 indices while the C part keeps names unique.
    auto clipName = [](int i) {
        return "A" + std::string(3 - std::min<size_t>(3, std::to_string(i % 999 + 1).size()), '0')
                + std::to_string(i % 999 + 1) + "C" + std::to_string(i);
    };
    auto formatOf = [&]() { return static_cast<int>(random() % static_cast<unsigned>(formatCount)); };

    // Each asset's format index is kept so its event clip, written later, uses the same rate and
    // format reference.
    std::vector<int> assetFormat(static_cast<size_t>(shape.projectAssets + shape.eventAssets));
    for (int a = 0; a < shape.projectAssets + shape.eventAssets; ++a) {
        const bool isProject = a < shape.projectAssets;
        // Event asset a - projectAssets shares its clip name with the project asset of that index,
        // differing only in the .mov or .MXF extension and the folder.
        const int twin = isProject ? a : a - shape.projectAssets;
        const int format = formatOf();
        assetFormat[static_cast<size_t>(a)] = format;
        const Rate &rate = rates[static_cast<size_t>(format) % rates.size()];
        const std::string name = clipName(twin) + (isProject ? ".mov" : ".MXF");
        // Project assets start at frame 0; each event asset starts at 0 or 86,400 frames by one
        // draw, and every duration runs from 240 to 4,239 frames.
        const long startFrames = isProject ? 0 : 86400L * (random() % 2);
        const long durationFrames = 240 + random() % 4000;
        const std::string uid = hex(random, 32);
        out += "        <asset id=\"" + assetID(a) + "\" name=\"" + name + "\" uid=\"" + uid + "\" start=\""
                + frames(rate, startFrames) + "\" duration=\"" + frames(rate, durationFrames)
                + "\" hasVideo=\"1\" format=\"r" + std::to_string(format + 1)
                + "\" hasAudio=\"1\" videoSources=\"1\" audioSources=\"1\" audioChannels=\"2\" audioRate=\"48000\">\n";
        const std::string folder = isProject ? "Proxy%20Media/Day%2001/" : "Camera%20Originals/Day%2001/";
        out += "            <media-rep kind=\"" + std::string(isProject ? "proxy-media" : "original-media") + "\" sig=\""
                + uid + "\" src=\"file:///Volumes/Media/" + folder + name + "\">\n";
        out += "                <bookmark>" + base64(random, shape.bookmarkBytes) + "</bookmark>\n";
        out += "            </media-rep>\n";
        out += "            <metadata>\n                <md key=\"com.apple.proapps.mio.ingestDate\" value=\"2024-05-10 09:02:51 -0700\"/>\n            </metadata>\n";
        out += "        </asset>\n";
    }
    // Compound clips nest the one before (a chain as deep as there are media); every fifth
    // media is a multicam clip with two angles.
    auto projectAsset = [&]() { return assetID(static_cast<int>(random() % static_cast<unsigned>(std::max(1, shape.projectAssets)))); };
    for (int m = 0; m < shape.compoundClips; ++m) {
        const std::string id = "m" + std::to_string(m + 1);
        // m = 4, 9, 14 and so on become multicams with angles A and B, each on one random project
        // asset; the continue skips the compound body.
        if (m % 5 == 4) {
            out += "        <media id=\"" + id + "\" name=\"Multicam " + std::to_string(m + 1) + "\">\n";
            out += "            <multicam format=\"r1\" tcStart=\"0s\" tcFormat=\"NDF\">\n";
            for (const char *angle : { "A", "B" }) {
                out += "                <mc-angle name=\"Cam " + std::string(angle) + "\" angleID=\"" + id + angle + "\">\n";
                out += "                    <asset-clip ref=\"" + projectAsset() + "\" offset=\"0s\" name=\"Angle\" duration=\"10s\"/>\n";
                out += "                </mc-angle>\n";
            }
            out += "            </multicam>\n        </media>\n";
            continue;
        }
        out += "        <media id=\"" + id + "\" name=\"Compound " + std::to_string(m + 1) + "\">\n";
        out += "            <sequence format=\"r1\" duration=\"20s\" tcStart=\"0s\" tcFormat=\"NDF\">\n                <spine>\n";
        out += "                    <asset-clip ref=\"" + projectAsset() + "\" offset=\"0s\" name=\"Inner\" start=\"2s\" duration=\"10s\">\n";
        out += "                        <marker start=\"3s\" duration=\"1001/24000s\" value=\"Note\"/>\n";
        out += "                    </asset-clip>\n";
        // Media m+1 references m<m>, the media written in the previous round; the first, m1, has
        // no nested ref-clip.
        if (m > 0)
            out += "                    <ref-clip ref=\"m" + std::to_string(m) + "\" offset=\"10s\" name=\"Nested\" duration=\"10s\"/>\n";
        out += "                </spine>\n            </sequence>\n        </media>\n";
    }
    out += "    </resources>\n    <library location=\"file:///Volumes/Media/Feature.fcpbundle/\">\n";
    out += "        <event name=\"Day 01\" uid=\"" + hex(random, 32) + "\">\n";
    for (int e = 0; e < shape.eventAssets; ++e) {
        const int a = shape.projectAssets + e;
        const Rate &rate = rates[static_cast<size_t>(assetFormat[static_cast<size_t>(a)]) % rates.size()];
        out += "            <asset-clip ref=\"" + assetID(a) + "\" name=\"" + clipName(e) + "\" duration=\""
                + frames(rate, 240) + "\" format=\"r" + std::to_string(assetFormat[static_cast<size_t>(a)] + 1)
                + "\" tcFormat=\"NDF\" audioRole=\"dialogue\"/>\n";
    }
    out += "            <project name=\"Edit 1\" uid=\"" + hex(random, 32) + "\" modDate=\"2024-05-11 10:00:00 -0700\">\n";
    out += "                <sequence format=\"r1\" duration=\"3600s\" tcStart=\"0s\" tcFormat=\"NDF\" audioLayout=\"stereo\" audioRate=\"48k\">\n";
    out += "                    <spine>\n";
    long offset = 0;
    // Timeline offsets and lengths are counted in frames of the first rate, whatever format each
    // referenced asset has.
    const Rate &sequenceRate = rates[0];
    // Optional attributes Final Cut Pro writes on clips, for documents with more per element.
    static constexpr std::array<std::string_view, 8> optional = {
        " enabled=\"1\"", " videoRole=\"video.V-1\"", " srcEnable=\"all\"", " modDate=\"2024-05-11 10:00:00 -0700\"",
        " audioStart=\"0s\"", " audioDuration=\"10s\"", " tcStart=\"0s\"", " format=\"r1\"",
    };
    std::string extra;
    // Takes the first extraAttributes entries, capped at 8, where zero or negative adds none; the
    // string is built once and appended only to the clips of cases 0 and 1.
    for (int k = 0; k < std::min<int>(shape.extraAttributes, static_cast<int>(optional.size())); ++k)
        extra += optional[static_cast<size_t>(k)];
    for (int c = 0; c < shape.timelineClips; ++c) {
        // Every project asset is used once before clips pick them at random.
        const int a = c < shape.projectAssets ? c
                : shape.projectAssets > 0    ? static_cast<int>(random() % static_cast<unsigned>(shape.projectAssets))
                                             : 0;
        // With no project assets a is 0, which avoids a modulo by zero.
        const std::string ref = assetID(a);
        // Each clip lasts 48 to 247 frames and starts its source 24 to 123 frames in; a length of
        // 100 gives the duration "100100/24000s".
        const long length = 48 + random() % 200;
        const std::string at = frames(sequenceRate, offset);
        const std::string in = frames(sequenceRate, 24 + random() % 100);
        const std::string span = frames(sequenceRate, length);
        const std::string lane = "lane=\"1\" ";
        // Clip shapes cycle by index: 0 and 1 an asset-clip with a lane-1 connected clip on a
        // random project asset, 2 a gap holding the asset on lane 1, 3 a clip whose video and
        // audio children reference the asset.
        switch (c % 4) {
        case 0:
        case 1:
            out += "                        <asset-clip ref=\"" + ref + "\" offset=\"" + at + "\" name=\"" + clipName(a)
                    + "\" start=\"" + in + "\" duration=\"" + span + "\" tcFormat=\"NDF\" audioRole=\"dialogue\"" + extra + ">\n";
            out += "                            <asset-clip ref=\"" + assetID(static_cast<int>(random() % static_cast<unsigned>(std::max(1, shape.projectAssets))))
                    + "\" " + lane + "offset=\"" + at + "\" name=\"B-roll\" start=\"" + in + "\" duration=\"" + span + "\"" + extra + "/>\n";
            out += "                        </asset-clip>\n";
            break;
        case 2:
            out += "                        <gap name=\"Gap\" offset=\"" + at + "\" start=\"3600s\" duration=\"" + span + "\">\n";
            // The connected clip's offset matches the gap's start value of 3600s.
            out += "                            <asset-clip ref=\"" + ref + "\" " + lane + "offset=\"3600s\" name=\"" + clipName(a)
                    + "\" start=\"" + in + "\" duration=\"" + span + "\" audioRole=\"music\"/>\n";
            out += "                        </gap>\n";
            break;
        default:
            out += "                        <clip name=\"" + clipName(a) + "\" offset=\"" + at + "\" start=\"" + in + "\" duration=\""
                    + span + "\" tcFormat=\"NDF\">\n";
            out += "                            <video ref=\"" + ref + "\" offset=\"0s\" start=\"" + in + "\" duration=\"" + span + "\"/>\n";
            out += "                            <audio ref=\"" + ref + "\" lane=\"-1\" offset=\"0s\" start=\"" + in + "\" duration=\""
                    + span + "\" role=\"dialogue\"/>\n";
            out += "                        </clip>\n";
        }
        // Clips follow one another without gaps: the next offset is this one's plus its length.
        offset += length;
    }
    // Each compound or multicam media is then placed once at the end of the spine, 240 frames
    // apart, as an mc-clip for every fifth and a ref-clip otherwise.
    for (int m = 0; m < shape.compoundClips; ++m) {
        const std::string id = "m" + std::to_string(m + 1);
        const std::string at = frames(sequenceRate, offset);
        if (m % 5 == 4)
            out += "                        <mc-clip ref=\"" + id + "\" offset=\"" + at + "\" name=\"Multicam\" duration=\"10s\"/>\n";
        else
            out += "                        <ref-clip ref=\"" + id + "\" offset=\"" + at + "\" name=\"Compound\" duration=\"10s\"/>\n";
        offset += 240;
    }
    out += "                    </spine>\n                </sequence>\n            </project>\n        </event>\n    </library>\n</fcpxml>\n";
    return out;
}

} // namespace Quorvane
