#pragma once

#include "observable.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Quorvane {

class Workspace;

// "Change Media Folder": the folder the media was in, the folder it is in now (typed or chosen),
// what the change would do once the files were looked for, whether files that are not there
// change too, and the button that changes them. Everything it shows is the workspace's request.
class RemapSheet : public QDialog
{
    Q_OBJECT
public:
    explicit RemapSheet(Workspace &workspace, QWidget *parent = nullptr);

private:
    void refresh();

    Workspace &m_workspace;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QLabel *m_preview;
    QCheckBox *m_allowMissing;
    QPushButton *m_change;
    Subscription m_workspaceChanges;
};

} // namespace Quorvane
