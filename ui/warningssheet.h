#pragma once

#include "matchpair.h"

#include <QDialog>

#include <functional>
#include <vector>

class QPushButton;

namespace Quorvane {

// The review of one pending pair's warnings (or, with another intro, of several blocked pairs):
// "Cancel" (also Command-Escape), and "Proceed Anyway", or the disabled red "Blocked — Cannot
// Proceed" when a warning is a hard block. Return answers with the default: "Cancel" when
// blocked, else "Proceed Anyway". The sheet changes nothing itself: it calls back, and the
// callbacks clear the sheet's flag.
class WarningsSheet : public QDialog
{
    Q_OBJECT
public:
    WarningsSheet(std::vector<ReplaceWarning> warnings, std::function<void()> onConfirm, std::function<void()> onCancel,
                  QWidget *parent = nullptr,
                  const QString &intro = QStringLiteral("The following issues were detected between the source and replacement clips."));

    bool hasHard() const;
    QPushButton *proceedButton() const { return m_proceed; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Escape and closing the window cancel.
    void reject() override;

private:
    std::vector<ReplaceWarning> m_warnings;
    std::function<void()> m_onConfirm;
    std::function<void()> m_onCancel;
    QPushButton *m_proceed;
    QPushButton *m_cancel;
    bool m_answered = false;
};

} // namespace Quorvane
