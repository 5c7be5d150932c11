/*
 * A filter row above an asset table: a line edit kept in step with the workspace's project or
 * browser filter, and a label counting the rows shown against a total. Which filter it drives is
 * decided by the table's object name. Typing writes the text to the workspace. Workspace, document
 * and model-reset notifications call refresh, which copies the stored text back into the edit and
 * recounts. The edit's key presses pass through eventFilter first, so Escape, Down and Return get
 * their own handling before the edit sees them.
 */
#include "filterfield.h"

#include "assettablemodel.h"
#include "assettableview.h"
#include "qtconvert.h"
#include "theme.h"
#include "viewparts.h"
#include "workspace.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace Quorvane {

using namespace Theme;

FilterField::FilterField(Workspace &workspace, AssetTableView *table, QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_table(table)
{
    // These names come from isProject, which reads the table's object name, so the table must
    // already be named when it is passed in.
    setObjectName(isProject() ? "projectFilterField" : "browserFilterField");
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 12, 6);
    row->setSpacing(8);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(isProject() ? "projectFilter" : "browserFilter");
    m_edit->setPlaceholderText("Filter by name");
    m_edit->setAccessibleName(isProject() ? "Filter project clips by name" : "Filter event clips by name");
    m_edit->setClearButtonEnabled(true);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    m_count = makeLabel(QString(), Theme::font(TextStyle::subheadline), this);
    m_count->setObjectName(isProject() ? "projectFilterCount" : "browserFilterCount");
    setTextColour(m_count, semantic(Semantic::secondary, palette()));
    row->addWidget(m_count);

    // The stored filter is written only when it differs from the edit's text. When refresh sets
    // the edit's text, textChanged fires again, and this check keeps that echo from writing the
    // same value back.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        const std::string wanted = toStdString(text);
        if (wanted != filterText())
            setFilterText(wanted);
    });
    // The shown count is the model's row count, so the label is recounted after every reset of the
    // table's model.
    connect(m_table->model(), &QAbstractItemModel::modelReset, this, &FilterField::refresh);
    m_workspaceChanges = m_workspace.subscribe([this](const WorkspaceField &field) {
        // The browser total also counts media files that are not in the document, so a media-file
        // change refreshes the browser field only.
        if (field == (isProject() ? WorkspaceField::projectFilter : WorkspaceField::browserFilter)
            || (!isProject() && field == WorkspaceField::mediaFiles))
            refresh();
    });
    m_documentChanges = m_workspace.fcpDoc().subscribe([this](const DocumentField &) { refresh(); });
    refresh();
}

bool FilterField::isProject() const
{
    // Only a table named "projectTable" puts the field in project mode; any other name means
    // browser mode.
    return m_table->objectName() == "projectTable";
}

const std::string &FilterField::filterText() const
{
    return isProject() ? m_workspace.projectFilter() : m_workspace.browserFilter();
}

void FilterField::setFilterText(const std::string &text)
{
    if (isProject())
        m_workspace.setProjectFilter(text);
    else
        m_workspace.setBrowserFilter(text);
}

void FilterField::refresh()
{
    const QString text = toQString(filterText());
    if (m_edit->text() != text)
        m_edit->setText(text);
    // Counted, not copied: this runs on every keystroke.
    const FCPXMLDocument &document = m_workspace.fcpDoc();
    const auto used = static_cast<size_t>(std::count_if(document.assets().begin(), document.assets().end(), [&](const MediaAsset &asset) {
        return document.usedAssetIDs().count(asset.id()) > 0;
    }));
    // For example, with 10 assets of which 4 are used, and 3 media files not in the document: the
    // project total is 4 and the browser total is 10 - 4 + 3 = 9, so 2 visible browser rows read
    // "2 of 9".
    const size_t total = isProject() ? used : document.assets().size() - used + filesNotInDocument(document, m_workspace.media().mediaFiles()).size();
    m_count->setText(QStringLiteral("%1 of %2").arg(m_table->model()->rowCount()).arg(total));
}

bool FilterField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Escape on an empty field is not consumed and passes on as usual.
        if (key->key() == Qt::Key_Escape && !m_edit->text().isEmpty()) {
            m_edit->clear();
            return true;
        }
        // Only the bare keys move focus; with any modifier held, the key goes to the edit.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers() == Qt::NoModifier) {
            // Into the table, on its first row: Down from the field is the step to the rows.
            m_table->setFocus(Qt::TabFocusReason);
            // Row 0 is selected only when nothing is selected yet, so an existing selection is
            // kept; an empty table just takes focus.
            if (m_table->model()->rowCount() > 0 && m_table->selectionModel()->selectedRows().isEmpty()) {
                m_table->selectionModel()->setCurrentIndex(m_table->model()->index(0, 0),
                                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Quorvane
