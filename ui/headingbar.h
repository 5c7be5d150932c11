#pragma once

#include "observable.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace Quorvane {

class Workspace;

// The strip across the top of the window: the mark, the title (the project's name), the
// project picker when the export holds several, the document summary, "Close Document", "Feedback" and "About".
class HeadingBar : public QWidget
{
    Q_OBJECT
public:
    explicit HeadingBar(Workspace &workspace, QWidget *parent = nullptr);

    // The title shown while no project name is known.
    static QString defaultTitle();

private:
    void refresh();

    Workspace &m_workspace;
    class ElidedLabel *m_title;
    QComboBox *m_projectPicker;
    QPushButton *m_closeButton;
    QLabel *m_count;
    QLabel *m_version;
    Subscription m_documentChanges;
};

} // namespace Quorvane
