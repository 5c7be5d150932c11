/*
 * Builds the main working area as two equal columns split by a vertical divider: a project column
 * with an ordering picker, filter, table and "Set as Target" button, and an event column with
 * media and matching controls, a timecode option with its help popover, and a stack that shows
 * either the event table page or a welcome guide. Every control's handler only calls a Workspace
 * setter and never changes widgets itself. The panel subscribes to workspace and document changes,
 * and refresh() reads the workspace back into buttons, checkboxes, the stack page and the popover.
 * Both columns must exist before the subscriptions and the first refresh(), which uses every
 * member widget.
 */
#include "assettables.h"

#include "assettableview.h"
#include "filterfield.h"
#include "footerbutton.h"
#include "mediascanbar.h"
#include "qtconvert.h"
#include "symbols.h"
#include "theme.h"
#include "viewparts.h"
#include "welcomeguide.h"
#include "workspace.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvane {

using namespace Theme;

namespace {

// A header strip 62 high on the ultra-thin material.
RoundedPanel *headerStrip(QWidget *parent)
{
    auto *strip = new RoundedPanel(0, [](const QPalette &p) { return ultraThinMaterial(p); }, parent);
    strip->setFixedHeight(62);
    return strip;
}

// Stacks a headline title over a subheadline subtitle with no margins and 2 px between them; the
// subtitle takes the secondary semantic colour of the block's palette.
QWidget *titleBlock(const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(makeLabel(title, Theme::font(TextStyle::headline), block));
    QLabel *sub = makeLabel(subtitle, Theme::font(TextStyle::subheadline), block);
    setTextColour(sub, semantic(Semantic::secondary, block->palette()));
    layout->addWidget(sub);
    return block;
}

} // namespace

// Each column gets stretch 1 and the divider none, so the two columns split the width evenly.
AssetTablesPanel::AssetTablesPanel(Workspace &workspace, QWidget *parent) : QWidget(parent), m_workspace(workspace)
{
    setObjectName("assetTable");
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(makeProjectColumn(), 1);
    row->addWidget(makeDivider(Qt::Vertical, this));
    row->addWidget(makeEventColumn(), 1);

    // Only these fields affect what refresh() shows; sort orders and the tables' own selections
    // are left to each AssetTableView, which subscribes by itself.
    m_workspaceChanges = m_workspace.subscribe([this](const WorkspaceField &field) {
        switch (field) {
        case WorkspaceField::selectedProjectIDs:
        case WorkspaceField::selectedBrowserIDs:
        case WorkspaceField::timelineMode:
        case WorkspaceField::repairTimecode:
        case WorkspaceField::showTCHelp:
        case WorkspaceField::mediaFiles:
        case WorkspaceField::mediaScan:
        case WorkspaceField::compareContent:
        case WorkspaceField::isComparingContent:
            refresh();
            break;
        default:
            break;
        }
    });
    // Any document change refreshes, whatever the field, because the guide choice in refresh()
    // reads the document.
    m_documentChanges = m_workspace.fcpDoc().subscribe([this](const DocumentField &) { refresh(); });
    // Makes the widgets match the workspace before any change notification arrives.
    refresh();
}

QWidget *AssetTablesPanel::makeProjectColumn()
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = headerStrip(column);
    header->setObjectName("listHeader");
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(15, 15, 15, 15);
    headerRow->addWidget(titleBlock("Project Timeline", "Target (Offline/Proxy)", header));
    headerRow->addStretch(1);

    // The mode picker: a segmented control of the modes in their order.
    auto *picker = new QWidget(header);
    picker->setObjectName("timelineModePicker");
    picker->setAccessibleName("Project table order");
    picker->setFixedWidth(180);
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // Buttons get ids 0, 1, … in the order of allTimelineSortModes, so an id indexes back into
    // that array in the click handler. refresh() checks button 0 for chronological and button 1
    // for any other mode, so this order must keep chronological first.
    m_modes = new QButtonGroup(picker);
    m_modes->setExclusive(true);
    int id = 0;
    for (TimelineSortMode mode : allTimelineSortModes) {
        auto *segment = new QToolButton(picker);
        segment->setText(toQString(timelineSortModeText(mode)));
        // The chronological segment is named "timelineOrderSegment" and every other mode
        // "offlineFirstSegment".
        segment->setObjectName(mode == TimelineSortMode::chronological ? "timelineOrderSegment" : "offlineFirstSegment");
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        // Reached with Tab like every control; Space picks the mode.
        segment->setFocusPolicy(Qt::StrongFocus);
        segment->setFont(systemFont(11));
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_modes->addButton(segment, id++);
        segments->addWidget(segment);
    }
    // The chosen segment is filled with the accent, legible in light and dark alike.
    const QColor chosen = fillForWhiteText(accent(palette()));
    // The sheet is set on the picker, so only its segments take this rule; %1 fills both the
    // background and the border with the same colour.
    picker->setStyleSheet(QStringLiteral("QToolButton:checked { background-color: %1; color: white; border: 1px solid %1; }")
                                  .arg(chosen.name()));
    // idClicked is emitted only for user clicks, not for the setChecked() in refresh(), so this
    // never echoes a refresh back into the workspace.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int clicked) {
        const TimelineSortMode mode = allTimelineSortModes[clicked];
        // Clicking the segment that is already chosen changes nothing and sends no notification.
        if (mode == m_workspace.timelineMode())
            return;
        // The mode is stored before timelineModeChanged() is called, so that call sees the new
        // mode.
        m_workspace.setTimelineMode(mode);
        m_workspace.timelineModeChanged();
    });
    headerRow->addWidget(picker);
    layout->addWidget(header);

    // The table is created first because FilterField is given the table it filters.
    m_projectTable = new AssetTableView(m_workspace, AssetTableModel::Kind::project, column);
    m_projectFilter = new FilterField(m_workspace, m_projectTable, column);
    layout->addWidget(m_projectFilter);
    layout->addWidget(m_projectTable, 1);
    // Tab moves from the filter's text field into the table, and not the other way round.
    setTabOrder(m_projectFilter->edit(), m_projectTable);

    // Whether this button is enabled is decided only in refresh(), from isSelectionInProject().
    m_targetButton = new FooterButton("Set as Target", "target", standard(Standard::blue, palette()),
                                      [this] { m_workspace.setTargetFromSelection(); }, column);
    m_targetButton->button()->setObjectName("setTargetButton");
    layout->addWidget(m_targetButton);
    return column;
}

// Same skeleton as the project column, but the content under the header is a stack: page 0 holds
// the filter, scan bar, table and "Set as Replacement", page 1 the guide.
QWidget *AssetTablesPanel::makeEventColumn()
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = headerStrip(column);
    header->setObjectName("browserHeader");
    auto *headerRow = new QHBoxLayout(header);
    // No vertical margins here, unlike the project header; the title is centred with AlignVCenter
    // instead.
    headerRow->setContentsMargins(15, 0, 15, 0);
    headerRow->addWidget(titleBlock("Event Browser", "New Sources/Originals", header), 0, Qt::AlignVCenter);
    headerRow->addStretch(1);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(12);
    // Media files on disk join the event's clips: the usual way when the new media was never
    // imported into Final Cut Pro.
    auto *addFolder = new QPushButton(Symbols::icon("folder", accent(palette())), "Add Media\u2026", header);
    addFolder->setObjectName("addMediaFolderButton");
    addFolder->setFont(systemFont(11));
    addFolder->setToolTip("Adds the media files of a folder (and its subfolders) as replacements");
    // Neither button changes any widget; results come back through the workspace notifications and
    // refresh().
    connect(addFolder, &QPushButton::clicked, this, [this] { m_workspace.chooseMediaFolder(); });
    controls->addWidget(addFolder);
    auto *autoMatch = new QPushButton(Symbols::icon("wand.and.stars", accent(palette())), "Auto-Match Stems", header);
    autoMatch->setObjectName("autoMatchButton");
    autoMatch->setFont(systemFont(11));
    autoMatch->setToolTip("Matches offline clips by filename stem + compatible frame rate");
    connect(autoMatch, &QPushButton::clicked, this, [this] { m_workspace.addSuggestedMatches(); });
    controls->addWidget(autoMatch);
    // Kept so refresh() can disable and relabel it while a content comparison runs.
    m_autoMatchButton = autoMatch;
    // Content as evidence: pictures and sound compared where a target's media can be read.
    m_compareContent = new QCheckBox("Compare Pictures and Sound", header);
    m_compareContent->setObjectName("compareContentCheckBox");
    m_compareContent->setFont(Theme::font(TextStyle::subheadline));
    m_compareContent->setToolTip("Auto-Match also compares the pictures and sound of offline clips whose media (or proxy) can be read");
    // clicked, not toggled: setChecked() in refresh() does not emit clicked, so a refresh never
    // writes the value back to the workspace.
    connect(m_compareContent, &QCheckBox::clicked, this, [this](bool on) { m_workspace.setCompareContent(on); });
    controls->addWidget(m_compareContent);

    auto *option = new QHBoxLayout;
    option->setSpacing(8);
    m_timecodeFix = new QCheckBox("Sony TC Resolve Safe", header);
    m_timecodeFix->setObjectName("timecodeFixCheckBox");
    m_timecodeFix->setFont(Theme::font(TextStyle::subheadline));
    // Same pattern as the compare box: only a user click writes repairTimecode, and refresh()
    // mirrors it back.
    connect(m_timecodeFix, &QCheckBox::clicked, this, [this](bool on) { m_workspace.setRepairTimecode(on); });
    option->addWidget(m_timecodeFix);
    m_helpButton = new QToolButton(header);
    m_helpButton->setObjectName("timecodeHelpButton");
    m_helpButton->setAccessibleName("Sony Timecode Relink Fix help");
    m_helpButton->setToolTip("Sony Timecode Relink Fix");
    m_helpButton->setAutoRaise(true);
    m_helpButton->setIcon(Symbols::icon("info.circle.fill", accent(palette())));
    m_helpButton->setIconSize(QSize(15, 15));
    // Only flips the workspace flag; the popover is opened or closed by refresh() when the flag's
    // change is notified.
    connect(m_helpButton, &QToolButton::clicked, this, [this] { m_workspace.setShowTCHelp(!m_workspace.showTCHelp()); });
    option->addWidget(m_helpButton);
    controls->addLayout(option);
    headerRow->addLayout(controls);
    layout->addWidget(header);

    // The help popover: shown while showTCHelp is set; clicking elsewhere closes it.
    m_helpPopover = new QFrame(this, Qt::Popup);
    // As a Qt::Popup it closes when the user clicks outside it; that hide reaches eventFilter,
    // which clears showTCHelp.
    m_helpPopover->setObjectName("timecodeHelpPopover");
    // The fixed width means adjustSize() in refresh() only settles the height, and the placement
    // maths can rely on the width.
    m_helpPopover->setFixedWidth(320);
    m_helpPopover->setFrameShape(QFrame::StyledPanel);
    auto *popoverLayout = new QVBoxLayout(m_helpPopover);
    popoverLayout->setContentsMargins(20, 20, 20, 20);
    popoverLayout->setSpacing(12);
    popoverLayout->addWidget(makeLabel("Sony Timecode Relink Fix", systemFont(16, QFont::Bold), m_helpPopover));
    QLabel *help = makeLabel("FCP often fails to read TC from Sony MP4s due to missing metadata. This fixes the 00:00:00:00 "
                             "start-time misinterpretation to make relinking in Resolve work.",
                             systemFont(14), m_helpPopover);
    help->setWordWrap(true);
    popoverLayout->addWidget(help);
    // Routes the popover's events, its Hide above all, through this panel's eventFilter.
    m_helpPopover->installEventFilter(this);

    // Page order matters: refresh() selects index 1 for the guide and 0 for the table page.
    m_eventContent = new QStackedWidget(column);
    auto *tablePage = new QWidget(m_eventContent);
    auto *tableLayout = new QVBoxLayout(tablePage);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    m_eventTable = new AssetTableView(m_workspace, AssetTableModel::Kind::event, tablePage);
    m_eventFilter = new FilterField(m_workspace, m_eventTable, tablePage);
    tableLayout->addWidget(m_eventFilter);
    // The scan bar sits between the filter and the table on the table page, so it is hidden along
    // with them when the guide shows.
    tableLayout->addWidget(new MediaScanBar(m_workspace, tablePage));
    tableLayout->addWidget(m_eventTable, 1);
    setTabOrder(m_eventFilter->edit(), m_eventTable);
    m_replacementButton = new FooterButton("Set as Replacement", "arrow.triangle.2.circlepath", standard(Standard::green, palette()),
                                           [this] { m_workspace.setReplacementFromSelection(); }, tablePage);
    m_replacementButton->button()->setObjectName("setReplacementButton");
    tableLayout->addWidget(m_replacementButton);
    m_eventContent->addWidget(tablePage);
    auto *guide = new WelcomeGuide(m_eventContent);
    guide->setObjectName("eventColumnGuide");
    m_eventContent->addWidget(guide);
    layout->addWidget(m_eventContent, 1);
    return column;
}

// Keeps showTCHelp in step with the popover when the popover closes itself: without this the flag
// would stay set and the next help click would only clear it. When refresh() did the hiding the
// flag is already false, so nothing is set. The event is always passed on and never consumed.
bool AssetTablesPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_helpPopover && event->type() == QEvent::Hide && m_workspace.showTCHelp())
        m_workspace.setShowTCHelp(false);
    return QWidget::eventFilter(watched, event);
}

void AssetTablesPanel::focusProjectFilter()
{
    // ShortcutFocusReason plus selectAll lets typing replace the current filter text at once.
    m_projectFilter->edit()->setFocus(Qt::ShortcutFocusReason);
    m_projectFilter->edit()->selectAll();
}

// isVisible() is false both while the guide page shows and while any ancestor is hidden, so the
// call does nothing in either case.
void AssetTablesPanel::focusBrowserFilter()
{
    // Nothing to filter while the event column shows the guide of a project-only export.
    if (!m_eventFilter->isVisible())
        return;
    m_eventFilter->edit()->setFocus(Qt::ShortcutFocusReason);
    m_eventFilter->edit()->selectAll();
}

// Reads every shown piece of state from the workspace, so it can safely run on each notification
// and in any order relative to them.
void AssetTablesPanel::refresh()
{
    m_targetButton->button()->setEnabled(m_workspace.isSelectionInProject());
    m_replacementButton->button()->setEnabled(m_workspace.isSelectionInBrowser());
    // Checking a button in an exclusive group unchecks the other segment.
    m_modes->button(m_workspace.timelineMode() == TimelineSortMode::chronological ? 0 : 1)->setChecked(true);
    m_timecodeFix->setChecked(m_workspace.repairTimecode());
    m_compareContent->setChecked(m_workspace.compareContent());
    // While pictures and sound are compared, the button says so and waits.
    m_autoMatchButton->setEnabled(!m_workspace.isComparingContent());
    m_autoMatchButton->setText(m_workspace.isComparingContent() ? "Comparing Pictures and Sound\u2026" : "Auto-Match Stems");
    // A project-only export has no event clips; files from a media folder still fill the table.
    const bool guide = m_workspace.fcpDoc().needsWorkflowGuide() && m_workspace.media().mediaFiles().empty() && !m_workspace.media().mediaScan();
    m_eventContent->setCurrentIndex(guide ? 1 : 0);

    // Opens only when the flag is set, the popover is not already showing and the help button is
    // on screen to anchor it; the else branch closes it once the flag is cleared.
    if (m_workspace.showTCHelp() && !m_helpPopover->isVisible() && m_helpButton->isVisible()) {
        // Settles the height first, so the size used for placement is final.
        m_helpPopover->adjustSize();
        // The anchor is the bottom centre of the help button in global coordinates.
        const QPoint below = m_helpButton->mapToGlobal(QPoint(m_helpButton->width() / 2, m_helpButton->height()));
        // Centres the popover under the button with a 4 px gap.
        QRect place(QPoint(below.x() - m_helpPopover->width() / 2, below.y() + 4), m_helpPopover->size());
        // Near a screen's edge the popover moves inside rather than running off it.
        if (const QScreen *screen = m_helpButton->screen()) {
            const QRect area = screen->availableGeometry();
            // Keeps the left edge between area.left() and area.right() - width + 1, which puts the
            // right edge exactly on the area's right. Example: area right 1919, width 320, wanted
            // left 1700 gives 1600. The max() keeps the upper bound at or above the lower one when
            // the popover is wider than the area, as std::clamp requires.
            place.moveLeft(std::clamp(place.left(), area.left(), std::max(area.left(), area.right() - place.width() + 1)));
            // With no room below, the popover flips above the button, its bottom 4 px above the
            // button's top.
            if (place.bottom() > area.bottom())
                place.moveBottom(m_helpButton->mapToGlobal(QPoint(0, 0)).y() - 4);
        }
        m_helpPopover->move(place.topLeft());
        // Shown before checking, because only then does frameGeometry() report where the window
        // actually landed.
        m_helpPopover->show();
        // Some platforms place a shown window a little off what was asked: correct any overshoot.
        if (const QScreen *screen = m_helpButton->screen()) {
            const QRect area = screen->availableGeometry();
            const QRect shown = m_helpPopover->frameGeometry();
            // Positive when the right edge runs past the area, negative when the left edge does.
            // Example: shown right 1930 on an area ending at 1919 gives 11, moving it 11 px left;
            // shown left -6 gives -6, moving it 6 px right.
            const int overshoot = std::max(0, shown.right() - area.right()) - std::max(0, area.left() - shown.left());
            if (overshoot != 0)
                m_helpPopover->move(m_helpPopover->pos() - QPoint(overshoot, 0));
        }
    } else if (!m_workspace.showTCHelp() && m_helpPopover->isVisible()) {
        // Hiding fires eventFilter, but the flag is already false there, so it is not set again.
        m_helpPopover->hide();
    }
}

} // namespace Quorvane
