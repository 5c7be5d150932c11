/*
 * Shows a one-row bar only while the workspace reports a media scan. It holds the folder's name,
 * with its full path as a tooltip, plus a progress bar and a Cancel button that asks the media
 * side to stop. refresh rebuilds the text and progress from the scan state on each mediaScan
 * change and hides the bar when no scan is present.
 */
#include "mediascanbar.h"

#include "qtconvert.h"
#include "symbols.h"
#include "theme.h"
#include "viewparts.h"
#include "workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace Quorvane {

MediaScanBar::MediaScanBar(Workspace &workspace, QWidget *parent) : QWidget(parent), m_workspace(workspace)
{
    setObjectName("mediaScanBar");
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 6, 15, 6);
    layout->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setPixmap(Symbols::pixmap("folder", 14, Theme::semantic(Theme::Semantic::secondary, palette()), devicePixelRatioF()));
    layout->addWidget(icon);
    m_text = new ElidedLabel(this);
    m_text->setObjectName("mediaScanText");
    layout->addWidget(m_text, 1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("mediaScanProgress");
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(140);
    layout->addWidget(m_progress);
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setObjectName("cancelMediaScanButton");
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_workspace.media().cancelMediaScan(); });
    layout->addWidget(m_cancel);

    m_workspaceChanges = m_workspace.subscribe([this](const WorkspaceField &field) {
        if (field == WorkspaceField::mediaScan)
            refresh();
    });
    refresh();
}

void MediaScanBar::refresh()
{
    const auto &scan = m_workspace.media().mediaScan();
    setVisible(scan.has_value());
    if (!scan)
        return;
    // A path whose last component is empty, such as one ending in a separator, falls back to the
    // whole path so the label is not left blank.
    const QString folder = toQString(scan->folder.filename().empty() ? scan->folder.string() : scan->folder.filename().string());
    // With total still 0 the files are not yet counted, so only the folder is named; with done 12
    // and total 40 it reads "Reading “Card”: 12 of 40 files".
    const QString text = scan->total == 0 ? QStringLiteral("Looking for media in \u201C%1\u201D\u2026").arg(folder)
                                          : QStringLiteral("Reading \u201C%1\u201D: %2 of %3 files").arg(folder).arg(scan->done).arg(scan->total);
    m_text->setFullText(text);
    m_text->setToolTip(toQString(scan->folder.string()));
    // Busy until the files are counted, then how many are read.
    m_progress->setRange(0, static_cast<int>(scan->total));
    m_progress->setValue(static_cast<int>(scan->done));
}

} // namespace Quorvane
