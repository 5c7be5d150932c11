/*
 * Shows the workspace's relink changes in a window-modal dialog, through a table model that holds
 * no copy and reads relinkChanges() on each call. Rows come in two kinds: file-level changes
 * (element "asset" for a clip added from a file, "media-rep" for media looked for in another
 * folder) and element-level changes, laid out differently. Cells show short forms (names, folders,
 * timecode), and tooltips show full paths and raw values. The dialog reloads the model when
 * relinkChanges changes; the summary counts are computed once, in the constructor.
 */
#include "changessheet.h"

#include "fcpxmltime.h"
#include "qtconvert.h"
#include "timelineposition.h"
#include "theme.h"
#include "viewparts.h"
#include "workspace.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <filesystem>

namespace Quorvane {

using namespace Theme;

namespace {

// columnCount comes last, so it equals the number of columns.
enum Column { clip, position, oldMedia, newMedia, oldStart, newStart, columnCount };

QString orDash(const std::optional<std::string> &text)
{
    // Missing values show as an em dash.
    return text ? toQString(*text) : QStringLiteral("\u2014");
}

} // namespace

ChangesTableModel::ChangesTableModel(const Workspace &workspace, QObject *parent)
    : QAbstractTableModel(parent), m_workspace(workspace)
{
}

int ChangesTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(m_workspace.relinkChanges().size());
}

int ChangesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Column::columnCount;
}

namespace {

// A start as the editor reads it: timecode at the media's frame rate (the sequence's for media
// without one); the exact value as written when no rate is known.
QString startText(const FCPXMLDocument &document, const std::optional<std::string> &start, const std::string &assetID)
{
    // The asset's own frame duration decides the timecode; when it is missing or not greater than
    // a default ExactTime, the sequence format's frame duration is used instead. If the start
    // cannot be parsed, no rate is found or timecodeText gives nothing, the raw start string is
    // shown.
    if (!start)
        return QStringLiteral("\u2014");
    const MediaAsset *asset = document.assetWithID(assetID);
    auto frame = asset ? asset->frameDurationTime() : std::nullopt;
    if (!frame || !(ExactTime() < *frame)) {
        const auto sequenceFormat = document.sequence().attribute("format");
        const auto frameDuration = sequenceFormat ? document.formatFrameDuration(*sequenceFormat) : std::nullopt;
        frame = frameDuration ? readTime(*frameDuration) : std::nullopt;
    }
    const auto value = readTime(*start);
    const auto timecode = value && frame ? timecodeText(*value, *frame, false) : std::nullopt;
    return toQString(timecode.value_or(*start));
}

} // namespace

QVariant ChangesTableModel::data(const QModelIndex &index, int role) const
{
    // Rows are checked against the current list size, and only display and tooltip roles produce a
    // value.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // Read from the workspace on each call; reload() is what tells views the list changed.
    const RelinkChange &change = m_workspace.relinkChanges()[static_cast<size_t>(index.row())];
    const bool tip = role == Qt::ToolTipRole;
    // An asset added for a media file, and a media file looked for in another folder: what
    // changed is the file, not a place in the timeline.
    if (change.element == "asset" || change.element == "media-rep") {
        // File-level rows: an added asset or moved media has no timeline position, so the columns
        // describe files.
        const bool added = change.element == "asset";
        switch (index.column()) {
        case Column::clip: return toQString(change.clipName.value_or(change.replacement));
        case Column::position: return added ? QStringLiteral("new clip %1").arg(toQString(change.replacement)) : QStringLiteral("media moved");
        // Moved media shows the old file's folder, e.g. "/Vol/A/clip.mp4" gives "/Vol/A"; an added
        // asset had no old media, so it shows a dash.
        case Column::oldMedia: return tip ? orDash(change.sourcePath) : (added ? QStringLiteral("\u2014") : toQString(std::filesystem::path(change.sourcePath.value_or("")).parent_path().string()));
        // An added asset shows the new file's name, moved media the new folder; a missing path
        // shows as empty text.
        case Column::newMedia: return tip ? orDash(change.replacementPath) : toQString(added ? std::filesystem::path(change.replacementPath.value_or("")).filename().string() : std::filesystem::path(change.replacementPath.value_or("")).parent_path().string());
        default: return QStringLiteral("\u2014");
        }
    }
    switch (index.column()) {
    case Column::clip: {
        if (tip)
            return toQString(change.element + ": " + change.sourceName + " \u2192 " + change.replacementName);
        // A clip's video and audio are two changes: each says which part it is.
        QString name = toQString(change.clipName.value_or(change.element));
        // Video and audio changes for the same clip are told apart by their suffix.
        if (change.element == "video" || change.element == "audio")
            name += QStringLiteral(" (%1)").arg(toQString(change.element));
        return name;
    }
    case Column::position:
        // A container name takes priority over the timeline position in both roles.
        if (change.container)
            return QStringLiteral("in \u201C%1\u201D").arg(toQString(*change.container));
        if (tip)
            return orDash(change.timelinePosition);
        // The display prefers timecode, then the raw position, then a dash.
        return change.timelineTimecode ? toQString(*change.timelineTimecode) : orDash(change.timelinePosition);
    case Column::oldMedia:
        return tip ? orDash(change.sourcePath) : toQString(change.sourceName);
    case Column::newMedia:
        return tip ? orDash(change.replacementPath) : toQString(change.replacementName);
    case Column::oldStart:
        // Each start is read with the rate of its own asset, the old one with the source and the
        // new one with the replacement.
        return tip ? orDash(change.startBefore) : startText(m_workspace.fcpDoc(), change.startBefore, change.source);
    case Column::newStart:
        return tip ? orDash(change.startAfter) : startText(m_workspace.fcpDoc(), change.startAfter, change.replacement);
    }
    return {};
}

QVariant ChangesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Column::clip: return QStringLiteral("Clip");
    case Column::position: return QStringLiteral("Timeline Position");
    case Column::oldMedia: return QStringLiteral("Old Media");
    case Column::newMedia: return QStringLiteral("New Media");
    case Column::oldStart: return QStringLiteral("Old Start");
    case Column::newStart: return QStringLiteral("New Start");
    }
    return {};
}

void ChangesTableModel::reload()
{
    // The model has no storage of its own, so an empty reset is enough for views to read
    // everything again.
    beginResetModel();
    endResetModel();
}

ChangesSheet::ChangesSheet(Workspace &workspace, QWidget *parent)
    : QDialog(parent), m_workspace(workspace), m_model(new ChangesTableModel(workspace, this))
{
    setObjectName("changesSheet");
    setWindowTitle("Changes");
    // WindowModal blocks only the parent window.
    setWindowModality(Qt::WindowModal);
    resize(820, 420);
    setMinimumSize(460, 320);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);

    QFont titleFont = Theme::font(TextStyle::title2);
    titleFont.setBold(true);
    layout->addWidget(makeLabel("Changes", titleFont, this));
    size_t clips = 0, added = 0, moved = 0;
    // Each change falls into exactly one bucket: asset, media-rep or element.
    for (const RelinkChange &change : m_workspace.relinkChanges())
        ++(change.element == "asset" ? added : change.element == "media-rep" ? moved : clips);
    // Each kind of change that happened, counted; a folder change alone points no element anew.
    QStringList parts;
    // The element count also shows when nothing else happened, so an empty list reads "0 elements
    // point at new media". Example: 1 element and 3 moves read "1 element points at new media, 3
    // media files looked for in a new folder".
    if (clips > 0 || (added == 0 && moved == 0))
        parts << QStringLiteral("%1 %2 at new media").arg(clips).arg(clips == 1 ? "element points" : "elements point");
    if (added > 0)
        parts << QStringLiteral("%1 new %2 added for files on disk").arg(added).arg(added == 1 ? "clip" : "clips");
    if (moved > 0)
        parts << QStringLiteral("%1 media %2 looked for in a new folder").arg(moved).arg(moved == 1 ? "file" : "files");
    const QString counts = parts.join(", ");
    QLabel *summary = makeLabel(counts + QStringLiteral(", since the file was opened. Starts are "
                                               "timecode at each media's rate; a tooltip has the exact value."),
                                Theme::font(TextStyle::body), this);
    summary->setObjectName("changesSummary");
    summary->setWordWrap(true);
    setTextColour(summary, semantic(Semantic::secondary, palette()));
    layout->addWidget(summary);

    m_table = new QTableView(this);
    m_table->setObjectName("changesTable");
    m_table->setAccessibleName("Changes");
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setTabKeyNavigation(false);
    // Paths keep both ends, the drive and the card; the tooltip has them whole. One line a row:
    // a wrapped path cut at the row's height would end in "…" after its first folder.
    m_table->setWordWrap(false);
    // Elides in the middle, so both ends of a path stay visible.
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->verticalHeader()->hide();
    // The clip and its two media share the width; the times take what they need.
    m_table->horizontalHeader()->setStretchLastSection(false);
    // The clip and both media columns share the spare width, while the position and start columns
    // take only what their contents need.
    for (const int column : { Column::clip, Column::oldMedia, Column::newMedia })
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    for (const int column : { Column::position, Column::oldStart, Column::newStart })
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton("Save Report\u2026", this);
    m_save->setObjectName("saveReportButton");
    // Off so that Enter goes to Done, the default button, and not to Save.
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] { m_workspace.saveReport(); });
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    auto *done = new QPushButton("Done", this);
    done->setObjectName("doneButton");
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    layout->addLayout(buttons);

    // Only the table reloads; the summary text keeps the counts from when the dialog was built.
    m_changes = m_workspace.subscribe([this](const WorkspaceField &field) {
        if (field == WorkspaceField::relinkChanges)
            m_model->reload();
    });
}

} // namespace Quorvane
