/*
 * The top bar of the window: a mark, the project title with a project picker and a close button, a
 * line giving the resource count and XML version, and Feedback and About buttons. The constructor
 * builds the layout once and wires each control to a workspace request. refresh rewrites every
 * text, picker entry and visibility from the document; it runs at construction and on each
 * document change. The picker is rebuilt each time with its signals blocked, and the index a user
 * activates is passed to requestSelectProject.
 */
#include "headingbar.h"

#include "qtconvert.h"
#include "symbols.h"
#include "theme.h"
#include "viewparts.h"
#include "workspace.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Quorvane {

using namespace Theme;

QString HeadingBar::defaultTitle()
{
    // Used as the title whenever the document's project name is empty.
    return QStringLiteral("Vextrane ZUDERA+");
}

HeadingBar::HeadingBar(Workspace &workspace, QWidget *parent) : QWidget(parent), m_workspace(workspace)
{
    setObjectName("headingBar");
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(25, 25, 25, 25);
    row->setSpacing(20);

    // The mark: the clapper on an accent-tinted rounded square.
    auto *mark = new RoundedPanel(12, [](const QPalette &p) { return withOpacity(accent(p), 0.12); }, this);
    // A fixed 60 by 60 square with a 12-pixel corner radius, holding a 30-point symbol centred on
    // it.
    mark->setFixedSize(60, 60);
    auto *markLayout = new QVBoxLayout(mark);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->addWidget(new SymbolView("movieclapper.fill", 30, [](const QPalette &p) { return accent(p); }, mark), 0, Qt::AlignCenter);
    row->addWidget(mark);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(25);
    // A long project name is shortened with "…"; its tooltip then gives the whole name.
    m_title = new ElidedLabel(this);
    m_title->setFont(systemFont(26, QFont::Bold));
    m_title->setFullText(defaultTitle());
    m_title->setObjectName("titleLabel");
    titleRow->addWidget(m_title);
    // An export with several projects: which timeline the window works on.
    m_projectPicker = new QComboBox(this);
    m_projectPicker->setObjectName("projectPicker");
    m_projectPicker->setAccessibleName("Project");
    m_projectPicker->setToolTip("The project whose timeline is relinked");
    m_projectPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_projectPicker->setMaximumWidth(320);
    connect(m_projectPicker, &QComboBox::activated, this, [this](int index) {
        // The picker shows the project worked on until the switch happens (after the editor's
        // answer, when a result is unsaved).
        m_projectPicker->setCurrentIndex(static_cast<int>(m_workspace.fcpDoc().selectedProject()));
        // A negative index is ignored.
        if (index >= 0)
            m_workspace.requestSelectProject(static_cast<size_t>(index));
    });
    titleRow->addWidget(m_projectPicker);
    m_closeButton = new QPushButton(Symbols::icon("xmark.circle", standard(Standard::red, palette())), "Close Document", this);
    m_closeButton->setObjectName("closeDocumentButton");
    // Reached with Tab only: it never takes the keyboard by itself, so Space cannot close the
    // document by surprise.
    m_closeButton->setFocusPolicy(Qt::TabFocus);
    m_closeButton->setFont(systemFont(13, QFont::Bold));
    m_closeButton->setStyleSheet("QPushButton { padding: 3px 6px; }");
    tintButton(m_closeButton, standard(Standard::red, palette()));
    connect(m_closeButton, &QPushButton::clicked, this, [this] { m_workspace.requestCloseDocument(); });
    titleRow->addWidget(m_closeButton);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);

    auto *summary = new QHBoxLayout;
    summary->setSpacing(10);
    const QFont summaryFont = systemFont(14);
    auto secondaryColour = [](const QPalette &p) { return semantic(Semantic::secondary, p); };
    QWidget *count = makeIconLabel("square.3.layers.3d.down.right", QString(), summaryFont, secondaryColour, this);
    // The text label inside the icon-and-label composite is found by its object name "text", so
    // that child must keep this name.
    m_count = count->findChild<QLabel *>("text");
    m_count->setObjectName("resourceCountLabel");
    setTextColour(m_count, semantic(Semantic::secondary, palette()));
    summary->addWidget(count);
    QLabel *bullet = makeLabel(QStringLiteral("\u2022"), summaryFont, this);
    setTextColour(bullet, semantic(Semantic::secondary, palette()));
    summary->addWidget(bullet);
    m_version = makeLabel(QString(), summaryFont, this);
    m_version->setObjectName("versionLabel");
    setTextColour(m_version, semantic(Semantic::secondary, palette()));
    summary->addWidget(m_version);
    summary->addStretch(1);
    texts->addLayout(summary);
    row->addLayout(texts);
    row->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *feedback = new QPushButton(Symbols::icon("envelope", accent(palette())), "Feedback", this);
    feedback->setObjectName("feedbackButton");
    connect(feedback, &QPushButton::clicked, this, [this] { m_workspace.sendFeedback(); });
    auto *about = new QPushButton(Symbols::icon("info.circle", accent(palette())), "About", this);
    about->setObjectName("aboutButton");
    connect(about, &QPushButton::clicked, this, [this] { m_workspace.setShowAbout(true); });
    buttons->addWidget(feedback);
    buttons->addWidget(about);
    row->addLayout(buttons);

    m_documentChanges = m_workspace.fcpDoc().subscribe([this](const DocumentField &) { refresh(); });
    refresh();
}

void HeadingBar::refresh()
{
    const FCPXMLDocument &document = m_workspace.fcpDoc();
    m_title->setFullText(document.projectName().empty() ? defaultTitle() : toQString(document.projectName()));
    // The close button and the picker are shown only once the document has assets, so an empty
    // document shows neither.
    m_closeButton->setVisible(!document.assets().empty());
    // For example, 12 assets read "12 Resources".
    m_count->setText(QString::number(document.assets().size()) + " Resources");
    m_version->setText("v" + toQString(document.version()) + " XML");

    // Blocks the picker's signals until the end of refresh, so clearing, refilling and setting the
    // index emit nothing to its listeners.
    const QSignalBlocker quiet(m_projectPicker);
    m_projectPicker->clear();
    // A long name ends in "…" (never cut mid-letter); the list's tooltip gives it whole.
    const QFontMetrics metrics(m_projectPicker->font());
    // With the 320-pixel maximum width set above, names are elided to fit in 272 pixels.
    const int room = m_projectPicker->maximumWidth() - 48;
    for (const std::string &name : document.projectNames()) {
        const QString whole = toQString(name);
        m_projectPicker->addItem(metrics.elidedText(whole, Qt::ElideRight, room));
        // The row just added is at count() - 1, and it keeps the whole name as its tooltip.
        m_projectPicker->setItemData(m_projectPicker->count() - 1, whole, Qt::ToolTipRole);
    }
    // The rows follow the order of projectNames, so the document's project index is also the
    // picker's row.
    m_projectPicker->setCurrentIndex(static_cast<int>(document.selectedProject()));
    // The picker appears only when the document has more than one project and at least one asset.
    m_projectPicker->setVisible(document.projectNames().size() > 1 && !document.assets().empty());
}

} // namespace Quorvane
