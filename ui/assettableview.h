#pragma once

#include "assettablemodel.h"
#include "observable.h"

#include <QTableView>

#include <set>
#include <string>

class QMenu;

namespace Quorvane {

class Workspace;

// One asset table bound to the workspace: its selection is the workspace's selected ids, a
// header click sets the workspace's sort keys (a second click reverses), and the event table's
// context menu copies a clip's path.
class AssetTableView : public QTableView
{
    Q_OBJECT
public:
    AssetTableView(Workspace &workspace, AssetTableModel::Kind kind, QWidget *parent = nullptr);

    AssetTableModel *assetModel() const { return m_model; }
    // The context menu as it would open now: "Copy Path" for a selected event clip, else empty.
    QMenu *makeContextMenu(QWidget *parent);

protected:
    // The first Up or Down in a table without a selection selects the row the keyboard is on (the
    // first, after focus came in) rather than stepping past it.
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void headerClicked(int section);
    void selectionEdited();
    void showSelectionFromWorkspace();
    void showSortIndicator();
    // The name and the folder share what the other columns leave: the folder as wide as its
    // labels need (its title to 160), the name at least 140, the name taking the rest.
    void layoutNameAndFolder();
    // The folder's labels measured, on a reload (not on every resize), then laid out.
    void measureFolderColumn();
    std::set<std::string> selectedIDs() const;
    const std::set<std::string> &workspaceSelection() const;

    Workspace &m_workspace;
    AssetTableModel *m_model;
    bool m_applyingSelection = false;
    int m_folderHeader = 60;
    int m_folderWanted = 60;
    Subscription m_workspaceChanges;
};

} // namespace Quorvane
