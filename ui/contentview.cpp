#include "contentview.h"

#include "aboutview.h"
#include "assettables.h"
#include "assettableview.h"
#include "choosersheet.h"
#include "headingbar.h"
#include "preflightpanel.h"
#include "qtconvert.h"
#include "relinkactions.h"
#include "remapsheet.h"
#include "theme.h"
#include "queuedrawer.h"
#include "viewparts.h"
#include "warningssheet.h"
#include "welcomeguide.h"

#include <QDragEnterEvent>
#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>

namespace Quorvane {

ContentView::ContentView(PlatformServices &services, QWidget *parent) : QWidget(parent), m_workspace(services)
{
    setObjectName("contentView");
    setMinimumSize(1250, 800);
    // Some desktop themes draw disabled text nearly as bright as enabled text (dark ones
    // especially): a control that does nothing must look it.
    QPalette dimmed = palette();
    for (QPalette::ColorRole role : { QPalette::ButtonText, QPalette::WindowText, QPalette::Text }) {
        const QColor active = dimmed.color(QPalette::Active, role);
        dimmed.setColor(QPalette::Disabled, role,
                        Theme::flattened(Theme::withOpacity(active, 0.38), dimmed.color(QPalette::Active, QPalette::Window)));
    }
    setPalette(dimmed);
    setAcceptDrops(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new HeadingBar(m_workspace, this));
    layout->addWidget(makeDivider(Qt::Horizontal, this));

    m_content = new QStackedWidget(this);
    m_content->setObjectName("contentStack");
    m_content->addWidget(new WelcomeGuide(m_content));
    auto *working = new QWidget(m_content);
    working->setObjectName("workingArea");
    auto *workingLayout = new QVBoxLayout(working);
    workingLayout->setContentsMargins(0, 0, 0, 0);
    workingLayout->setSpacing(0);
    m_tables = new AssetTablesPanel(m_workspace, working);
    workingLayout->addWidget(m_tables, 1);
    workingLayout->addWidget(makeDivider(Qt::Horizontal, working));
    m_queue = new QueueDrawer(m_workspace, working);
    workingLayout->addWidget(m_queue);
    workingLayout->addWidget(makeDivider(Qt::Horizontal, working));
    m_preflight = new PreflightPanel(m_workspace, working);
    workingLayout->addWidget(m_preflight);
    m_content->addWidget(working);
    for (WelcomeGuide *guide : findChildren<WelcomeGuide *>())
        connect(guide, &WelcomeGuide::openRequested, this, &ContentView::openRequested);
    layout->addWidget(m_content, 1);

    // The main actions: shortcuts anywhere in the window, named in the buttons' tooltips.
    m_actions = new RelinkActions(m_workspace, this);
    auto tip = [this](const char *button, const QString &text, const QAction *action) {
        if (auto *found = findChild<QAbstractButton *>(QString::fromLatin1(button)))
            found->setToolTip(RelinkActions::withShortcut(text, action));
    };
    tip("setTargetButton", "Set as Target", m_actions->setTarget());
    tip("setReplacementButton", "Set as Replacement", m_actions->setReplacement());
    tip("addPairButton", "Add Pair", m_actions->addPair());
    tip("autoMatchButton", "Matches offline clips by filename stem + compatible frame rate", m_actions->autoMatch());
    tip("executeSinglePairButton", "Execute Single Pair", m_actions->executeSinglePair());
    tip("executeQueueButton", "Execute Relink Queue", m_actions->executeQueue());
    tip("clearQueueButton", "Clear Queue", m_actions->clearQueue());
    connect(m_actions->findInProject(), &QAction::triggered, m_tables, &AssetTablesPanel::focusProjectFilter);
    connect(m_actions->findInEvent(), &QAction::triggered, m_tables, &AssetTablesPanel::focusBrowserFilter);
    connect(m_preflight, &PreflightPanel::blockedPairChosen, m_queue, &QueueDrawer::revealPair);
    setKeyboardOrder();

    m_documentChanges = m_workspace.fcpDoc().subscribe([this](const DocumentField &field) {
        if (field == DocumentField::assets)
            showContent();
    });
    m_workspaceChanges = m_workspace.subscribe([this](const WorkspaceField &field) {
        switch (field) {
        case WorkspaceField::showAbout:
        case WorkspaceField::showWarningsSheet:
        case WorkspaceField::pendingPair:
        case WorkspaceField::showSuccessAlert:
        case WorkspaceField::loadError:
        case WorkspaceField::showProjectLevelWarning:
        case WorkspaceField::saveError:
        case WorkspaceField::showChanges:
        case WorkspaceField::autoMatchSummary:
        case WorkspaceField::chooserTarget:
        case WorkspaceField::unsavedQuestion:
        case WorkspaceField::blockedBatch:
        case WorkspaceField::mediaNotice:
        case WorkspaceField::remapRequest:
            // After the operation that changed them has finished.
            QTimer::singleShot(0, this, &ContentView::syncPresentations);
            break;
        default:
            break;
        }
    });
    showContent();
}

ContentView::~ContentView()
{
    // The panels unsubscribe as they go; the workspace outlives them within this object.
    m_workspaceChanges.reset();
    m_documentChanges.reset();
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

bool ContentView::isAcceptedFile(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == "fcpxml" || extension == "fcpxmld" || extension == "fcpmld";
}

void ContentView::setKeyboardOrder()
{
    // Reading order: the heading, each table's controls, filter, table and button, the queue,
    // then the execute buttons. The cards are put after "Clear" as they come and go.
    const char *order[] = { "projectPicker", "closeDocumentButton", "feedbackButton", "aboutButton", "projectFilter",
                            "projectTable", "setTargetButton", "addMediaFolderButton", "autoMatchButton", "compareContentCheckBox", "timecodeFixCheckBox",
                            "timecodeHelpButton", "browserFilter", "cancelMediaScanButton", "eventTable", "setReplacementButton", "addPairButton",
                            "clearQueueButton", "blockedPairLine", "executeSinglePairButton", "executeQueueButton" };
    QWidget *previous = nullptr;
    for (const char *name : order) {
        QWidget *widget = findChild<QWidget *>(QString::fromLatin1(name));
        if (!widget)
            continue;
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
    // The mode picker's segments sit between the heading and the project filter.
    QWidget *segmentsBefore = findChild<QWidget *>("aboutButton");
    if (auto *picker = findChild<QWidget *>("timelineModePicker")) {
        for (QAbstractButton *segment : picker->findChildren<QAbstractButton *>()) {
            setTabOrder(segmentsBefore, segment);
            segmentsBefore = segment;
        }
    }
}

void ContentView::refuseFile(const std::filesystem::path &path)
{
    // The open document stays: only a file that loads takes its place.
    m_workspace.setLoadError("\u201C" + path.filename().string()
                             + "\u201D is not a Final Cut Pro XML file. Quorvane opens .fcpxml files and .fcpxmld bundles "
                               "exported from Final Cut Pro (File > Export XML).");
}

void ContentView::openFile(const std::filesystem::path &path)
{
    // Asked before the file is read: an unsaved result is the editor's to keep or drop.
    m_workspace.whenResultIsSafe(GuardedAction::openFile, [this, path] { openNow(path); });
}

void ContentView::openNow(const std::filesystem::path &path)
{
    if (!m_workspace.openDocument(path))
        return;
    // The keyboard starts in the project table: never on "Close Document", where Space (an
    // editor's play key) would close the document.
    m_tables->projectTable()->setFocus(Qt::OtherFocusReason);
    if (m_workspace.fcpDoc().needsWorkflowGuide()) {
        QTimer::singleShot(600, this, [this] { m_workspace.setShowProjectLevelWarning(true); });
    }
}

void ContentView::showContent()
{
    m_content->setCurrentIndex(m_workspace.fcpDoc().assets().empty() ? 0 : 1);
}

// Drops are taken as Copy, never Move: a drag source that honours Move could delete the export.
void ContentView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void ContentView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls() && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void ContentView::dropEvent(QDropEvent *event)
{
    if ((event->possibleActions() & Qt::CopyAction) && acceptDrop(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool ContentView::acceptDrop(const QMimeData &data)
{
    const QList<QUrl> urls = data.urls();
    if (urls.isEmpty())
        return false;
    // Only the first item counts; anything that is not a local file of an accepted kind is
    // ignored, though the drop itself was accepted.
    const QUrl url = urls.first();
    if (!url.isLocalFile())
        return true;
    const QString path = url.toLocalFile();
    if (isAcceptedFile(path)) {
        QTimer::singleShot(0, this, [this, path] { openFile(std::filesystem::path(path.toStdString())); });
        return true;
    }
    // Folders dropped on an open document are media folders, each of them.
    if (!m_workspace.fcpDoc().assets().empty() && QFileInfo(path).isDir()) {
        for (const QUrl &dropped : urls) {
            const QString folder = dropped.toLocalFile();
            if (dropped.isLocalFile() && QFileInfo(folder).isDir() && !isAcceptedFile(folder))
                m_workspace.media().addMediaFolder(std::filesystem::path(folder.toStdString()));
        }
    }
    return true;
}

QMessageBox *ContentView::alert(const QString &title) const
{
    for (const QPointer<QMessageBox> &box : { m_successAlert, m_loadErrorAlert, m_projectAlert, m_saveErrorAlert, m_autoMatchAlert,
                                              m_unsavedAlert, m_mediaAlert }) {
        if (box && box->windowTitle() == title)
            return box;
    }
    return nullptr;
}

void ContentView::syncAlert(QPointer<QMessageBox> &box, bool shown, const QString &title, const QString &message,
                            const std::function<void(QMessageBox *)> &addButtons, const std::function<void(QMessageBox *)> &finished)
{
    if (shown && !box) {
        // An alert raised while the window is not on screen yet (a file opened at start-up)
        // waits for it, so that it opens centred on the window.
        const QWindow *handle = window()->windowHandle();
        if (!window()->isVisible() || !handle || !handle->isExposed()) {
            QTimer::singleShot(50, this, &ContentView::syncPresentations);
            return;
        }
        box = new QMessageBox(this);
        box->setObjectName(title);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->setWindowTitle(title);
        // Every text as it is: names and messages come from files ("Cut & Color", "<b>").
        box->setTextFormat(Qt::PlainText);
        box->setText(title);
        box->setInformativeText(message);
        if (auto *label = box->findChild<QLabel *>("qt_msgbox_label")) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        if (auto *label = box->findChild<QLabel *>("qt_msgbox_informativelabel")) {
            label->setTextFormat(Qt::PlainText);
            label->setMinimumWidth(320); // a message of several lines reads as a paragraph
        }
        addButtons(box);
        // Escape and the close button answer every alert: as its Cancel or Dismiss where it has
        // one, else as its OK.
        if (!box->escapeButton()) {
            QAbstractButton *escape = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                const QMessageBox::ButtonRole role = box->buttonRole(button);
                if (role == QMessageBox::RejectRole || role == QMessageBox::NoRole)
                    escape = button;
                else if (!escape && role == QMessageBox::AcceptRole)
                    escape = button;
            }
            if (escape)
                box->setEscapeButton(escape);
        }
        QMessageBox *raw = box;
        connect(box, &QDialog::finished, this, [raw, finished] { finished(raw); });
        box->open();
        // Centred on the window, whatever the window manager would do with a dialog that only
        // took its final size while opening.
        box->adjustSize();
        box->move(window()->frameGeometry().center() - QPoint(box->frameGeometry().width() / 2, box->frameGeometry().height() / 2));
    } else if (!shown && box) {
        box->close();
    }
}

void ContentView::syncPresentations()
{
    // About
    if (m_workspace.showAbout() && !m_about) {
        m_about = new AboutView(this);
        m_about->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_about, &QDialog::finished, this, [this] { m_workspace.setShowAbout(false); });
        m_about->open();
    } else if (!m_workspace.showAbout() && m_about) {
        m_about->close();
    }

    // The warnings of the pending pair
    const auto &pending = m_workspace.pendingPair();
    if (m_workspace.showWarningsSheet() && pending && !m_warnings) {
        const MatchPair pair = *pending;
        m_warnings = new WarningsSheet(m_workspace.warningsOf(pair),
                                       [this, pair] { m_workspace.confirmPendingPair(pair); },
                                       [this] { m_workspace.cancelPendingPair(); }, this);
        m_warnings->setAttribute(Qt::WA_DeleteOnClose);
        m_warnings->open();
    } else if (!m_workspace.showWarningsSheet() && m_warnings) {
        m_warnings->close();
    }

    syncAlert(m_successAlert, m_workspace.showSuccessAlert(), "Relink Complete",
              toQString(m_workspace.resultMessage()),
              [](QMessageBox *box) {
                  box->addButton("Save XML", QMessageBox::AcceptRole)->setObjectName("saveXMLButton");
                  box->addButton("Dismiss", QMessageBox::RejectRole)->setObjectName("dismissButton");
                  box->addButton("Show Changes\u2026", QMessageBox::ActionRole)->setObjectName("showChangesButton");
              },
              [this](QMessageBox *box) {
                  const QString clicked = box->clickedButton() ? box->clickedButton()->objectName() : QString();
                  m_workspace.setShowSuccessAlert(false);
                  if (clicked == "saveXMLButton")
                      m_workspace.saveResult();
                  else if (clicked == "showChangesButton")
                      m_workspace.setShowChanges(true);
              });

    // The change list; closing it brings "Relink Complete" back, so the result can still be saved.
    if (m_workspace.showChanges() && !m_changesSheet) {
        m_changesSheet = new ChangesSheet(m_workspace, this);
        m_changesSheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_changesSheet, &QDialog::finished, this, [this] {
            m_workspace.setShowChanges(false);
            m_workspace.setShowSuccessAlert(true);
        });
        m_changesSheet->open();
    } else if (!m_workspace.showChanges() && m_changesSheet) {
        m_changesSheet->close();
    }
    // Several targets with one replacement, some blocked: each named with its reasons, and how
    // many pairs were queued.
    if (m_workspace.blockedBatch() && !m_batchSheet) {
        const BlockedBatch &batch = *m_workspace.blockedBatch();
        std::vector<ReplaceWarning> rows;
        for (const auto &[name, warnings] : batch.blocked) {
            for (const ReplaceWarning &warning : warnings) {
                rows.emplace_back(warning.kind, "\u201C" + name + "\u201D: " + warning.message, true);
                rows.back().detail = warning.detail;
            }
        }
        const QString intro = QStringLiteral("%1 of %2 pairs with \u201C%3\u201D %4 queued. %5")
                                      .arg(batch.queued)
                                      .arg(batch.queued + batch.blocked.size())
                                      .arg(toQString(batch.replacementName))
                                      .arg(batch.queued == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                                      .arg(batch.blocked.size() == 1 ? QStringLiteral("This target cannot take it:")
                                                                     : QStringLiteral("These targets cannot take it:"));
        m_batchSheet = new WarningsSheet(rows, {}, [this] { m_workspace.dismissBlockedBatch(); }, this, intro);
        m_batchSheet->setObjectName("blockedBatchSheet");
        m_batchSheet->setAttribute(Qt::WA_DeleteOnClose);
        m_batchSheet->open();
    } else if (!m_workspace.blockedBatch() && m_batchSheet) {
        m_batchSheet->close();
    }

    // Before an action that would drop an unsaved result, or a queue not relinked yet.
    const bool isAboutQueue = m_workspace.unsavedQuestion() && m_workspace.unsavedQuestion()->isAboutQueue;
    syncAlert(m_unsavedAlert, m_workspace.unsavedQuestion().has_value(),
              toQString(m_workspace.unsavedQuestion() ? m_workspace.unsavedQuestion()->text : std::string()),
              isAboutQueue ? toQString(m_workspace.unsavedQuestion()->detail)
                           : QStringLiteral("The relinked XML of \u201C%1\u201D has not been saved; without saving, its relinks are lost.")
                                     .arg(toQString(m_workspace.documentPath().filename().string())),
              [isAboutQueue](QMessageBox *box) {
                  if (!isAboutQueue)
                      box->addButton("Save\u2026", QMessageBox::AcceptRole)->setObjectName("saveButton");
                  box->addButton(isAboutQueue ? "Quit" : "Discard", QMessageBox::DestructiveRole)->setObjectName("discardButton");
                  QAbstractButton *cancel = box->addButton("Cancel", QMessageBox::RejectRole);
                  cancel->setObjectName("cancelButton");
                  box->setEscapeButton(cancel);
                  box->setDefaultButton(qobject_cast<QPushButton *>(isAboutQueue ? cancel : box->buttons().first()));
              },
              [this](QMessageBox *box) {
                  const QString clicked = box->clickedButton() ? box->clickedButton()->objectName() : QString();
                  // Let go of this box first: the answer may ask the next question at once.
                  m_unsavedAlert.clear();
                  m_workspace.answerUnsavedQuestion(clicked == "saveButton"      ? Workspace::UnsavedAnswer::save
                                                    : clicked == "discardButton" ? Workspace::UnsavedAnswer::discard
                                                                                 : Workspace::UnsavedAnswer::cancel);
              });

    // What Auto-Match left for a choice, or why it found nothing; "Choose…" opens the chooser on
    // the first target that needs one.
    syncAlert(m_autoMatchAlert, m_workspace.autoMatchSummary().has_value() && !m_chooser, "Auto-Match",
              toQString(m_workspace.autoMatchSummary().value_or("")),
              [this](QMessageBox *box) {
                  if (!m_workspace.choices().empty())
                      box->addButton("Choose\u2026", QMessageBox::AcceptRole)->setObjectName("chooseFromSummaryButton");
                  box->addButton(QMessageBox::Ok)->setObjectName("okButton");
                  box->setDefaultButton(qobject_cast<QPushButton *>(box->buttons().first()));
              },
              [this](QMessageBox *box) {
                  const bool choose = box->clickedButton() && box->clickedButton()->objectName() == "chooseFromSummaryButton";
                  m_workspace.dismissAutoMatchSummary();
                  if (choose && !m_workspace.choices().empty())
                      m_workspace.openChooser(m_workspace.choices().front().target.id());
              });

    // The candidates of one target.
    if (m_workspace.chooser().target() && !m_chooser) {
        m_chooser = new ChooserSheet(m_workspace, this);
        m_chooser->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_chooser, &QDialog::finished, this, [this] { m_workspace.closeChooser(); });
        m_chooser->open();
    } else if (!m_workspace.chooser().target() && m_chooser) {
        m_chooser->close();
    }

    // The remap sheet, and what a media folder's scan has to say.
    if (m_workspace.remapRequest() && !m_remapSheet) {
        m_remapSheet = new RemapSheet(m_workspace, this);
        m_remapSheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_remapSheet, &QDialog::finished, this, [this] { m_workspace.remap().close(); });
        m_remapSheet->open();
    } else if (!m_workspace.remapRequest() && m_remapSheet) {
        m_remapSheet->close();
    }
    syncAlert(m_mediaAlert, m_workspace.media().mediaNotice().has_value(), "Media Folder", toQString(m_workspace.media().mediaNotice().value_or("")),
              [](QMessageBox *box) { box->addButton(QMessageBox::Ok); },
              [this](QMessageBox *) { m_workspace.media().dismissMediaNotice(); });

    syncAlert(m_loadErrorAlert, m_workspace.loadError().has_value(), "Load Error", toQString(m_workspace.loadError().value_or("")),
              [](QMessageBox *box) { box->addButton(QMessageBox::Ok); },
              [this](QMessageBox *) { m_workspace.setLoadError(std::nullopt); });
    syncAlert(m_projectAlert, m_workspace.showProjectLevelWarning(), "Project XML Detected",
              "This XML only contains clips currently placed in your timeline.\n\n"
              "To see replacement files in the Event Browser, please export an Event XML instead.",
              [](QMessageBox *box) { box->addButton("Continue", QMessageBox::RejectRole); },
              [this](QMessageBox *) { m_workspace.setShowProjectLevelWarning(false); });
    // After a failed save the result is still there: the question that asked for the save, else
    // "Relink Complete", comes back to try again.
    syncAlert(m_saveErrorAlert, m_workspace.saveError().has_value(), "Save Error", toQString(m_workspace.saveError().value_or("")),
              [](QMessageBox *box) { box->addButton(QMessageBox::Ok); },
              [this](QMessageBox *) { m_workspace.dismissSaveError(); });
}

} // namespace Quorvane
