/*
 * Serves one asset table, project or event, as a flat Qt table over MediaAsset values taken from
 * the workspace's sorted lists. Two subscriptions decide how much each change costs: document and
 * filter changes rebuild the rows with a model reset; sort changes reorder them with a layout
 * change that moves persistent indexes by asset id; queue, choice and reachability changes
 * re-announce all cells without touching the rows. The columns come from a static table per kind
 * that gives each column a title, an optional attribute and the CellKind the delegate reads. data
 * computes every role on request from the asset and the workspace.
 */
#include "assettablemodel.h"

#include "qtconvert.h"
#include "workspace.h"

#include <algorithm>
#include <unordered_map>

namespace Quorvane {

namespace {

// Holds a column's header text, the attribute it shows and sorts by (none for Folder and Status),
// and how the delegate draws it.
struct Column
{
    const char *title;
    std::optional<AssetAttribute> attribute;
    AssetTableModel::CellKind cell;
};

const std::vector<Column> &columnsOf(AssetTableModel::Kind kind)
{
    using C = AssetTableModel::CellKind;
    static const std::vector<Column> project = {
        { "Clip Name", AssetAttribute::displayName, C::projectName },
        { "Format", AssetAttribute::fileExtension, C::format },
        { "Duration", AssetAttribute::durationFrames, C::plain },
        { "Res", AssetAttribute::resolution, C::secondary },
        { "FPS", AssetAttribute::frameRateDisplay, C::frameRate },
        { "Folder", std::nullopt, C::folder },
    };
    static const std::vector<Column> event = {
        { "Status", std::nullopt, C::status },
        { "Name", AssetAttribute::displayName, C::eventName },
        { "Format", AssetAttribute::fileExtension, C::format },
        { "Duration", AssetAttribute::durationFrames, C::plain },
        { "Res", AssetAttribute::resolution, C::secondary },
        { "FPS", AssetAttribute::frameRateDisplay, C::frameRate },
        { "Folder", std::nullopt, C::folder },
    };
    // Column numbers differ between the kinds: the event table's leading Status column puts Format
    // at 2 there but at 1 in the project table.
    return kind == AssetTableModel::Kind::project ? project : event;
}

} // namespace

AssetTableModel::AssetTableModel(Workspace &workspace, Kind kind, QObject *parent)
    : QAbstractTableModel(parent), m_workspace(workspace), m_kind(kind)
{
    m_documentChanges = m_workspace.fcpDoc().subscribe([this](const DocumentField &field) {
        // Assets, or the set of IDs in use, decide which rows exist, so either one needs a full
        // reload.
        if (field == DocumentField::assets || field == DocumentField::usedAssetIDs)
            reload();
    });
    m_workspaceChanges = m_workspace.subscribe([this](const WorkspaceField &field) {
        switch (field) {
        case WorkspaceField::projectSortOrder:
        case WorkspaceField::timelineMode:
            if (m_kind == Kind::project)
                resort();
            break;
        case WorkspaceField::browserSortOrder:
            if (m_kind == Kind::event)
                resort();
            break;
        case WorkspaceField::projectFilter:
            if (m_kind == Kind::project)
                reload();
            break;
        case WorkspaceField::browserFilter:
            if (m_kind == Kind::event)
                reload();
            break;
        case WorkspaceField::mediaFiles:
            if (m_kind == Kind::event)
                reload();
            break;
        case WorkspaceField::reachability:
            // The status mode orders by it.
            if (m_kind == Kind::project && m_workspace.timelineMode() == TimelineSortMode::status)
                resort();
            // Every cell is re-announced either way, because the dots, the status icons and the
            // name colours all read reachability.
            cellsChanged();
            break;
        case WorkspaceField::queue:
        case WorkspaceField::successfullyRelinkedIDs:
        case WorkspaceField::findAsset:
        case WorkspaceField::replaceAsset:
        case WorkspaceField::choices:
            // These fields change badges, status icons and tooltips, but not which rows exist or
            // their order, so a dataChanged over all cells is enough.
            cellsChanged();
            break;
        default:
            break;
        }
    });
    // The first load comes after both subscriptions are in place.
    reload();
}

void AssetTableModel::reload()
{
    // A reset discards every persistent index, so here the selection is lost, unlike in resort.
    beginResetModel();
    m_rows = m_kind == Kind::project ? m_workspace.sortedProjectAssets() : m_workspace.sortedBrowserAssets();
    endResetModel();
}

void AssetTableModel::resort()
{
    std::vector<MediaAsset> rows = m_kind == Kind::project ? m_workspace.sortedProjectAssets() : m_workspace.sortedBrowserAssets();
    // A layout change may only move rows, not add or remove them, so a different count falls back
    // to a reset.
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (the selection among them) follow their asset to its new row.
    const QModelIndexList before = persistentIndexList();
    // The ids are read before m_rows is replaced, while the persistent rows still point into the
    // old order.
    std::vector<std::string> idsBefore;
    idsBefore.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex &index : before)
        idsBefore.push_back(m_rows[static_cast<size_t>(index.row())].id());
    m_rows = std::move(rows);
    QModelIndexList after;
    after.reserve(before.size());
    std::unordered_map<std::string, int> rowByID;
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row)
        rowByID.emplace(m_rows[static_cast<size_t>(row)].id(), row);
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto found = rowByID.find(idsBefore[static_cast<size_t>(i)]);
        // An asset that is no longer present maps to an invalid index, which drops it from the
        // selection. A selected asset that moves from row 3 to row 0 gets index(0, column) in the
        // same column.
        after.push_back(found == rowByID.end() ? QModelIndex() : index(found->second, before[i].column()));
    }
    changePersistentIndexList(before, after);
    // VerticalSortHint tells views that only rows were reordered.
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void AssetTableModel::cellsChanged()
{
    // An empty table has no index(0, 0) to start a range from, so nothing is emitted.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int AssetTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int AssetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columnsOf(m_kind).size());
}

int AssetTableModel::rowOf(const std::string &id) const
{
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        // A linear scan returning the first match, or -1 when no row holds the id.
        if (m_rows[static_cast<size_t>(row)].id() == id)
            return row;
    }
    return -1;
}

std::optional<AssetAttribute> AssetTableModel::columnAttribute(int column) const
{
    const auto &columns = columnsOf(m_kind);
    // A column out of range gets nothing, the same as a column without an attribute.
    return column >= 0 && column < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(column)].attribute : std::nullopt;
}

int AssetTableModel::columnOf(AssetAttribute attribute) const
{
    const auto &columns = columnsOf(m_kind);
    for (size_t c = 0; c < columns.size(); ++c) {
        // The first column that shows the attribute, or -1 when the current kind has none.
        if (columns[c].attribute == attribute)
            return static_cast<int>(c);
    }
    return -1;
}

QString AssetTableModel::text(const MediaAsset &asset, int column) const
{
    const auto attribute = columnAttribute(column);
    if (attribute)
        return toQString(attributeText(asset, *attribute));
    // A column without an attribute is either Folder or, being the only other such column, the
    // event table's Status, which falls through to the reachability words.
    if (columnsOf(m_kind)[static_cast<size_t>(column)].cell == CellKind::folder)
        return toQString(m_workspace.folderLabel(asset));
    const auto reachable = m_workspace.media().isReachable(asset);
    // An empty optional means the check has not answered yet.
    if (!reachable)
        return QStringLiteral("Checking…");
    return *reachable ? QStringLiteral("Online") : QStringLiteral("Offline");
}

QVariant AssetTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MediaAsset &asset = m_rows[static_cast<size_t>(index.row())];
    const CellKind cell = columnsOf(m_kind)[static_cast<size_t>(index.column())].cell;
    const auto &queue = m_workspace.queue();

    switch (role) {
    case Qt::DisplayRole:
        return text(asset, index.column());
    case Qt::AccessibleTextRole: {
        // The badge's word too: a narrow column shows it as a dot.
        const QString badge = (cell == CellKind::projectName || cell == CellKind::eventName) ? data(index, BadgeTextRole).toString() : QString();
        return badge.isEmpty() ? text(asset, index.column()) : text(asset, index.column()) + ", " + badge.toLower();
    }
    case Qt::ToolTipRole:
        if (cell == CellKind::projectName) {
            const auto &uses = m_workspace.fcpDoc().usesOf(asset.id());
            // The source path when there is one, otherwise the display name.
            QString tip = toQString(asset.srcPath().value_or(asset.displayName()));
            if (!uses.empty())
                tip += "\nUsed: " + toQString(useLabels(uses));
            if (const auto range = m_workspace.usedRangeText(asset))
                tip += "\nIts clips use " + toQString(*range);
            if (m_workspace.needsChoice(asset.id()))
                tip += "\nSeveral clips fit, or none surely: Choose Replacement\u2026 (double-click or Ctrl+K) lists them.";
            return tip;
        }
        if (cell == CellKind::folder)
            return toQString(asset.srcPath().value_or(std::string()));
        if (cell == CellKind::eventName)
            return toQString(asset.srcPath().value_or(asset.displayName())) + (asset.isOnDisk() ? "\nA media file on disk: relinking to it adds it to the XML as a new clip." : "");
        // The length as editors read it, in timecode at the timeline's rate: sound too, whose
        // column has no frames to count.
        if (columnAttribute(index.column()) == AssetAttribute::durationFrames) {
            const auto length = asset.durationTime();
            // Without a duration or timecode text there is no tooltip. A text of one character or
            // fewer is skipped too, and the first character is dropped from a longer one.
            const auto text = length ? m_workspace.fcpDoc().timecodeOffsetText(*length) : std::nullopt;
            if (text && text->size() > 1)
                return QStringLiteral("%1 long").arg(toQString(text->substr(1)));
        }
        return {};
    case UsedInRole: {
        // A file on disk: its folder. A project clip: the first place inside a compound or
        // multicam clip, and how many more.
        if (cell == CellKind::eventName && asset.isOnDisk())
            return "on disk \u00B7 " + toQString(std::filesystem::path(asset.id()).parent_path().filename().string());
        if (cell != CellKind::projectName)
            return QString();
        std::vector<AssetUse> inside;
        for (const AssetUse &use : m_workspace.fcpDoc().usesOf(asset.id())) {
            // Timeline uses are left out; the tooltip lists every use.
            if (use.kind != AssetUse::Kind::timeline)
                inside.push_back(use);
        }
        if (inside.empty())
            return QString();
        QString text = toQString(useLabel(inside.front()));
        // Three places inside compound or multicam clips give the first one's label followed by "
        // +2".
        if (inside.size() > 1)
            text += QStringLiteral(" +%1").arg(inside.size() - 1);
        return text;
    }
    case AssetIDRole:
        return toQString(asset.id());
    case CellKindRole:
        return static_cast<int>(cell);
    case IsOnlineRole:
        return m_workspace.media().isReachable(asset).value_or(false);
    case PlaceSymbolRole:
        return asset.isOnDisk() ? QStringLiteral("folder") : QStringLiteral("square.3.layers.3d.down.right");
    case IsAudioRole:
        return asset.isAudioFile();
    case StatusSymbolRole:
    case StatusColourRole: {
        // The first rule that holds: relinked, queued, online, offline.
        QString symbol = "questionmark.circle.fill";
        Tint tint = Tint::orange;
        // Order matters: a relinked asset shows the green seal even while it is still queued or
        // unreachable.
        if (m_workspace.successfullyRelinkedIDs().count(asset.id())) {
            symbol = "checkmark.seal.fill", tint = Tint::green;
        } else if (std::any_of(queue.begin(), queue.end(), [&](const MatchPair &p) { return p.source.id() == asset.id(); })) {
            symbol = "link.badge.plus", tint = Tint::blue;
        } else if (m_workspace.media().isReachable(asset).value_or(false)) {
            symbol = "checkmark.circle.fill", tint = Tint::green;
        }
        return role == StatusSymbolRole ? QVariant(symbol) : QVariant(static_cast<int>(tint));
    }
    case NameColourRole:
        if (cell == CellKind::projectName)
            return static_cast<int>(m_workspace.media().isReachable(asset).value_or(true) ? Tint::primary : Tint::red);
        return static_cast<int>(Tint::primary);
    case BadgeTextRole:
    case BadgeColourRole: {
        QString badge;
        Tint tint = Tint::primary;
        if (cell == CellKind::projectName) {
            const auto &target = m_workspace.findAsset();
            if (target && target->id() == asset.id())
                badge = "TARGET", tint = Tint::blue;
            else if (m_workspace.needsChoice(asset.id()))
                badge = "CHOOSE", tint = Tint::orange;
        } else if (cell == CellKind::eventName) {
            const auto &replacement = m_workspace.replaceAsset();
            const bool current = replacement && replacement->id() == asset.id();
            // An event asset is marked SOURCE when it is the current replacement or the
            // replacement in any queued pair.
            if (current || std::any_of(queue.begin(), queue.end(), [&](const MatchPair &p) { return p.replacement.id() == asset.id(); }))
                badge = "SOURCE", tint = Tint::green;
        }
        return role == BadgeTextRole ? QVariant(badge) : QVariant(static_cast<int>(tint));
    }
    default:
        return {};
    }
}

QVariant AssetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers within the column range have text.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(columnsOf(m_kind)[static_cast<size_t>(section)].title);
    return {};
}

Qt::ItemFlags AssetTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Items can be selected but never edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace Quorvane
