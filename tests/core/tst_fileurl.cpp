#include "fileurl.h"

#include <gtest/gtest.h>

using namespace Quorvane;

TEST(MediaPathFromSource, DecodesFileUrlsAndFallsBack)
{
    const std::pair<const char *, std::optional<std::string>> cases[] = {
        { "file:///Volumes/Media/Clip%2001.mov", "/Volumes/Media/Clip 01.mov" },
        { "file:///Users/me/My%20Film/A001.mov", "/Users/me/My Film/A001.mov" },
        // Final Cut Pro leaves "&" and "'" raw; both are allowed in a URL path.
        { "file:///Volumes/A/Tom%20&%20Jerry's.mov", "/Volumes/A/Tom & Jerry's.mov" },
        { "file://localhost/Volumes/A/B.mov", "/Volumes/A/B.mov" },
        { "file:///Volumes/A/B.mov?query#fragment", "/Volumes/A/B.mov" },
        { "file:///Volumes/Caf%C3%A9/B.mov", "/Volumes/Caf\u00e9/B.mov" },
        { "Media/B.mov", "Media/B.mov" },
        // Not a URL (a raw space): "file://" is removed and the rest decoded.
        { "file:///Volumes/My Media/B%2001.mov", "/Volumes/My Media/B 01.mov" },
        { "/Volumes/Raw path/\u00e9.mov", "/Volumes/Raw path/\u00e9.mov" },
        // A malformed escape or bytes that are not UTF-8 give no path.
        { "file:///Volumes/A/100%.mov", std::nullopt },
        { "file:///Volumes/A/%zz.mov", std::nullopt },
        { "file:///Volumes/A/%FF.mov", std::nullopt },
    };
    for (const auto &[source, path] : cases)
        EXPECT_EQ(mediaPathFromSource(source), path) << source;
}

TEST(PercentEncode, KeepsOnlyTheGivenCharacters)
{
    EXPECT_EQ(percentEncode("Project: Cut & cc=x@y.z\n\u00e9", "-._~"),
              "Project%3A%20Cut%20%26%20cc%3Dx%40y.z%0A%C3%A9");
    EXPECT_EQ(percentEncode("a-b_c.d~e", "-._~"), "a-b_c.d~e");
}
