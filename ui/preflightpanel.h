#pragma once

#include "matchpair.h"
#include "observable.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace Quorvane {

class Workspace;
class SymbolView;

// The verdict on the current pair, which queued pair blocks the queue, and the two execute
// buttons.
class PreflightPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PreflightPanel(Workspace &workspace, QWidget *parent = nullptr);

    bool hasHardBlock() const;
    bool hasTimecodeMismatch() const;
    // The current pair's first hard finding: what the red line says.
    std::optional<ReplaceWarning> hardBlock() const;

signals:
    // The editor asked to see the queued pair that blocks the queue.
    void blockedPairChosen(const Quorvane::Uuid &pairID);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    Workspace &m_workspace;
    QWidget *m_hardLine;
    QWidget *m_timecodeLine;
    QPushButton *m_blockedLine;
    QLabel *m_queuedLine = nullptr;
    QLabel *m_scopeLine = nullptr;   // whose verdict the hard block is: the selected pair's
    QWidget *m_savedLine = nullptr;  // what the last save wrote, with Show in Folder
    QLabel *m_savedText = nullptr;
    QPushButton *m_singleButton;
    QPushButton *m_queueButton;
    Subscription m_workspaceChanges;
    Subscription m_documentChanges;
};

} // namespace Quorvane
