#pragma once

#include "observable.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace Quorvane {

class Workspace;

// "Change Media Folder": the folder the media was in, the folder it is in now (typed or chosen),
// what the change would do once the files were looked for, a row for each file (found, not
// there, or not fitting its clips, with a tick to change it anyway), whether files that are not
// there change too, and the button that changes them. Everything it shows is the workspace's request.
class RemapSheet : public QDialog
{
    Q_OBJECT
public:
    explicit RemapSheet(Workspace &workspace, QWidget *parent = nullptr);

private:
    void refresh();
    void fillFiles();
    // The current row's whole story: its new path and why it does or does not fit.
    void showDetail();

    Workspace &m_workspace;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QLabel *m_preview;
    QTreeWidget *m_files;
    QLabel *m_detail;
    QCheckBox *m_allowMissing;
    QPushButton *m_change;
    Subscription m_workspaceChanges;
};

} // namespace Quorvane
