/*
 * Runs the inspect command: loads the file and its chosen project, splits the assets into those
 * the project uses and the rest, and prints either one JSON object or two text tables, returning
 * exitOK once loading succeeds.
 */
#include "commands.h"
#include "processend.h"
#include "exitcodes.h"
#include "report.h"

#include <algorithm>
#include <ostream>

namespace Quorvane::Cli {

int runInspect(const InspectOptions &options, std::ostream &out, std::ostream &err)
{
    CommandOutput output("inspect", options.json, out, err);
    FCPXMLDocument &document = documentForRun();
    // A nonzero result from loadDocument is already the exit code to return.
    if (const int failed = loadDocument(document, options.file, options.project, output))
        return failed;

    // The document's own assets, not copies of them.
    std::vector<const MediaAsset *> projectAssets;
    std::vector<const MediaAsset *> eventOnlyAssets;
    // An asset goes to the project list when its id is among usedAssetIDs and to the event list
    // otherwise, each keeping the document's asset order.
    for (const MediaAsset &asset : document.assets())
        (document.usedAssetIDs().count(asset.id()) ? projectAssets : eventOnlyAssets).push_back(&asset);

    if (options.json) {
        // Copied and sorted so the ids appear in ascending order in the JSON.
        std::vector<std::string> used(document.usedAssetIDs().begin(), document.usedAssetIDs().end());
        std::sort(used.begin(), used.end());
        nlohmann::json project = nlohmann::json::array();
        for (const MediaAsset *asset : projectAssets) {
            nlohmann::json entry = assetJson(*asset);
            entry["usedIn"] = usesJson(document.usesOf(asset->id()));
            project.push_back(std::move(entry));
        }
        nlohmann::json event = nlohmann::json::array();
        for (const MediaAsset *asset : eventOnlyAssets)
            event.push_back(assetJson(*asset));
        // Both project and projectName carry the selected project's name.
        const nlohmann::json report = {
            { "version", document.version() },
            { "projects", document.projectNames() },
            { "project", document.projectName() },
            { "projectName", document.projectName() },
            { "isEventXML", document.isEventXML() },
            { "needsWorkflowGuide", document.needsWorkflowGuide() },
            { "usedAssetIDs", used },
            { "projectAssets", project },
            { "eventOnlyAssets", event },
        };
        out << jsonText(report) << '\n';
        return exitOK;
    }

    out << "FCPXML version:  " << document.version() << '\n'
        << "Project:         " << document.projectName();
    if (document.projectNames().size() > 1)
        out << " (" << document.selectedProject() + 1 << " of " << document.projectNames().size() << "; --project NAME picks another)";
    out << '\n'
        << "Event clips:     " << (document.isEventXML() ? "yes" : "no") << '\n'
        << "Workflow guide:  "
        << (document.needsWorkflowGuide() ? "applies (export an Event XML to get replacement clips)" : "does not apply")
        << "\n\n";
    // Singular only for exactly one, so 0 gives "0 assets".
    auto assetsText = [](size_t count) { return std::to_string(count) + (count == 1 ? " asset" : " assets"); };
    out << "Project Timeline: " << assetsText(projectAssets.size()) << '\n';
    printAssetTable(out, projectAssets, &document);
    out << "\nEvent Browser: " << assetsText(eventOnlyAssets.size()) << '\n';
    printAssetTable(out, eventOnlyAssets);
    return exitOK;
}

} // namespace Quorvane::Cli
