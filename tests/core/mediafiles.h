#pragma once

#include "testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Quorvane::Test {

// Small media files made at test time with the ffmpeg program (scripts/bootstrap installs it):
// two seconds of a test picture and a tone at most, a few kilobytes each.
class MediaFiles
{
public:
    MediaFiles() = default;

    // Makes path with ffmpeg's arguments between the input and the output; false when it fails.
    bool make(const std::string &name, const std::string &arguments)
    {
        const std::filesystem::path path = m_folder.path() / name;
        std::filesystem::create_directories(path.parent_path());
        const std::string command = "ffmpeg -nostdin -v error -y " + arguments + " '" + path.string() + "' 2>/dev/null";
        return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
    }

    // The set the tests use, in the folder: QuickTime with `tmcd` timecode at 25 fps and at 29.97
    // drop-frame, MXF with timecode, a broadcast WAV with a time reference, MP4 without timecode,
    // a truncated QuickTime file, names with a space and an accent.
    bool makeStandardSet()
    {
        const std::string picture25 = "-f lavfi -i testsrc=size=320x240:rate=25 ";
        const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=48000 ";
        return make("Card A/A001C003.mov", picture25 + tone + "-t 2 -timecode 10:00:00:00 -c:v prores_ks -profile:v 0 -c:a pcm_s16le -ac 2")
                && make("Card A/Drop Frame 2997.mov", "-f lavfi -i testsrc=size=320x240:rate=30000/1001 -t 1 -timecode '01:00:00;00' -c:v prores_ks -profile:v 0")
                && make("Card B/B002C001.mxf", picture25 + "-t 1 -timecode 02:00:00:00 -c:v mpeg2video -f mxf")
                && make("Sound/Scène 1.wav", tone + "-t 1 -write_bext 1 -metadata time_reference=172800000 -c:a pcm_s24le")
                && make("Phone/IMG_0001.mp4", "-f lavfi -i testsrc=size=320x240:rate=24 -t 1 -c:v libx264 -pix_fmt yuv420p")
                && truncate("Card A/A001C003.mov", "Broken/Cut Short.mov", 3000);
    }

    // A copy of the first bytes of a file: a file the copy's reader finds cut short.
    bool truncate(const std::string &from, const std::string &to, size_t bytes)
    {
        const std::string whole = readBytes(m_folder.path() / from);
        writeFile(m_folder.path() / to, whole.substr(0, std::min(bytes, whole.size())));
        return true;
    }

    const std::filesystem::path &folder() const { return m_folder.path(); }
    std::filesystem::path operator/(const std::string &name) const { return m_folder.path() / name; }

private:
    static std::string readBytes(const std::filesystem::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    TemporaryFolder m_folder;
};

// The standard set, made once per test program.
inline MediaFiles &standardMedia()
{
    static MediaFiles files;
    static const bool made = files.makeStandardSet();
    EXPECT_TRUE(made) << "ffmpeg could not make the test media (scripts/bootstrap installs it)";
    return files;
}

} // namespace Quorvane::Test
