#pragma once

#include "matching.h"
#include "observable.h"
#include "workspace.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace Quorvane {

class Workspace;

// The chooser's rows: the candidates for the workspace's chooser target, best first, with the
// folder of each (cards repeat names; their folders tell them apart), a mark per criterion (name,
// timecode, length, format, audio) and the reason. The rows are taken from
// the workspace when it opens the chooser.
class ChooserTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { frame, candidate, folder, name, timecode, length, format, audio, reason, columns };
    // How a criterion speaks for a candidate: the colour its mark is drawn in.
    enum class Verdict { good, partly, bad, unknown };
    static constexpr int VerdictRole = Qt::UserRole + 1;

    explicit ChooserTableModel(const Workspace &workspace, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void reload();
    // Frames that arrived from the workspace's worker: the frame column is drawn again.
    void framesArrived();
    const RankedCandidate &candidateAt(int row) const { return m_rows[static_cast<size_t>(row)]; }

private:
    const Workspace &m_workspace;
    std::vector<RankedCandidate> m_rows;
    // Where each row's frame lies, found once a reload: finding it asks the file system.
    std::vector<std::optional<FramePlace>> m_framePlaces;
};

// "Choose Replacement": the candidates of one target; Return or "Choose" queues the selected one
// as a pair, Escape or "Cancel" closes. Opened by the workspace's chooser target.
class ChooserSheet : public QDialog
{
    Q_OBJECT
public:
    explicit ChooserSheet(Workspace &workspace, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    QPushButton *chooseButton() const { return m_choose; }

private:
    void choose();
    void showTargetFrame();

    Workspace &m_workspace;
    Subscription m_frames;
    QLabel *m_targetFrame = nullptr;
    std::optional<FramePlace> m_targetFramePlace;
    ChooserTableModel *m_model;
    QTableView *m_table;
    QPushButton *m_choose;
};

} // namespace Quorvane
