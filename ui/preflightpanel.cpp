/*
 * Builds the panel under the tables: a column of verdict lines above the single-pair and queue
 * execute buttons. Each line and button is made once in the constructor. After that, refresh only
 * shows, hides, retitles or enables them. It rereads the selected pair, its findings, the queue's
 * first blocked pair, the queued notice and the last saved file from the workspace. refresh runs
 * on the listed workspace fields and on any document change, so the panel keeps no state beyond
 * its widgets.
 */
#include "preflightpanel.h"

#include "pairchecks.h"
#include "qtconvert.h"
#include "symbols.h"
#include "theme.h"
#include "viewparts.h"
#include "workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvane {

using namespace Theme;

namespace {

// Builds an icon and text row in one standard colour. The icon's colour is resolved from whatever
// palette it paints with, while the text's colour is fixed from the parent's palette at creation.
// refresh later finds the same child label by the name "text" to change its wording.
QWidget *verdictLine(const QString &symbol, const QString &text, Standard colour, QWidget *parent)
{
    QFont semibold = systemFont(13, QFont::DemiBold);
    QWidget *line = makeIconLabel(symbol, text, semibold, [colour](const QPalette &p) { return standard(colour, p); }, parent, 6);
    setTextColour(line->findChild<QLabel *>("text"), standard(colour, parent->palette()));
    return line;
}

QPushButton *executeButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(systemFont(13, QFont::Bold));
    button->setStyleSheet("QPushButton { padding: 10px 30px; }");
    return button;
}

} // namespace

PreflightPanel::PreflightPanel(Workspace &workspace, QWidget *parent) : QWidget(parent), m_workspace(workspace)
{
    setObjectName("preflightPanel");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    // The order of the addWidget calls below sets the column from top to bottom: blocked pair,
    // queued notice, hard block, scope note, timecode mismatch, saved file.
    auto *verdict = new QVBoxLayout;
    verdict->setSpacing(4);
    verdict->setContentsMargins(0, 0, 0, 4);
    // This starting text only stands until refresh, which rewrites it whenever a hard block
    // exists.
    m_hardLine = verdictLine("exclamationmark.octagon.fill", "Hard Block: Frame Rates are not compatible.", Standard::red, this);
    m_hardLine->setObjectName("hardBlockVerdict");
    m_timecodeLine = verdictLine("exclamationmark.triangle.fill", "Timecode Mismatch: Enable 'DaVinci Resolve Safe'.", Standard::orange, this);
    m_timecodeLine->setObjectName("timecodeVerdict");
    // "Blocked: “A” → “B”": which queued pair keeps the queue from running; a click shows it.
    m_blockedLine = new QPushButton(Symbols::icon("xmark.octagon.fill", standard(Standard::red, palette())), QString(), this);
    m_blockedLine->setObjectName("blockedPairLine");
    m_blockedLine->setFlat(true);
    m_blockedLine->setCursor(Qt::PointingHandCursor);
    m_blockedLine->setFont(systemFont(13, QFont::DemiBold));
    m_blockedLine->setToolTip("Show this pair in the queue");
    m_blockedLine->setStyleSheet("QPushButton { border: none; padding: 0 4px; text-align: center; }");
    tintButton(m_blockedLine, standard(Standard::red, palette()));
    // The blocked pair is looked up again at click time, so the emitted id is the current one; if
    // nothing blocks any more, nothing is emitted.
    connect(m_blockedLine, &QPushButton::clicked, this, [this] {
        if (auto blocked = m_workspace.firstBlockedPair())
            emit blockedPairChosen(blocked->id);
    });
    verdict->addWidget(m_blockedLine, 0, Qt::AlignHCenter);
    // A reviewed single pair went into the queue: said above the buttons that run it.
    m_queuedLine = makeLabel(QString(), Theme::font(TextStyle::callout), this);
    m_queuedLine->setObjectName("queuedNotice");
    m_queuedLine->setWordWrap(true);
    m_queuedLine->setAlignment(Qt::AlignHCenter);
    m_queuedLine->setTextFormat(Qt::PlainText);
    m_queuedLine->setVisible(false);
    verdict->addWidget(m_queuedLine);
    verdict->addWidget(m_hardLine, 0, Qt::AlignHCenter);
    // The verdict above judges the selected pair; the queue has its own button and line.
    m_scopeLine = makeLabel("The selected pair cannot be relinked; the queue is judged on its own.",
                            Theme::font(TextStyle::caption), this);
    m_scopeLine->setObjectName("hardBlockScope");
    m_scopeLine->setAlignment(Qt::AlignHCenter);
    m_scopeLine->setVisible(false);
    verdict->addWidget(m_scopeLine);
    verdict->addWidget(m_timecodeLine, 0, Qt::AlignHCenter);
    // After a save: where the file went, and its folder a click away.
    m_savedLine = new QWidget(this);
    m_savedLine->setObjectName("savedFileLine");
    auto *saved = new QHBoxLayout(m_savedLine);
    saved->setContentsMargins(0, 0, 0, 0);
    saved->setSpacing(8);
    saved->addStretch(1);
    m_savedText = makeLabel(QString(), Theme::font(TextStyle::callout), m_savedLine);
    m_savedText->setTextFormat(Qt::PlainText);
    saved->addWidget(m_savedText);
    auto *showInFolder = new QPushButton("Show in Folder", m_savedLine);
    showInFolder->setObjectName("showInFolderButton");
    connect(showInFolder, &QPushButton::clicked, this, [this] { m_workspace.showSavedFileInFolder(); });
    saved->addWidget(showInFolder);
    saved->addStretch(1);
    m_savedLine->setVisible(false);
    verdict->addWidget(m_savedLine);
    layout->addLayout(verdict);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addStretch(1);
    m_singleButton = executeButton("Execute Single Pair", this);
    m_singleButton->setObjectName("executeSinglePairButton");
    tintButton(m_singleButton, semantic(Semantic::primary, palette())); // for its disabled look
    connect(m_singleButton, &QPushButton::clicked, this, [this] { m_workspace.executeSinglePair(); });
    buttons->addWidget(m_singleButton);
    m_queueButton = executeButton(QString(), this);
    m_queueButton->setObjectName("executeQueueButton");
    m_queueButton->setDefault(true);
    tintButton(m_queueButton, accent(palette()), true);
    // Runs whatever the queue holds at click time; refresh keeps this button disabled while the
    // queue is empty or blocked.
    connect(m_queueButton, &QPushButton::clicked, this, [this] { m_workspace.executeQueue(m_workspace.queue()); });
    buttons->addWidget(m_queueButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_workspaceChanges = m_workspace.subscribe([this](const WorkspaceField &field) {
        switch (field) {
        case WorkspaceField::findAsset:
        case WorkspaceField::replaceAsset:
        case WorkspaceField::repairTimecode:
        case WorkspaceField::queue:
        case WorkspaceField::queuedNotice:
        case WorkspaceField::savedFile:
            refresh();
            break;
        default:
            break;
        }
    });
    // Any document field triggers a refresh, whichever one changed; the call after it sets every
    // line's visibility before the first notification arrives.
    m_documentChanges = m_workspace.fcpDoc().subscribe([this](const DocumentField &) { refresh(); });
    refresh();
}

std::optional<ReplaceWarning> PreflightPanel::hardBlock() const
{
    // The current pair's first hard finding, by the same rule that enables single-pair execution.
    const auto &source = m_workspace.findAsset();
    const auto &replacement = m_workspace.replaceAsset();
    if (!source || !replacement)
        return std::nullopt;
    // warningsOf yields a temporary list that lives for the loop, so the first hard finding is
    // moved out of it; findings after it are not looked at.
    for (ReplaceWarning &warning : m_workspace.warningsOf(*source, *replacement)) {
        if (warning.isHard)
            return std::move(warning);
    }
    return std::nullopt;
}

bool PreflightPanel::hasHardBlock() const
{
    return hardBlock().has_value();
}

bool PreflightPanel::hasTimecodeMismatch() const
{
    const auto &source = m_workspace.findAsset();
    const auto &replacement = m_workspace.replaceAsset();
    // A hard block takes precedence, so a pair never shows both the red line and the timecode
    // line.
    if (!source || !replacement || hasHardBlock())
        return false;
    // An unknown difference counts as a mismatch, as does any nonzero one; only a start difference
    // of exactly zero counts as aligned.
    const auto delta = startDifference(*source, *replacement);
    return !delta || !delta->isZero();
}

void PreflightPanel::refresh()
{
    const auto hard = hardBlock();
    m_hardLine->setVisible(hard.has_value());
    if (hard) {
        // The frame rates keep their own words; any other block says what it is.
        const QString text = hard->kind == WarningKind::frameRate ? QStringLiteral("Hard Block: Frame Rates are not compatible.")
                                                                  : QStringLiteral("Hard Block: ") + toQString(hard->message);
        m_hardLine->findChild<QLabel *>("text")->setText(text);
    }
    // Turning on timecode repair hides the mismatch line even though the starts still differ.
    m_timecodeLine->setVisible(!hard && hasTimecodeMismatch() && !m_workspace.repairTimecode());
    m_singleButton->setEnabled(m_workspace.canExecuteSinglePair());
    const size_t queued = m_workspace.queue().size();
    // With three queued pairs the label reads "Execute Relink Queue (3)"; the accessible name
    // follows the visible label.
    m_queueButton->setText(QStringLiteral("Execute Relink Queue (%1)").arg(queued));
    m_queueButton->setAccessibleName(m_queueButton->text());
    // One plan of the queue serves both the button and the blocked line.
    const auto blocked = m_workspace.firstBlockedPair();
    // Needs at least one pair and no blocked one: an empty queue or any blocked pair disables it.
    m_queueButton->setEnabled(queued > 0 && !blocked);
    m_blockedLine->setVisible(blocked.has_value());
    // The queued notice gives way to the blocked line; its text is still set, to empty when there
    // is no notice.
    m_queuedLine->setVisible(m_workspace.queuedNotice().has_value() && !blocked);
    m_queuedLine->setText(toQString(m_workspace.queuedNotice().value_or("")));
    // Said only where it could be misread: a blocked selection beside a queue that can run.
    m_scopeLine->setVisible(hard.has_value() && m_queueButton->isEnabled());
    const auto &savedFile = m_workspace.savedFile();
    // The line names only the file, and the full path goes to the tooltip; when hidden, its old
    // text is left in place.
    m_savedLine->setVisible(savedFile.has_value());
    if (savedFile) {
        m_savedText->setText(QStringLiteral("Saved \u201C%1\u201D.").arg(toQString(savedFile->filename().string())));
        m_savedText->setToolTip(toQString(savedFile->string()));
    }
    // The text is set only while a pair blocks; when hidden, the line keeps its last wording until
    // the next block replaces it.
    if (blocked) {
        m_blockedLine->setText(QStringLiteral("Blocked: \u201C%1\u201D \u2192 \u201C%2\u201D")
                                       .arg(toQString(blocked->source.displayName()), toQString(blocked->replacement.displayName())));
        m_blockedLine->setAccessibleName(m_blockedLine->text());
    }
}

// Fills the whole panel with the bar material on every paint; the child widgets draw over it.
void PreflightPanel::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), barMaterial(palette()));
}

} // namespace Quorvane
