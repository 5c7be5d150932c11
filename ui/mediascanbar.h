#pragma once

#include "observable.h"

#include <QWidget>

class QProgressBar;
class QPushButton;

namespace Quorvane {

class ElidedLabel;
class Workspace;

// Above the event table while a media folder is read: which folder, how far, and Cancel. Hidden
// otherwise; the window stays usable meanwhile.
class MediaScanBar : public QWidget
{
    Q_OBJECT
public:
    explicit MediaScanBar(Workspace &workspace, QWidget *parent = nullptr);

private:
    void refresh();

    Workspace &m_workspace;
    ElidedLabel *m_text;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    Subscription m_workspaceChanges;
};

} // namespace Quorvane
