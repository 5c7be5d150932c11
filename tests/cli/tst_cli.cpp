// Runs the real quorvane-cli on fixtures and checks its output, exit codes and files.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "quorvaneversion.h"

namespace {

namespace fs = std::filesystem;

// The result of one invocation of the program: its exit code and everything it printed to stdout
// and stderr. Each test compares these against what the command must say and return.
struct CliRun
{
    // Stays -1 when the shell did not exit normally (for example, killed by a signal). No case
    // expects -1, so such a run can never pass as a success or as an expected failure code.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads the whole file in binary mode, so CRLF line ends in a CSV report and raw non-UTF-8 bytes
// compare exactly. A file that cannot be opened yields an empty string instead of throwing, so a
// missing output shows up as a failed comparison.
std::string slurp(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Makes one argument safe for /bin/sh by wrapping it in single quotes. Each embedded single quote
// becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'. Spaces, as in "Day 01",
// and non-ASCII bytes pass through untouched.
std::string quoted(const std::string &argument)
{
    std::string q = "'";
    for (char c : argument)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Each test gets its own fresh temporary folder holding a copy of the event export. Relinks write
// their output beside the input, so the shared fixture is never touched and no output carries over
// from one test to the next.
class CliTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder. That is why the
        // pattern is a mutable std::string passed by data() rather than a literal.
        std::string pattern = (fs::temp_directory_path() / "quorvane-cli-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        // The default output, "Edit 1-Relinked.fcpxml", is written beside the input. Copying the
        // fixture into the temporary folder keeps those writes inside it.
        fs::copy_file(fs::path(QUORVANE_FIXTURES) / "event-export.fcpxml", m_folder / "Edit.fcpxml");
    }
    // remove_all deletes the outputs, the FIFO and any symbolic links the tests created; links are
    // removed, not followed.
    void TearDown() override { fs::remove_all(m_folder); }

    // Builds a single shell command from the program and its arguments, every word quoted, with
    // stdout and stderr redirected to files in the test folder. It then reads both back. program
    // defaults to the built binary; the module test passes a copy placed under a fake install
    // prefix instead.
    CliRun run(const std::vector<std::string> &arguments, const std::string &program = QUORVANE_CLI)
    {
        std::string command = quoted(program);
        for (const std::string &a : arguments)
            command += " " + quoted(a);
        // The capture files are named stdout and stderr, without a leading dot, so the checks for
        // leftover temporary dotfiles never flag them. Each redirection truncates them, so one
        // run's text cannot leak into the next.
        command += " >" + quoted((m_folder / "stdout").string()) + " 2>" + quoted((m_folder / "stderr").string());
        CliRun result;
        // std::system returns a wait status, not an exit code, so it has to be decoded before
        // comparing.
        const int status = std::system(command.c_str());
        // WIFEXITED is false when the shell was killed by a signal; only a normal exit yields the
        // command's code.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = slurp(m_folder / "stdout");
        result.err = slurp(m_folder / "stderr");
        return result;
    }

    // The working copy of the event export, which every relink test starts from.
    fs::path input() const { return m_folder / "Edit.fcpxml"; }
    fs::path m_folder;
};

} // namespace

// Inspect prints the same findings in two forms. The text form gives the project line with its
// asset count and the asset names. The JSON form gives the version, the project, whether the file
// is an event export, the four asset ids the timeline uses and the assets found only in the event.
TEST_F(CliTest, InspectPrintsTheTablesAndJson)
{
    const CliRun text = run({ "inspect", input().string() });
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Project Timeline: 4 assets"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("A001C003.mov"), std::string::npos);

    const CliRun json = run({ "inspect", "--json", input().string() });
    ASSERT_EQ(json.exitCode, 0);
    const auto report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["version"], "1.11");
    EXPECT_EQ(report["projectName"], "Edit 1");
    EXPECT_EQ(report["isEventXML"], true);
    EXPECT_EQ(report["usedAssetIDs"], nlohmann::json({ "r10", "r11", "r12", "r13" }));
    EXPECT_EQ(report["projectAssets"].size(), 4u);
    // Durations are reported as text with their unit, not as a bare number.
    EXPECT_EQ(report["eventOnlyAssets"][0]["durationFrames"], "600 frames");
    EXPECT_EQ(report["eventOnlyAssets"][0]["srcPath"], "/Volumes/Camera/Day 01/a001c003.mxf");
}

// Checks the exit code classes: 1 when a file cannot be loaded, 2 for usage errors, and 0 for
// --help and --version. On a load failure stdout must stay empty and the message goes to stderr
// only.
TEST_F(CliTest, LoadFailuresAndUsageErrors)
{
    // Well-formed XML whose root is plist, so the run reaches the root-element check rather than
    // failing as a parse error.
    std::ofstream(m_folder / "plist.fcpxml") << "<?xml version=\"1.0\"?><plist version=\"1.0\"/>";
    const CliRun refused = run({ "inspect", (m_folder / "plist.fcpxml").string() });
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "Not a valid FCPXML file (root element: 'plist').\n");
    EXPECT_TRUE(refused.out.empty());

    EXPECT_EQ(run({ "inspect", (m_folder / "missing.fcpxml").string() }).exitCode, 1);
    EXPECT_EQ(run({}).exitCode, 2);
    EXPECT_EQ(run({ "inspect" }).exitCode, 2);
    EXPECT_EQ(run({ "frobnicate", input().string() }).exitCode, 2);
    EXPECT_EQ(run({ "--help" }).exitCode, 0);
    const CliRun version = run({ "--version" });
    EXPECT_EQ(version.exitCode, 0);
    // The expected text is built by joining string literals at compile time with the version
    // macro, so it tracks the build.
    EXPECT_EQ(version.out, "quorvane-cli " QUORVANE_VERSION "\n");

    // A pair naming an id the document lacks is a usage error (2), and the message quotes that id
    // in curly quotes. A pair without '=' and a relink with no pair are usage errors too.
    const CliRun unknown = run({ "relink", input().string(), "--pair", "r10=r99" });
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("\u201Cr99\u201D"), std::string::npos) << unknown.err;
    EXPECT_EQ(run({ "relink", input().string(), "--pair", "r10" }).exitCode, 2);
    EXPECT_EQ(run({ "relink", input().string() }).exitCode, 2);
}

// Match splits its findings into sure pairs, which could be applied directly, and targets that
// need a choice between candidates. Each finding carries its rule, a readable reason and
// structured evidence.
TEST_F(CliTest, MatchListsTheSurePairsAndTheChoices)
{
    const CliRun json = run({ "match", "--json", input().string() });
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto match = nlohmann::json::parse(json.out);
    const auto &pairs = match["pairs"];
    // The order of the pairs is asserted (r10 before r12), so a change in ordering fails this
    // test.
    ASSERT_EQ(pairs.size(), 2u) << json.out;
    EXPECT_EQ(pairs[0]["source"], "r10");
    EXPECT_EQ(pairs[0]["replacement"], "r20");
    EXPECT_EQ(pairs[0]["rule"], "sameNameOtherExtension");
    // Both start at 0s, which is what Final Cut Pro writes for media without timecode.
    EXPECT_EQ(pairs[0]["reason"], "Same name, other file type (.MXF); timecode unknown; longer.");
    EXPECT_EQ(pairs[0]["evidence"]["timecode"], "unknown");
    EXPECT_EQ(pairs[0]["evidence"]["length"], "longer");
    EXPECT_EQ(pairs[0]["evidence"]["format"]["frameRate"], true);
    // With the timecode unknown there is nothing to align by, so the pair keeps its start values.
    EXPECT_EQ(pairs[0]["alignment"]["kind"], "keep");
    EXPECT_EQ(pairs[1]["source"], "r12");
    EXPECT_EQ(pairs[1]["replacement"], "r23");
    EXPECT_EQ(pairs[1]["rule"], "sameName");

    // A001C004: the 23.976 take cannot stand in; the other one is shorter and only overlaps.
    const auto &choices = match["choices"];
    // Only r11 needs a choice. Exactly one candidate, r22, survives, because the other take has a
    // different frame rate.
    ASSERT_EQ(choices.size(), 1u) << json.out;
    EXPECT_EQ(choices[0]["target"], "r11");
    ASSERT_EQ(choices[0]["candidates"].size(), 1u);
    EXPECT_EQ(choices[0]["candidates"][0]["id"], "r22");
    EXPECT_EQ(choices[0]["candidates"][0]["evidence"]["timecode"], "overlaps");
    EXPECT_EQ(choices[0]["candidates"][0]["reason"], "Same name; timecode overlaps in part; shorter; audio differs.");

    const CliRun text = run({ "match", input().string() });
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // In the text form each pair is one line, "name (id) -> name (id)", followed by an indented
    // reason line. The exact bytes, newlines included, are checked.
    EXPECT_NE(text.out.find("A001C003.mov (r10) -> a001c003.mxf (r20)\n    reason: Same name, other file type (.MXF); timecode unknown; longer.\n"),
              std::string::npos) << text.out;
    EXPECT_NE(text.out.find("1 target needs a choice"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("    A001C004.mov (r22): Same name; timecode overlaps in part; shorter; audio differs.\n"), std::string::npos) << text.out;
}

TEST_F(CliTest, TimecodeModesDecideWhichPairsShift)
{
    // r11 (from 3600s) to r22 (from 3603.6s, shorter): its clip lies within r22 only when moved, so
    // auto shifts it, as shift does; keep keeps it.
    struct Case
    {
        const char *mode;
        const char *start;
        bool guess;
    };
    // No mode expects an alignment warning here. The alignment is expected to shift exactly when
    // the expected start differs from 3601s, that is for auto and shift.
    for (const Case &c : { Case { "auto", "18023/5s", false }, Case { "shift", "18023/5s", false }, Case { "keep", "3601s", false } }) {
        // --dry-run means nothing is written, so every mode can run against the same unchanged
        // input; --json gives a report that can be parsed.
        const CliRun done = run({ "relink", input().string(), "--pair", "r11=r22", "--timecode", c.mode, "--dry-run", "--json" });
        ASSERT_EQ(done.exitCode, 0) << done.err;
        const auto report = nlohmann::json::parse(done.out);
        bool guess = false;
        // The flag turns true if any warning of the first pair has kind "alignment".
        for (const auto &warning : report["pairs"][0]["warnings"])
            guess = guess || warning["kind"] == "alignment";
        EXPECT_EQ(guess, c.guess) << c.mode;
        EXPECT_EQ(report["pairs"][0]["alignment"]["shifts"], std::string(c.start) != "3601s") << c.mode;
    }
    // An unknown --timecode value is a usage error.
    EXPECT_EQ(run({ "relink", input().string(), "--pair", "r11=r22", "--timecode", "sometimes" }).exitCode, 2);
}

// The relinked file must equal the input byte for byte, except for the ref and start attributes of
// the two elements that used r11. Nothing else may be reformatted.
TEST_F(CliTest, RelinkWritesOnlyTheRewrittenValues)
{
    const CliRun done = run({ "relink", input().string(), "--pair", "r11=r22" });
    ASSERT_EQ(done.exitCode, 0) << done.err;
    // The two instances are the video and the audio element of clip A001C004.
    EXPECT_NE(done.out.find("Successfully updated 2 instances."), std::string::npos) << done.out;
    // The default output is named after the project, "Edit 1", and written beside the input.
    const fs::path output = m_folder / "Edit 1-Relinked.fcpxml";
    ASSERT_TRUE(fs::exists(output));

    std::string expected = slurp(input());
    // Builds the expected file from the input. In each element, r11 becomes r22, and the last
    // 3601s becomes 18023/5s. rfind picks start rather than offset because offset comes first in
    // the element.
    for (const char *element : { "<video ref=\"r11\" offset=\"3601s\" start=\"3601s\"", "<audio ref=\"r11\" lane=\"-1\" offset=\"3601s\" start=\"3601s\"" }) {
        std::string after = element;
        after.replace(after.find("r11"), 3, "r22");
        after.replace(after.rfind("3601s"), 5, "18023/5s");
        // Each element prefix occurs once in the fixture, so replacing its first occurrence is
        // enough.
        expected.replace(expected.find(element), std::string(element).size(), after);
    }
    EXPECT_EQ(slurp(output), expected);

    // Never replaces an existing file without --force; nothing changes.
    const CliRun again = run({ "relink", input().string(), "--pair", "r10=r20" });
    // Exit 4 means the output already exists. The earlier output must still be byte-identical,
    // which shows the refused run left it untouched.
    EXPECT_EQ(again.exitCode, 4);
    EXPECT_EQ(slurp(output), expected);
    // --force allows replacing the file. The check on the r20 clip's offset confirms the new
    // relink, and not the earlier one, is now in the file.
    const CliRun forced = run({ "relink", input().string(), "--pair", "r10=r20", "--force", "--no-timecode-fix" });
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_NE(slurp(output).find("<asset-clip ref=\"r20\" offset=\"0s\""), std::string::npos);

    // Naming the input itself with -o is refused the same way as any other existing file.
    const CliRun overInput = run({ "relink", input().string(), "--pair", "r10=r20", "-o", input().string() });
    EXPECT_EQ(overInput.exitCode, 4) << "the input is never replaced without --force";
}

// A hard block in any pair refuses the whole run with exit 3. The report still lists both pairs,
// the first pair's first warning is marked hard, and output is null because nothing was written.
TEST_F(CliTest, RelinkRefusesHardBlocksAndDryRunWritesNothing)
{
    // r13 is 29.97, r21 23.976: a hard block.
    const CliRun refused = run({ "relink", input().string(), "--pair", "r13=r21", "--pair", "r10=r20", "--json" });
    EXPECT_EQ(refused.exitCode, 3);
    const auto report = nlohmann::json::parse(refused.out);
    EXPECT_EQ(report["pairs"].size(), 2u);
    EXPECT_EQ(report["pairs"][0]["warnings"][0]["isHard"], true);
    EXPECT_TRUE(report["output"].is_null());

    // A pair given twice is queued once. --auto-match adds only sure pairs whose targets are not
    // already queued. That gives 2 pairs and 3 changed instances, and r11, which needs a choice,
    // is named under choices.
    const CliRun dry = run({ "relink", input().string(), "--auto-match", "--pair", "r10=r20", "--pair", "r10=r20", "--dry-run", "--json" });
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    const auto planned = nlohmann::json::parse(dry.out);
    EXPECT_EQ(planned["pairs"].size(), 2u) << "repeats skipped, auto-match only sure pairs of targets not queued";
    EXPECT_EQ(planned["count"], 3);
    ASSERT_EQ(planned["choices"].size(), 1u) << "the target left for a choice is named";
    EXPECT_EQ(planned["choices"][0]["target"], "r11");
    EXPECT_EQ(fs::path(planned["output"].get<std::string>()).filename(), "Edit 1-Relinked.fcpxml");

    // The planned output name is reported, but the dry run must not create that file.
    for (const auto &entry : fs::directory_iterator(m_folder))
        EXPECT_NE(entry.path().filename(), "Edit 1-Relinked.fcpxml");
}

// A bundle is a folder ending in .fcpxmld that holds Info.fcpxml; the path is given with a
// trailing slash. The relinked file lands in the folder that contains the bundle, not inside the
// bundle.
TEST_F(CliTest, RelinkReadsBundlesAndWritesBesideThem)
{
    fs::create_directories(m_folder / "Cut.fcpxmld");
    fs::copy_file(input(), m_folder / "Cut.fcpxmld" / "Info.fcpxml");
    const CliRun done = run({ "relink", (m_folder / "Cut.fcpxmld").string() + "/", "--pair", "r10=r20" });
    ASSERT_EQ(done.exitCode, 0) << done.err;
    EXPECT_TRUE(fs::exists(m_folder / "Edit 1-Relinked.fcpxml"));
}

// The report's file extension selects its format, compared without case, since .CSV is accepted.
// With --dry-run only the report is written.
TEST_F(CliTest, RelinkWritesTheChangeReportAsJsonOrCsv)
{
    const CliRun json = run({ "relink", input().string(), "--pair", "r11=r22", "--dry-run", "--report", (m_folder / "changes.json").string() });
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto report = nlohmann::json::parse(slurp(m_folder / "changes.json"));
    ASSERT_EQ(report["changes"].size(), 2u);
    EXPECT_EQ(report["changes"][0]["element"], "video");
    EXPECT_EQ(report["changes"][0]["clipName"], "A001C004");
    // Same shift as in the timecode test. The clip sits at 4s on the timeline, shown as timecode
    // 00:00:04:00.
    EXPECT_EQ(report["changes"][0]["startBefore"], "3601s");
    EXPECT_EQ(report["changes"][0]["startAfter"], "18023/5s");
    EXPECT_EQ(report["changes"][0]["timelinePosition"], "4s");
    EXPECT_EQ(report["changes"][0]["timelineTimecode"], "00:00:04:00");
    EXPECT_EQ(report["changes"][0]["sourcePath"], "/Volumes/Proxies/Day 01/A001C004.mov");
    EXPECT_EQ(report["report"]["project"], "Edit 1");
    EXPECT_EQ(report["report"]["timecode"], "auto");
    // container is null for a clip placed directly on the timeline, not inside a compound or
    // multicam clip.
    EXPECT_TRUE(report["changes"][0]["container"].is_null());
    EXPECT_FALSE(fs::exists(m_folder / "Edit 1-Relinked.fcpxml")) << "a dry run writes the report only";

    // With --no-timecode-fix the start columns stay empty, moved is 0 and aligned reads
    // "timecode". Rows end in CRLF, and the header names 17 columns, which every row matches.
    const CliRun csv = run({ "relink", input().string(), "--pair", "r11=r22", "--no-timecode-fix", "--report", (m_folder / "changes.CSV").string() });
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(slurp(m_folder / "changes.CSV"),
              "element,clipName,source,replacement,startBefore,startAfter,moved,timelinePosition,container,"
              "sourceName,replacementName,sourcePath,replacementPath,timelineTimecode,aligned,startBeforeTimecode,startAfterTimecode\r\n"
              "video,A001C004,r11,r22,,,0,4s,,A001C004.mov,A001C004.mov,/Volumes/Proxies/Day 01/A001C004.mov,"
              "/Volumes/Camera/Day 01/A001C004.mov,00:00:04:00,timecode,,\r\n"
              "audio,A001C004,r11,r22,,,0,4s,,A001C004.mov,A001C004.mov,/Volumes/Proxies/Day 01/A001C004.mov,"
              "/Volumes/Camera/Day 01/A001C004.mov,00:00:04:00,timecode,,\r\n");

    // Any other extension is a usage error, and the message names the two accepted extensions.
    const CliRun unknownKind = run({ "relink", input().string(), "--pair", "r11=r22", "--report", (m_folder / "changes.txt").string() });
    EXPECT_EQ(unknownKind.exitCode, 2);
    EXPECT_NE(unknownKind.err.find(".json or .csv"), std::string::npos) << unknownKind.err;
}

// A missing output folder and an existing output both exit 4. Only the second suggests --force,
// since --force cannot create a folder.
TEST_F(CliTest, TheForceHintOnlyWhenTheOutputExists)
{
    const CliRun noFolder = run({ "relink", input().string(), "--pair", "r10=r20", "-o", (m_folder / "missing" / "x.fcpxml").string() });
    EXPECT_EQ(noFolder.exitCode, 4);
    EXPECT_EQ(noFolder.err.find("--force"), std::string::npos) << noFolder.err;

    const CliRun exists = run({ "relink", input().string(), "--pair", "r10=r20", "-o", input().string() });
    EXPECT_EQ(exists.exitCode, 4);
    EXPECT_NE(exists.err.find("(--force replaces an existing file)"), std::string::npos) << exists.err;
}

// Exit 4 means nothing was written: neither the relinked file nor the report. Exit 5: the
// relinked file was written and only its report could not be.
TEST_F(CliTest, AFailedWriteLeavesNothingHalfDone)
{
    const fs::path output = m_folder / "out.fcpxml";
    // The report's folder is missing, so the report fails. The relinked file must not exist
    // either, because the report is prepared before the main file is written.
    const CliRun noReportFolder = run({ "relink", input().string(), "--pair", "r10=r20", "-o", output.string(), "--report",
                                        (m_folder / "missing" / "changes.json").string() });
    EXPECT_EQ(noReportFolder.exitCode, 4) << noReportFolder.err;
    EXPECT_FALSE(fs::exists(output)) << "the report is prepared before the relinked file is written";
    EXPECT_NE(noReportFolder.err.find("nothing was written"), std::string::npos) << noReportFolder.err;

    // Here the output exists, so the relink is refused with 4, and the report, whose folder does
    // exist, must not be written on its own.
    const CliRun outputExists = run({ "relink", input().string(), "--pair", "r10=r20", "-o", input().string(), "--report",
                                      (m_folder / "changes.json").string() });
    EXPECT_EQ(outputExists.exitCode, 4) << outputExists.err;
    EXPECT_FALSE(fs::exists(m_folder / "changes.json")) << "no report of a relink that was not written";

    // A report path that is a folder is a usage error (2). Neither file is written, and the folder
    // stays a folder.
    fs::create_directory(m_folder / "a folder.json");
    const CliRun reportIsAFolder = run({ "relink", input().string(), "--pair", "r10=r20", "-o", output.string(), "--report",
                                         (m_folder / "a folder.json").string() });
    EXPECT_EQ(reportIsAFolder.exitCode, 2) << reportIsAFolder.err;
    EXPECT_FALSE(fs::exists(output)) << "a report that would replace a folder is refused before anything is written";
    EXPECT_TRUE(fs::is_directory(m_folder / "a folder.json"));
    // Temporary files would have names starting with '.'. None may remain in the folder after a
    // refused run.
    for (const auto &entry : fs::directory_iterator(m_folder))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "no temporary file is left: " << entry.path();
}

// In a document with compound and multicam clips, usedIn lists every place an asset appears: the
// timeline, a compound clip or a multicam angle. The first project is the default, and --project
// selects another.
TEST_F(CliTest, CompoundAndMulticamUsesAndProjects)
{
    const fs::path file = fs::path(QUORVANE_FIXTURES) / "compound-multicam.fcpxml";
    const CliRun inspect = run({ "inspect", "--json", file.string() });
    ASSERT_EQ(inspect.exitCode, 0) << inspect.err;
    const auto json = nlohmann::json::parse(inspect.out);
    EXPECT_EQ(json["projects"], nlohmann::json({ "Main Edit", "Second Edit" }));
    EXPECT_EQ(json["project"], "Main Edit");
    std::map<std::string, nlohmann::json> usedIn;
    for (const auto &asset : json["projectAssets"])
        usedIn[asset["id"]] = asset["usedIn"];
    EXPECT_EQ(usedIn.size(), 4u) << "a6 sits only in a compound clip the timeline does not use";
    EXPECT_EQ(usedIn["a1"], nlohmann::json::parse(R"([{"kind": "multicam", "name": "Interview Multicam", "angle": "Cam A"}])"));
    EXPECT_EQ(usedIn["a3"], nlohmann::json::parse(R"([{"kind": "timeline", "name": null, "angle": null},
                                                      {"kind": "compound", "name": "B-roll Compound", "angle": null}])"));
    EXPECT_EQ(usedIn["a4"], nlohmann::json::parse(R"([{"kind": "compound", "name": "Nested Compound", "angle": null}])"));

    // Second Edit uses one asset. An unknown project name is a usage error whose message lists the
    // known names, one per indented line.
    const CliRun second = run({ "inspect", "--json", "--project", "Second Edit", file.string() });
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(nlohmann::json::parse(second.out)["projectAssets"].size(), 1u);
    const CliRun unknown = run({ "match", "--project", "Third", file.string() });
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("Main Edit\n  Second Edit"), std::string::npos) << unknown.err;

    // Used on the timeline and inside the compound clip: every use moves, with its marker.
    const fs::path output = m_folder / "out.fcpxml";
    // a3 is used twice, so count is 2. The timeline use and the use inside the compound clip are
    // both rewritten to e3, with the clip's marker moved along.
    const CliRun relinked = run({ "relink", file.string(), "--pair", "a3=e3", "-o", output.string(), "--json" });
    ASSERT_EQ(relinked.exitCode, 0) << relinked.err;
    EXPECT_EQ(nlohmann::json::parse(relinked.out)["count"], 2);
    const std::string bytes = slurp(output);
    EXPECT_NE(bytes.find("<asset-clip ref=\"e3\" offset=\"0s\" name=\"Broll\" start=\"36010s\" duration=\"10s\">"), std::string::npos);
    EXPECT_NE(bytes.find("<marker start=\"36012s\""), std::string::npos);
    EXPECT_NE(bytes.find("<asset-clip ref=\"e3\" offset=\"3620s\" name=\"Broll\" start=\"36030s\" duration=\"10s\"/>"), std::string::npos);

    // The outputs stay valid against their version's DTD (where the corpus's DTDs are at hand).
    const fs::path dtd = fs::path(QUORVANE_FIXTURES) / "../../../shared/fcpxml-corpus/dtd/FCPXMLv1_11.dtd";
    if (!fs::exists(dtd) || std::system("command -v xmllint >/dev/null") != 0)
        GTEST_SKIP() << "no DTD beside the checkout";
    // Relinks the multicam use, with --force to replace the previous out.fcpxml, so the validated
    // file shows the multicam case.
    ASSERT_EQ(run({ "relink", file.string(), "--pair", "a1=e1", "-o", output.string(), "--force" }).exitCode, 0);
    const std::string validate = "xmllint --noout --dtdvalid " + quoted(dtd.string()) + " " + quoted(output.string());
    EXPECT_EQ(std::system(validate.c_str()), 0);
    EXPECT_NE(slurp(output).find("<asset-clip ref=\"e1\" offset=\"0s\" name=\"Interview A\" start=\"36000s\" duration=\"600s\" format=\"r1\"/>"),
              std::string::npos) << "a missing start is written before duration";
}

// Media files on disk: found by --media, named by path in --pair, written as new assets; folders
// that moved remapped where their files are there. The media are made with ffmpeg.
TEST_F(CliTest, MediaFilesAndMovedFolders)
{
    // offline-shoot.fcpxml points at media that is not on disk; the test creates real files for it
    // to find.
    fs::copy_file(fs::path(QUORVANE_FIXTURES) / "offline-shoot.fcpxml", m_folder / "Shoot.fcpxml");
    const fs::path media = m_folder / "Media";
    fs::create_directories(media / "Card A");
    fs::create_directories(media / "Sound");
    fs::create_directories(media / "Empty");
    // -nostdin keeps ffmpeg from reading the test's stdin; -y lets it overwrite.
    const std::string ffmpeg = "ffmpeg -nostdin -v error -y ";
    // One second of 25 fps video with timecode 10:00:00:00, which is 36000s. This is why the new
    // asset written later reads start="36000s" duration="1s".
    ASSERT_EQ(std::system((ffmpeg + "-f lavfi -i testsrc=size=320x240:rate=25 -t 1 -timecode 10:00:00:00 -c:v prores_ks -profile:v 0 "
                           + quoted((media / "Card A/A001C003.mov").string())).c_str()), 0);
    // The non-ASCII file name checks that src is written as percent-encoded UTF-8 (è as %C3%A8,
    // space as %20).
    ASSERT_EQ(std::system((ffmpeg + "-f lavfi -i sine=sample_rate=48000 -t 1 -write_bext 1 -metadata time_reference=172800000 "
                           + quoted((media / "Sound/Sc\u00e8ne 1.wav").string())).c_str()), 0);
    const std::string shoot = (m_folder / "Shoot.fcpxml").string();
    // The CLI reports files by absolute, normalised path, so the expected value is built the same
    // way.
    const std::string camera = fs::absolute(media / "Card A/A001C003.mov").lexically_normal().string();

    // With --media, a pair names a file by its path and has no replacement id, because the file is
    // not yet an asset of the document.
    const CliRun match = run({ "match", shoot, "--media", media.string(), "--json" });
    ASSERT_EQ(match.exitCode, 0) << match.err;
    const auto pairs = nlohmann::json::parse(match.out)["pairs"];
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0]["path"], camera) << "a file is named by its path";
    EXPECT_FALSE(pairs[0].contains("replacement"));
    EXPECT_EQ(pairs[0]["reason"], "Same name; same timecode; shorter; other frame size; audio differs.");

    const fs::path output = m_folder / "Relinked.fcpxml";
    // Auto-matched files become new assets. The camera file gets id r5 with its own format, and
    // the report lists each new asset in a row whose element is "asset" and whose source is empty.
    const CliRun relinked = run({ "relink", shoot, "--media", media.string(), "--auto-match", "-o", output.string(), "--report",
                                  (m_folder / "changes.csv").string() });
    ASSERT_EQ(relinked.exitCode, 0) << relinked.err;
    const std::string bytes = slurp(output);
    EXPECT_NE(bytes.find("<asset id=\"r5\" name=\"A001C003\" start=\"36000s\" duration=\"1s\" hasVideo=\"1\" format=\"r4\" videoSources=\"1\">"),
              std::string::npos) << bytes;
    EXPECT_NE(bytes.find("src=\"file://" + fs::absolute(media).lexically_normal().string() + "/Sound/Sc%C3%A8ne%201.wav\"/>"),
              std::string::npos);
    EXPECT_NE(slurp(m_folder / "changes.csv").find("\nasset,A001C003,,r5,"), std::string::npos) << "the report lists the new assets";

    // By path, without --media; what cannot be a replacement is named.
    const std::map<std::string, std::string> refused = {
        { "r2=" + (media / "Card A/missing.mov").string(), "no file at that path" },
        { "r2=" + shoot, "cannot be read as media" },
    };
    for (const auto &[pair, words] : refused) {
        const CliRun failed = run({ "relink", shoot, "--pair", pair, "-o", output.string(), "--force" });
        EXPECT_EQ(failed.exitCode, 2) << pair;
        EXPECT_NE(failed.err.find(words), std::string::npos) << failed.err;
    }
    // A path in --pair works without --media.
    EXPECT_EQ(run({ "relink", shoot, "--pair", "r2=" + camera, "-o", output.string(), "--force" }).exitCode, 0);
    // A --media folder that does not exist is a usage error.
    EXPECT_EQ(run({ "match", shoot, "--media", (m_folder / "Nowhere").string() }).exitCode, 2);

    // A file name that is not UTF-8: written readable, its bytes kept in src; the JSON answers.
    const fs::path latin = media / "Card A/Sc\xe8ne.mov";
    fs::copy_file(camera, latin);
    const CliRun oldName = run({ "relink", shoot, "--pair", "r2=" + latin.string(), "-o", output.string(), "--force", "--json" });
    ASSERT_EQ(oldName.exitCode, 0) << oldName.err;
    EXPECT_FALSE(nlohmann::json::parse(oldName.out, nullptr, false).is_discarded()) << oldName.out;
    EXPECT_NE(slurp(output).find("name=\"Sc\u00e8ne\""), std::string::npos);
    EXPECT_NE(slurp(output).find("/Card%20A/Sc%E8ne.mov\""), std::string::npos);
    EXPECT_EQ(std::system(("xmllint --noout " + quoted(output.string()) + " 2>/dev/null").c_str()), 0) << "the output is well-formed";
    // Removed so the later --media and --remap steps see only the files they expect.
    fs::remove(latin);
    // An empty media folder is not an error: exit 0 with a note on stderr.
    const CliRun empty = run({ "match", shoot, "--media", (media / "Empty").string() });
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_NE(empty.err.find("holds no media file"), std::string::npos);

    // The export's media moved from /Volumes/Gone: only what is there is remapped, unless allowed.
    fs::remove(media / "Sound/Sc\u00e8ne 1.wav");
    fs::rename(media / "Card A/A001C003.mov", media / "A001C003.mov");
    const CliRun remapped = run({ "relink", shoot, "--remap", "/Volumes/Gone=" + media.string(), "-o", output.string(), "--force" });
    ASSERT_EQ(remapped.exitCode, 0) << remapped.err;
    EXPECT_NE(remapped.out.find("Remapped 1 of 2 media sources."), std::string::npos) << remapped.out;
    EXPECT_NE(remapped.err.find("not remapped, no file at"), std::string::npos);
    // The source without a file at its new location keeps its old src.
    EXPECT_NE(slurp(output).find("src=\"file:///Volumes/Gone/Sc%C3%A8ne%201.wav\""), std::string::npos);
    // --allow-missing remaps both sources even though one has no file there.
    const CliRun allowed = run({ "relink", shoot, "--remap", "/Volumes/Gone=" + media.string(), "--allow-missing", "-o",
                                 output.string(), "--force", "--json" });
    ASSERT_EQ(allowed.exitCode, 0) << allowed.err;
    EXPECT_EQ(nlohmann::json::parse(allowed.out)["remapped"].size(), 2u);
    // A --remap value without '=' is a usage error.
    EXPECT_EQ(run({ "relink", shoot, "--remap", "nothing" }).exitCode, 2);
}

// Media is read by a module the program loads the first time it reads a file, from beside itself:
// installed, in lib/quorvane. Without it every file is named unreadable with the reason, and a
// document is still inspected.
TEST_F(CliTest, MediaIsReadByTheModuleBesideTheProgram)
{
    fs::copy_file(fs::path(QUORVANE_FIXTURES) / "offline-shoot.fcpxml", m_folder / "Shoot.fcpxml");
    const fs::path media = m_folder / "Media";
    fs::create_directories(media);
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 1 -timecode 10:00:00:00 "
                           + quoted((media / "A001C003.mov").string())).c_str()), 0);
    // A fake install prefix. The copied binary looks for its module relative to its own location,
    // where there is none yet.
    const fs::path installed = m_folder / "prefix";
    fs::create_directories(installed / "bin");
    fs::copy_file(QUORVANE_CLI, installed / "bin/quorvane-cli");
    auto runInstalled = [&](const std::vector<std::string> &arguments) { return run(arguments, (installed / "bin/quorvane-cli").string()); };
    const std::vector<std::string> match = { "match", (m_folder / "Shoot.fcpxml").string(), "--media", media.string(), "--json" };

    // Inspecting needs no media reading, so it succeeds without the module.
    EXPECT_EQ(runInstalled({ "inspect", (m_folder / "Shoot.fcpxml").string() }).exitCode, 0);
    // Without the module the run still exits normally. Each file is reported unreadable, the
    // reason names the module, and the JSON parses with zero pairs.
    const CliRun without = runInstalled(match);
    EXPECT_NE(without.err.find("A001C003.mov"), std::string::npos) << without.err;
    EXPECT_NE(without.err.find("quorvane-codecs"), std::string::npos) << "the reason names the module: " << without.err;
    EXPECT_EQ(nlohmann::json::parse(without.out)["pairs"].size(), 0u) << without.out;

#ifdef __APPLE__
    // The module folder depends on the platform: Frameworks on macOS, and the library folder's
    // quorvane subfolder elsewhere.
    const fs::path moduleFolder = installed / "Frameworks";
#else
    const fs::path moduleFolder = installed / QUORVANE_LIBDIR / "quorvane";
#endif
    fs::create_directories(moduleFolder);
    // Once the module sits in that folder, the same command reads the file and finds one pair.
    fs::copy_file(QUORVANE_CODECS, moduleFolder / fs::path(QUORVANE_CODECS).filename());
    const CliRun with = runInstalled(match);
    ASSERT_EQ(with.exitCode, 0) << with.err;
    EXPECT_EQ(nlohmann::json::parse(with.out)["pairs"].size(), 1u) << with.out << with.err;
}

// No failure is reported as success: each invocation's exit code, what it says, and what it leaves
// on disk. With --json every exit prints one JSON object.
TEST_F(CliTest, NoFailureIsReportedAsSuccess)
{
    const std::string in = input().string();
    const std::string out = (m_folder / "out.fcpxml").string();
    fs::create_directory(m_folder / "a folder");
    // A FIFO, to check that -o refuses one even with --force and leaves it in place.
    ASSERT_EQ(::mkfifo((m_folder / "pipe").c_str(), 0600), 0);
    struct Case
    {
        const char *name;
        std::vector<std::string> arguments;
        int exitCode;
        // An empty string always matches, since find("") returns 0, so cases with "" check only
        // the exit code and the file.
        std::string said; // a part of stderr
        // Removing out before each run makes this flag reflect only the run just made.
        bool writes;      // whether out.fcpxml is there afterwards
    };
    const Case cases[] = {
        { "a remap that matches nothing", { "relink", in, "--remap", "/Volumes/Camera/Day01=/mnt/grade", "-o", out }, 2,
          "no media file of the document lies under \u201C/Volumes/Camera/Day01\u201D; did you mean \u201C/Volumes/Camera/Day 01\u201D?", false },
        { "a remap to a URL", { "relink", in, "--remap", "/Volumes/Camera=file:///mnt/grade", "-o", out }, 2,
          "--remap takes folder paths, not URLs: \u201Cfile:///mnt/grade\u201D (as a path: \u201C/mnt/grade\u201D)", false },
        { "a remap to a relative folder", { "relink", in, "--remap", "/Volumes/Camera=grade/Day 01", "-o", out }, 2,
          "--remap takes absolute folder paths; \u201Cgrade/Day 01\u201D is relative", false },
        { "the same old folder twice", { "relink", in, "--remap", "/Volumes/Camera=/mnt/a", "--remap", "/Volumes/Camera/=/mnt/b", "-o", out }, 2,
          "--remap gives \u201C/Volumes/Camera/\u201D more than once", false },
        { "a remap onto itself", { "relink", in, "--remap", "/Volumes/Camera=/Volumes/Camera/.", "--allow-missing", "-o", out }, 2,
          "--remap moves \u201C/Volumes/Camera\u201D onto itself", false },
        { "a remap whose files are not there", { "relink", in, "--remap", "/Volumes/Camera=/mnt/nowhere", "-o", out }, 6,
          "nothing to change; nothing was written", false },
        { "a remap whose files are not there, allowed", { "relink", in, "--remap", "/Volumes/Camera=/mnt/nowhere", "--allow-missing", "-o", out }, 0,
          "", true },
        { "the report over the relinked file", { "relink", in, "--pair", "r10=r20", "-o", out, "--report", out + ".json" }, 0, "", true },
        { "-o and --report one file", { "relink", in, "--pair", "r10=r20", "-o", (m_folder / "x.json").string(), "--report",
                                        (m_folder / "x.json").string() }, 2, "-o and --report name the same file", false },
        { "-o a FIFO, even with --force", { "relink", in, "--pair", "r10=r20", "-o", (m_folder / "pipe").string(), "--force" }, 2,
          "it is a FIFO; nothing was written", false },
        { "-o a device, even with --force", { "relink", in, "--pair", "r10=r20", "-o", "/dev/null", "--force" }, 2,
          "it is a device; nothing was written", false },
        { "-o a folder", { "relink", in, "--pair", "r10=r20", "-o", (m_folder / "a folder").string(), "--force" }, 2,
          "it is a folder; nothing was written", false },
        { "a target no clip uses", { "relink", in, "--pair", "r22=r11", "-o", out }, 6,
          "r22 -> r11: no clip of the timeline uses \u201CA001C004.mov\u201D (r22)", false },
        { "nothing given", { "relink", in, "-o", out }, 2, "nothing to relink; give --pair", false },
    };
    // Each case runs twice, as given and then with --json, and both runs must give the same exit
    // code.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(out);
        const CliRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        EXPECT_EQ(fs::exists(out), c.writes);
        // The FIFO, /dev/null and the folder must keep their kinds after any case, so none was
        // replaced or written through.
        EXPECT_TRUE(fs::is_fifo(m_folder / "pipe"));
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        EXPECT_TRUE(fs::is_directory(m_folder / "a folder"));

        // The same with --json: one object on stdout, with the error when there is one.
        std::vector<std::string> withJson = c.arguments;
        withJson.push_back("--json");
        fs::remove(out);
        const CliRun json = run(withJson);
        EXPECT_EQ(json.exitCode, c.exitCode);
        // The non-throwing parse marks invalid JSON as discarded, so bad output fails the test
        // with the text shown instead of aborting it.
        const auto parsed = nlohmann::json::parse(json.out, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << json.out;
        // On failure, the one JSON object carries error.exitCode equal to the process's exit code.
        if (c.exitCode != 0) {
            EXPECT_EQ(parsed["error"]["exitCode"], c.exitCode) << json.out;
        }
        for (const auto &entry : fs::directory_iterator(m_folder))
            EXPECT_NE(entry.path().filename().string().front(), '.') << "no temporary file is left: " << entry.path();
    }
}

// A run that changes nothing writes nothing and says why per pair; its own output relinked again
// is such a run; --auto-match that leaves every target for a choice still answers in JSON.
TEST_F(CliTest, NothingToChangeWritesNothing)
{
    const fs::path first = m_folder / "first.fcpxml";
    // Relinks r10 to r20. Relinking that output with the same pair then finds nothing to change:
    // exit 6, no file written, and r10 listed under unchanged.
    ASSERT_EQ(run({ "relink", input().string(), "--pair", "r10=r20", "-o", first.string() }).exitCode, 0);
    const fs::path second = m_folder / "second.fcpxml";
    const CliRun again = run({ "relink", first.string(), "--pair", "r10=r20", "-o", second.string(), "--json" });
    EXPECT_EQ(again.exitCode, 6) << again.err;
    EXPECT_FALSE(fs::exists(second));
    const auto json = nlohmann::json::parse(again.out);
    ASSERT_EQ(json["unchanged"].size(), 1u) << again.out;
    EXPECT_EQ(json["unchanged"][0]["source"], "r10");

    // Every target left for a choice: the choices in JSON, and no request for an option given.
    std::string xml = slurp(input());
    // A second asset with the same name as r20's file, inserted before the closing resources tag,
    // so auto-match has two equal candidates and must leave the choice open.
    const std::string twin = "<asset id=\"r24\" name=\"a001c003.mxf\" start=\"0s\" duration=\"12s\" hasVideo=\"1\" format=\"r2\"/>\n";
    xml.insert(xml.find("    </resources>"), "        " + twin);
    std::ofstream(m_folder / "Twins.fcpxml", std::ios::binary) << xml;
    const CliRun choices = run({ "relink", (m_folder / "Twins.fcpxml").string(), "--auto-match", "--pair", "r12=r23", "--pair", "r12=r23",
                                 "-o", second.string(), "--json" });
    const auto answer = nlohmann::json::parse(choices.out, nullptr, false);
    ASSERT_FALSE(answer.is_discarded()) << choices.out;
    EXPECT_FALSE(answer["choices"].empty()) << choices.out;
    // --auto-match was given, so the message must not suggest it.
    EXPECT_EQ(choices.err.find("--auto-match"), std::string::npos) << "it was given: " << choices.err;
}

// The output through a symbolic link: the file it names is replaced, the link stays.
TEST_F(CliTest, AnOutputLinkIsFollowed)
{
    const fs::path real = m_folder / "real.fcpxml";
    // The link's target starts with placeholder text. After a forced relink it holds the FCPXML,
    // and the link itself is still a link.
    std::ofstream(real) << "old";
    fs::create_symlink(real, m_folder / "link.fcpxml");
    const CliRun relinked = run({ "relink", input().string(), "--pair", "r10=r20", "-o", (m_folder / "link.fcpxml").string(), "--force" });
    ASSERT_EQ(relinked.exitCode, 0) << relinked.err;
    EXPECT_TRUE(fs::is_symlink(m_folder / "link.fcpxml"));
    EXPECT_NE(slurp(real).find("<fcpxml"), std::string::npos);
    // Without --force, an existing file behind a link is refused with 4.
    const CliRun refused = run({ "relink", input().string(), "--pair", "r10=r20", "-o", (m_folder / "link.fcpxml").string() });
    EXPECT_EQ(refused.exitCode, 4) << "an existing file behind a link is replaced only with --force";
}
