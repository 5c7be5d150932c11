#pragma once

#include <QWidget>

namespace Quorvane {

// How to prepare the export: shown while no document is loaded, and in the event column of a
// project-only export.
class WelcomeGuide : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomeGuide(QWidget *parent = nullptr);

signals:
    // "Open…" was clicked: the window shows its open panel.
    void openRequested();
};

} // namespace Quorvane
