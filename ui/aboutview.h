#pragma once

#include <QDialog>

namespace Quorvane {

// What the application is, its version, its credits and three links; "Close" (also
// Command-Escape) dismisses it.
class AboutView : public QDialog
{
    Q_OBJECT
public:
    explicit AboutView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Quorvane
