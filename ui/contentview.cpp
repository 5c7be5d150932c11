#include "contentview.h"

#include "aboutview.h"
#include "assettables.h"
#include "headingbar.h"
#include "preflightpanel.h"
#include "qtconvert.h"
#include "queuedrawer.h"
#include "viewparts.h"
#include "warningssheet.h"
#include "welcomeguide.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace Quorvane {

ContentView::ContentView(PlatformServices &services, QWidget *parent) : QWidget(parent), m_workspace(services)
{
    setObjectName("contentView");
    setMinimumSize(1250, 800);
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
    workingLayout->addWidget(new AssetTablesPanel(m_workspace, working), 1);
    workingLayout->addWidget(makeDivider(Qt::Horizontal, working));
    workingLayout->addWidget(new QueueDrawer(m_workspace, working));
    workingLayout->addWidget(makeDivider(Qt::Horizontal, working));
    workingLayout->addWidget(new PreflightPanel(m_workspace, working));
    m_content->addWidget(working);
    layout->addWidget(m_content, 1);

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

void ContentView::openFile(const std::filesystem::path &path)
{
    if (!m_workspace.openDocument(path))
        return;
    if (m_workspace.fcpDoc().needsWorkflowGuide()) {
        QTimer::singleShot(600, this, [this] { m_workspace.setShowProjectLevelWarning(true); });
    }
}

void ContentView::showContent()
{
    m_content->setCurrentIndex(m_workspace.fcpDoc().assets().empty() ? 0 : 1);
}

void ContentView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ContentView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ContentView::dropEvent(QDropEvent *event)
{
    if (acceptDrop(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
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
    if (!isAcceptedFile(path))
        return true;
    QTimer::singleShot(0, this, [this, path] { openFile(std::filesystem::path(path.toStdString())); });
    return true;
}

QMessageBox *ContentView::alert(const QString &title) const
{
    for (const QPointer<QMessageBox> &box : { m_successAlert, m_loadErrorAlert, m_projectAlert, m_saveErrorAlert }) {
        if (box && box->windowTitle() == title)
            return box;
    }
    return nullptr;
}

void ContentView::syncAlert(QPointer<QMessageBox> &box, bool shown, const QString &title, const QString &message,
                            const std::function<void(QMessageBox *)> &addButtons, const std::function<void(QMessageBox *)> &finished)
{
    if (shown && !box) {
        box = new QMessageBox(this);
        box->setObjectName(title);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->setWindowTitle(title);
        box->setText("<b>" + title.toHtmlEscaped() + "</b>");
        box->setTextFormat(Qt::RichText);
        box->setInformativeText(message.toHtmlEscaped().replace("\n", "<br>"));
        addButtons(box);
        QMessageBox *raw = box;
        connect(box, &QDialog::finished, this, [raw, finished] { finished(raw); });
        box->open();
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
              QStringLiteral("Successfully updated %1 instances.").arg(m_workspace.replaceCount()),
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
    syncAlert(m_loadErrorAlert, m_workspace.loadError().has_value(), "Load Error", toQString(m_workspace.loadError().value_or("")),
              [](QMessageBox *box) { box->addButton(QMessageBox::Ok); },
              [this](QMessageBox *) { m_workspace.setLoadError(std::nullopt); });
    syncAlert(m_projectAlert, m_workspace.showProjectLevelWarning(), "Project XML Detected",
              "This XML only contains clips currently placed in your timeline.\n\n"
              "To see replacement files in the Event Browser, please export an Event XML instead.",
              [](QMessageBox *box) { box->addButton("Continue", QMessageBox::RejectRole); },
              [this](QMessageBox *) { m_workspace.setShowProjectLevelWarning(false); });
    syncAlert(m_saveErrorAlert, m_workspace.saveError().has_value(), "Save Error", toQString(m_workspace.saveError().value_or("")),
              [](QMessageBox *box) { box->addButton(QMessageBox::Ok); },
              [this](QMessageBox *) { m_workspace.setSaveError(std::nullopt); });
}

} // namespace Quorvane
