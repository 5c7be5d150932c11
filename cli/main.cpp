/*
 * Parses quorvane-cli's arguments into one options struct per subcommand and hands the chosen one
 * to its runner, whose exit code is passed to endProcess. A parsing error returns exitUsage before
 * any runner starts, and help and version requests end through CLI11's own exit handling.
 */
#include "atomicfile.h"
#include "commands.h"
#include "processend.h"
#include "exitcodes.h"
#include "quorvaneversion.h"

#include <CLI/CLI.hpp>

#include <iostream>

using namespace Quorvane::Cli;

int main(int argc, char **argv)
{
    // An interrupted write leaves no temporary file beside the output.
    Quorvane::removeTemporaryFilesOnSignals();
    CLI::App app("quorvane-cli: relinks the clips of a Final Cut Pro timeline to new media by rewriting an exported FCPXML file.");
    app.footer("Exit codes:\n"
               "  0  done\n"
               "  1  the input could not be loaded\n"
               "  2  usage error: a wrong argument, an unknown identifier, an unreadable --pair file, a --media\n"
               "     folder that is not there, an unknown --project, a --remap folder that is a URL, relative,\n"
               "     given twice, its own new folder or holds no media of the document, an -o or --report that\n"
               "     is a folder, FIFO, device or socket, or -o and --report naming one file; nothing written\n"
               "  3  refused: a queued pair has a hard block; nothing written\n"
               "  4  the output (or the --report) could not be written; nothing written\n"
               "  5  the relinked file was written, but its --report could not be put in place\n"
               "  6  nothing to change: no clip would move and no source be remapped; nothing written\n"
               "With --json, every exit after the arguments are read prints one JSON object on stdout.");
    // Prints quorvane-cli followed by QUORVANE_VERSION, a macro joined into the string at compile
    // time.
    app.set_version_flag("--version", "quorvane-cli " QUORVANE_VERSION);
    // Exactly one subcommand must be given; none or two fail parsing and return exitUsage.
    app.require_subcommand(1);

    InspectOptions inspect;
    CLI::App *inspectCommand = app.add_subcommand("inspect", "Show the project's assets and the event's other assets");
    // FILE is required by every subcommand; options left out keep the struct defaults, such as an
    // empty project meaning the first.
    inspectCommand->add_option("FILE", inspect.file, "An .fcpxml file or an .fcpxmld bundle")->required();
    inspectCommand->add_option("--project", inspect.project, "Work on the project of this name (default: the first)");
    inspectCommand->add_flag("--json", inspect.json, "Print one JSON object");

    InspectOptions match;
    CLI::App *matchCommand = app.add_subcommand("match", "Propose pairs for offline clips by name stem and frame rate");
    matchCommand->add_option("FILE", match.file, "An .fcpxml file or an .fcpxmld bundle")->required();
    matchCommand->add_option("--project", match.project, "Work on the project of this name (default: the first)");
    matchCommand->add_flag("--json", match.json, "Print one JSON object");
    matchCommand->add_option("--media", match.media, "A folder whose media files are candidates too (walked with its subfolders), repeatable");
    matchCommand->add_flag("--content", match.content,
                           "Also compare pictures and sound where the clip's media can be read (kept in the fingerprint cache)");

    RelinkOptions relink;
    bool noTimecodeFix = false;
    CLI::App *relinkCommand = app.add_subcommand("relink", "Point timeline clips at replacement assets and write a new FCPXML file");
    relinkCommand->add_option("FILE", relink.file, "An .fcpxml file or an .fcpxmld bundle")->required();
    // Repeated --pair values append to relink.pairs in command-line order, which the help text
    // gives as the order they are applied.
    relinkCommand->add_option("--pair", relink.pairs,
                              "SOURCE_ID=REPLACEMENT_ID or SOURCE_ID=PATH (a media file, which becomes a new asset),\n"
                              "repeatable; applied in order");
    relinkCommand->add_option("--media", relink.media, "A folder whose media files are candidates for --auto-match too, repeatable");
    relinkCommand->add_option("--remap", relink.remaps,
                              "OLD_FOLDER=NEW_FOLDER: media moved; every media file under OLD_FOLDER is looked for at the\n"
                              "same place under NEW_FOLDER and its source rewritten where it is there; repeatable");
    relinkCommand->add_flag("--allow-missing", relink.allowMissing, "--remap also where the new file is not there (yet)");
    relinkCommand->add_flag("--auto-match", relink.autoMatch, "Also queue the proposals of `match` for targets not queued yet");
    relinkCommand->add_flag("--content", relink.content,
                            "Compare pictures and sound of each pair and of --auto-match's candidates where the clip's media can be read");
    relinkCommand->add_option("--timecode", relink.timecode,
                              "auto: shift each pair's clips by the media start difference where the evidence says the\n"
                              "replacement is the same media with another start, keep them where its media lies in the\n"
                              "source's timecode (default); shift: shift every pair; keep: shift none")
            ->check(CLI::IsMember({ "auto", "shift", "keep" }));
    // Kept in its own flag and folded into relink.timecode after parsing.
    relinkCommand->add_flag("--no-timecode-fix", noTimecodeFix, "The same as --timecode keep");
    relinkCommand->add_option("-o,--output", relink.output, "Where to write (default: PROJECT-Relinked.fcpxml beside the input)");
    relinkCommand->add_flag("--force", relink.force, "Replace the output file if it exists");
    relinkCommand->add_flag("--dry-run", relink.dryRun, "Do everything but write");
    relinkCommand->add_option("--project", relink.project, "Work on the project of this name (default: the first)");
    relinkCommand->add_option("--report", relink.report, "Also write what changed, element by element (FILE.json or FILE.csv)");
    relinkCommand->add_flag("--json", relink.json, "Print one JSON object");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        // Help and version requests arrive as exceptions; app.exit prints them and its return code
        // is passed on.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        // Any other parse error is printed by app.exit, but the process returns exitUsage whatever
        // app.exit returns.
        app.exit(e);
        return exitUsage;
    }

    // A parsed subcommand tests true; the chosen one runs with the real stdout and stderr.
    if (*inspectCommand)
        endProcess(runInspect(inspect, std::cout, std::cerr));
    if (*matchCommand)
        endProcess(runMatch(match, std::cout, std::cerr));
    // Applied after parsing, so --no-timecode-fix wins even over an explicit --timecode shift or
    // auto.
    if (noTimecodeFix)
        relink.timecode = "keep";
    // Reached when neither inspect nor match was chosen; with exactly one subcommand required,
    // that is relink.
    endProcess(runRelink(relink, std::cout, std::cerr));
}
