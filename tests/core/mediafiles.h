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

    // What cameras, phones and recorders write, each file a fraction of a second: the rates,
    // timecodes, containers, audio layouts and pictures the probe has to read as they are.
    bool makeShootSet()
    {
        const std::string tone = "-f lavfi -i sine=sample_rate=48000 ";
        const auto picture = [](const std::string &size, const std::string &rate) {
            return "-f lavfi -i testsrc=size=" + size + ":rate=" + rate + " ";
        };
        const std::string mono4 = "-f lavfi -i sine=sample_rate=48000 -f lavfi -i sine=sample_rate=48000 -f lavfi -i sine=sample_rate=48000 ";
        return make("Boom/Boom 1.mxf", tone + "-t 1 -timecode 09:59:50:00 -c:a pcm_s24le -f mxf_opatom")
                && make("Rates/Fifty.mov", picture("320x240", "50") + "-t 0.5 -timecode 10:00:00:12 -c:v prores_ks -profile:v 0")
                && timecodeTrackAtHalfRate("Rates/Fifty.mov", 1800012, 900012)
                && make("Rates/Twelve.mov", picture("320x240", "12.5") + "-t 1 -timecode 01:00:00:00 -c:v prores_ks -profile:v 0")
                && make("Rates/Clock 90k.mp4", picture("320x240", "24000/1001") + "-t 1 -c:v libx264 -pix_fmt yuv420p -video_track_timescale 90000")
                && make("Rates/Phone.mov", picture("320x240", "30") + "-t 2 -vf select='not(eq(n\\,10)+eq(n\\,40))' -fps_mode passthrough"
                                                                       " -video_track_timescale 600 -c:v libx264 -pix_fmt yuv420p")
                && make("Rates/On 2997.mov", picture("320x240", "30000/1001") + "-t 1 -timecode '01:00:00;00' -video_track_timescale 2997"
                                                                                  " -c:v libx264 -pix_fmt yuv420p")
                && make("Rates/Web.mkv", picture("320x240", "30000/1001") + "-frames:v 31 -c:v libx264 -pix_fmt yuv420p")
                && make("Sound/Four Mono.mov", picture("320x240", "25") + tone + mono4
                                                       + "-t 0.5 -map 0 -map 1 -map 2 -map 3 -map 4 -c:v prores_ks -profile:v 0 -c:a pcm_s16le")
                && make("HD/M2 1080.mxf", picture("1920x1080", "25") + "-t 0.2 -c:v mpeg2video -b:v 8M -timecode 01:00:00:00 -f mxf")
                && make("HD/DNx 1080.mxf", picture("1920x1080", "25") + "-t 0.12 -c:v dnxhd -b:v 36M -pix_fmt yuv422p -f mxf")
                && make("Old/MPEG-4.mov", picture("320x240", "25") + "-t 0.5 -c:v mpeg4")
                && make("HD/HLG 50i.mov", picture("320x240", "25") + "-t 0.2 -vf setfield=tff -flags +ildct+ilme -top 1 -c:v prores_ks -profile:v 0"
                                                                    " -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc")
                && make("AVCHD/00001.MTS", picture("320x240", "30000/1001") + tone + "-t 1 -c:v libx264 -pix_fmt yuv420p -c:a ac3 -f mpegts")
                && make("Old/Tape.mpg", picture("352x288", "25") + tone + "-t 1 -c:v mpeg2video -c:a mp2")
                && make("Old/Tape.dv", picture("720x576", "25") + tone + "-t 0.2 -target pal-dv")
                && make("Stills/Frame.png", picture("320x240", "25") + "-frames:v 1")
                && make("Whole/Faststart.mov", picture("320x240", "25") + "-t 2 -c:v mpeg4 -q:v 2 -movflags +faststart")
                && truncate("Whole/Faststart.mov", "Broken/Faststart Cut.mov", fileSize("Whole/Faststart.mov") / 10)
                && make("Whole/Card.mxf", picture("320x240", "25") + "-t 2 -c:v mpeg2video -q:v 2 -f mxf")
                && truncate("Whole/Card.mxf", "Broken/Card Cut.mxf", fileSize("Whole/Card.mxf") / 3);
    }

    // QuickTime keeps a timecode track's rate apart from the video's: cameras shooting 50p often
    // count timecode at 25. ffmpeg writes it at the video's rate; this halves the track's rate
    // and puts the frame number counted at it in place of the one counted at the video's.
    bool timecodeTrackAtHalfRate(const std::string &name, uint32_t frameNumber, uint32_t halfRateNumber)
    {
        std::string bytes = readBytes(m_folder.path() / name);
        const std::string entry = std::string("tmcd\0\0\0\0\0\0\0\x01", 12);
        const size_t at = bytes.find(entry);
        const size_t value = bytes.find(bigEndian(frameNumber));
        if (at == std::string::npos || value == std::string::npos || at + 29 > bytes.size())
            return false;
        const uint32_t frameDuration = (uint32_t(uint8_t(bytes[at + 24])) << 24) | (uint32_t(uint8_t(bytes[at + 25])) << 16)
                | (uint32_t(uint8_t(bytes[at + 26])) << 8) | uint8_t(bytes[at + 27]);
        bytes.replace(at + 24, 4, bigEndian(frameDuration * 2));
        bytes[at + 28] = static_cast<char>(uint8_t(bytes[at + 28]) / 2);
        bytes.replace(value, 4, bigEndian(halfRateNumber));
        writeFile(m_folder.path() / name, bytes);
        return true;
    }

    size_t fileSize(const std::string &name) const { return std::filesystem::file_size(m_folder.path() / name); }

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
    static std::string bigEndian(uint32_t value)
    {
        return { static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8), static_cast<char>(value) };
    }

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

// The shoot set, made once per test program.
inline MediaFiles &shootMedia()
{
    static MediaFiles files;
    static const bool made = files.makeShootSet();
    EXPECT_TRUE(made) << "ffmpeg could not make the test media (scripts/bootstrap installs it)";
    return files;
}

} // namespace Quorvane::Test
