#pragma once

#include "mediaasset.h"
#include "observable.h"
#include "sortkeys.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

namespace Quorvane {

class Workspace;

// The rows of one asset table, in the workspace's order. Rows are re-derived when the
// document or the sort changes (a re-sort keeps the selection); every cell is computed from
// the asset, the queue and the current pair when it is asked for. Whether a file is there is
// the workspace's answer, looked for off the interface thread.
class AssetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Kind { project, event };

    // What the cell delegate draws.
    enum Role {
        AssetIDRole = Qt::UserRole + 1,
        CellKindRole,      // CellKind
        StatusSymbolRole,  // QString: the status icon's symbol name
        StatusColourRole,  // Tint
        NameColourRole,    // Tint
        BadgeTextRole,     // QString: "TARGET", "SOURCE" or empty
        BadgeColourRole,   // Tint
        IsAudioRole,       // bool
        IsOnlineRole,      // bool
        UsedInRole,        // QString: where a project asset is used besides the timeline, a file's folder, or empty
        PlaceSymbolRole,   // QString: the mark drawn for UsedInRole where its text has no room
    };
    enum class CellKind { projectName, eventName, status, format, plain, secondary, frameRate, folder };
    enum class Tint { primary, secondary, red, orange, green, blue };

    AssetTableModel(Workspace &workspace, Kind kind, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Kind kind() const { return m_kind; }
    const MediaAsset &assetAt(int row) const { return m_rows.at(static_cast<size_t>(row)); }
    int rowOf(const std::string &id) const;
    // The attribute a column sorts by; nothing for the event table's "Status".
    std::optional<AssetAttribute> columnAttribute(int column) const;
    int columnOf(AssetAttribute attribute) const;

private:
    void reload();
    void resort();
    void cellsChanged();
    QString text(const MediaAsset &asset, int column) const;

    Workspace &m_workspace;
    Kind m_kind;
    std::vector<MediaAsset> m_rows;
    Subscription m_documentChanges;
    Subscription m_workspaceChanges;
};

} // namespace Quorvane
