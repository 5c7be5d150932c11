/*
 * Shows one kind of asset (project or event) from an AssetTableModel and keeps its selection in
 * two-way sync with the workspace. User edits become the workspace's selected ids through
 * selectionEdited; workspace changes are mirrored back through showSelectionFromWorkspace, with
 * m_applyingSelection blocking the echo. Header clicks rewrite the workspace's sort keys, and the
 * header indicator follows the first key through the workspace subscription. Fixed column widths
 * are set once; the name and folder columns are recomputed on each resize and model reset. Project
 * rows open a chooser on double-click, and event rows offer a context menu.
 */
#include "assettableview.h"

#include "assetcelldelegate.h"
#include "qtconvert.h"
#include "workspace.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <unordered_map>

namespace Quorvane {

AssetTableView::AssetTableView(Workspace &workspace, AssetTableModel::Kind kind, QWidget *parent)
    : QTableView(parent), m_workspace(workspace), m_model(new AssetTableModel(workspace, kind, this))
{
    const bool isProject = kind == AssetTableModel::Kind::project;
    setObjectName(isProject ? "projectTable" : "eventTable");
    setAccessibleName(isProject ? "Project Timeline" : "Event Browser");
    // The model must be set before the selectionModel() connection below, because a view has a
    // selection model only once it has a model.
    setModel(m_model);
    setItemDelegate(new AssetCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // Tab leaves the table for the next control; arrows move within it.
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setMinimumSectionSize(30);

    // Ideal column widths: name 240 (project) or 180 (event), format 55, duration 100, fps 75;
    // "Res" gets 90 so that 3840×2160 fits in the desktop's wider fonts; the folder last, 120.
    const std::vector<int> widths = isProject ? std::vector<int> { 240, 55, 100, 90, 75, 120 } : std::vector<int> { 40, 180, 55, 100, 90, 75, 120 };
    // The event table has one more leading 40 px column; each width goes to the section with the
    // same index.
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        horizontalHeader()->resizeSection(c, widths[static_cast<size_t>(c)]);
    // No header or typical value is ever cut, whatever the style's font and padding ("Status"
    // and "15000 frames" in a dark theme).
    const QFontMetrics metrics(font());
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int wanted = horizontalHeader()->sectionSizeHint(c);
        if (const auto attribute = m_model->columnAttribute(c)) {
            switch (*attribute) {
            case AssetAttribute::durationFrames: wanted = std::max(wanted, metrics.horizontalAdvance("00000 frames") + 16); break;
            case AssetAttribute::resolution: wanted = std::max(wanted, metrics.horizontalAdvance("0000\u00D70000") + 16); break;
            case AssetAttribute::frameRateDisplay: wanted = std::max(wanted, metrics.horizontalAdvance("00.00 fps") + 30); break;
            default: break;
            }
        }
        horizontalHeader()->resizeSection(c, std::max(horizontalHeader()->sectionSize(c), wanted));
    }

    // The name and the folder share the rest (layoutNameAndFolder), on every resize and reload.
    horizontalHeader()->setStretchLastSection(false);
    // Connected before the selection restore, so on a reset the widths are measured from the new
    // rows first.
    connect(m_model, &QAbstractItemModel::modelReset, this, &AssetTableView::measureFolderColumn);
    // The model may already hold rows when the view is built, so the first measurement cannot wait
    // for a reset.
    measureFolderColumn();

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &AssetTableView::headerClicked);
    // Every selection change, from the user or the program, reaches selectionEdited; the guard
    // flag there tells them apart.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &AssetTableView::selectionEdited);
    // A reset (a new document) drops the selection; the workspace's ids stay until it clears them.
    connect(m_model, &QAbstractItemModel::modelReset, this, &AssetTableView::showSelectionFromWorkspace);

    if (isProject) {
        // A target's candidates, best first: what a double-click on its row asks for.
        connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
            // The asset id comes from whichever cell was double-clicked, using the model's
            // AssetIDRole.
            m_workspace.openChooser(m_model->data(index, AssetTableModel::AssetIDRole).toString().toStdString());
        });
    } else {
        setContextMenuPolicy(Qt::CustomContextMenu);
        // A fresh menu is built per request: an empty one is never shown and is freed with
        // deleteLater, while a shown one frees itself on close through WA_DeleteOnClose.
        connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            QMenu *menu = makeContextMenu(this);
            if (!menu->isEmpty())
                menu->popup(viewport()->mapToGlobal(at));
            else
                menu->deleteLater();
        });
    }

    m_workspaceChanges = m_workspace.subscribe([this, isProject](const WorkspaceField &field) {
        // Each view reacts only to its own kind's selection and sort fields; the two checks are
        // independent, so one field can trigger at most one of them.
        if (field == (isProject ? WorkspaceField::selectedProjectIDs : WorkspaceField::selectedBrowserIDs))
            showSelectionFromWorkspace();
        if (field == (isProject ? WorkspaceField::projectSortOrder : WorkspaceField::browserSortOrder))
            showSortIndicator();
    });
    // Shows the sort keys that were already in the workspace before any change is notified.
    showSortIndicator();
}

const std::set<std::string> &AssetTableView::workspaceSelection() const
{
    // Returns a reference into the workspace, so it reflects any later change to that set.
    return m_model->kind() == AssetTableModel::Kind::project ? m_workspace.selectedProjectIDs() : m_workspace.selectedBrowserIDs();
}

std::set<std::string> AssetTableView::selectedIDs() const
{
    // Collected into a set, so the result compares directly with the workspace's set whatever the
    // row order.
    std::set<std::string> ids;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        ids.insert(m_model->assetAt(index.row()).id());
    return ids;
}

void AssetTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    layoutNameAndFolder();
}

void AssetTableView::measureFolderColumn()
{
    // The folder is always the last column.
    const int folderColumn = m_model->columnCount() - 1;
    const QFontMetrics metrics(font());
    // The first rows tell: a card folder's labels are alike in length.
    const int header = horizontalHeader()->sectionSizeHint(folderColumn); // its title is never cut
    // Starts from the header's hint, so the folder column is never narrower than its title.
    int wanted = header;
    // At most the first 500 rows are measured, which bounds the cost on large models.
    for (int row = 0; row < std::min(m_model->rowCount(), 500); ++row)
        wanted = std::max(wanted, metrics.horizontalAdvance(m_model->index(row, folderColumn).data().toString()) + 16);
    m_folderHeader = header;
    // Keeps the wanted width between the header's hint and 160 px, or the header's hint when that
    // is wider. Example: header 60 and longest label 230 give 160. This keeps m_folderHeader ≤
    // m_folderWanted, which the clamp in layoutNameAndFolder needs.
    m_folderWanted = std::clamp(wanted, header, std::max(header, 160));
    layoutNameAndFolder();
}

void AssetTableView::layoutNameAndFolder()
{
    const int nameColumn = m_model->columnOf(AssetAttribute::displayName);
    const int folderColumn = m_model->columnCount() - 1;
    int others = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (c != nameColumn && c != folderColumn)
            others += horizontalHeader()->sectionSize(c);
    }
    // available is the viewport width minus every column except the name and the folder.
    const int available = viewport()->width() - others;
    constexpr int nameMinimum = 140;
    // The folder gives up width first, down to its header's width, so the name keeps 140. Example:
    // available 500 and wanted 160 give folder 160 and name 340; available 200 gives folder 60 and
    // name 140.
    const int folder = std::clamp(available - nameMinimum, m_folderHeader, m_folderWanted);
    horizontalHeader()->resizeSection(folderColumn, folder);
    // When available is very small, the name still keeps 140 and the columns overflow the
    // viewport.
    horizontalHeader()->resizeSection(nameColumn, std::max(nameMinimum, available - folder));
}

void AssetTableView::selectionEdited()
{
    // A selection made by showSelectionFromWorkspace is not written back.
    if (m_applyingSelection)
        return;
    std::set<std::string> ids = selectedIDs();
    // An unchanged set sends no notification, so the round trip through the workspace ends here.
    if (ids == workspaceSelection())
        return;
    if (m_model->kind() == AssetTableModel::Kind::project)
        m_workspace.setSelectedProjectIDs(std::move(ids));
    else
        m_workspace.setSelectedBrowserIDs(std::move(ids));
}

void AssetTableView::showSelectionFromWorkspace()
{
    const std::set<std::string> &wanted = workspaceSelection();
    // Returns early when the view already matches, leaving the selection and current index alone.
    if (selectedIDs() == wanted)
        return;
    std::unordered_map<std::string, int> rowByID;
    // emplace keeps the first row when an id repeats; ids that no row holds are skipped below.
    for (int row = 0; row < m_model->rowCount(); ++row)
        rowByID.emplace(m_model->assetAt(row).id(), row);
    QItemSelection selection;
    for (const std::string &id : wanted) {
        if (auto found = rowByID.find(id); found != rowByID.end())
            selection.select(m_model->index(found->second, 0), m_model->index(found->second, m_model->columnCount() - 1));
    }
    m_applyingSelection = true;
    // Under the guard, the selection shown, which may lack ids missing from this model, is never
    // written back, so those ids stay in the workspace.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_applyingSelection = false;
}

void AssetTableView::keyPressEvent(QKeyEvent *event)
{
    // Only plain Up or Down qualify; with a modifier the default handling applies.
    const bool step = (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && event->modifiers() == Qt::NoModifier;
    // Selects the keyboard's current row, or row 0 if there is none, and consumes the key instead
    // of moving past that row.
    if (step && selectionModel()->selectedRows().isEmpty() && m_model->rowCount() > 0) {
        const QModelIndex current = currentIndex().isValid() ? currentIndex() : m_model->index(0, 0);
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    QTableView::keyPressEvent(event);
}

void AssetTableView::headerClicked(int section)
{
    const auto attribute = m_model->columnAttribute(section);
    const bool isProject = m_model->kind() == AssetTableModel::Kind::project;
    // A copy, edited below and handed to the workspace by move.
    std::vector<SortKey> keys = isProject ? m_workspace.projectSortOrder() : m_workspace.browserSortOrder();
    // Columns with no attribute cannot sort; the indicator is restored from the workspace's keys.
    if (!attribute) {
        showSortIndicator(); // "Status" does not sort
        return;
    }
    // The clicked column's key goes first, ascending; clicking the first key again reverses it.
    SortKey key { *attribute, true };
    // Example: keys [name asc, duration asc] and a click on duration give [duration asc, name
    // asc]; clicking duration again gives [duration desc, name asc].
    if (!keys.empty() && keys.front().attribute == *attribute)
        key.ascending = !keys.front().ascending;
    // Removing the attribute's old key means each attribute appears at most once in the keys.
    std::erase_if(keys, [&](const SortKey &k) { return k.attribute == *attribute; });
    keys.insert(keys.begin(), key);
    // The header's indicator updates through the workspace subscription, not here.
    if (isProject)
        m_workspace.setProjectSortOrder(std::move(keys));
    else
        m_workspace.setBrowserSortOrder(std::move(keys));
}

void AssetTableView::showSortIndicator()
{
    const auto &keys = m_model->kind() == AssetTableModel::Kind::project ? m_workspace.projectSortOrder() : m_workspace.browserSortOrder();
    // With no keys, section -1 makes the header show no indicator.
    if (keys.empty())
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    else
        horizontalHeader()->setSortIndicator(m_model->columnOf(keys.front().attribute),
                                             keys.front().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QMenu *AssetTableView::makeContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Reads the browser selection whatever this view's kind, though only the event table asks for
    // the menu.
    const auto &selected = m_workspace.selectedBrowserIDs();
    if (selected.empty())
        return menu;
    // std::set is ordered, so with several rows selected the menu acts on the smallest id.
    const std::string id = *selected.begin();
    for (const MediaAsset &asset : m_workspace.fcpDoc().assets()) {
        if (asset.id() != id)
            continue;
        // An asset without a source path copies an empty string.
        const QString path = toQString(asset.srcPath().value_or(""));
        QAction *copy = menu->addAction("Copy Path");
        copy->setObjectName("copyPathAction");
        // The path is captured by value when the menu is built, so the action copies what was
        // shown even if the document changes.
        connect(copy, &QAction::triggered, menu, [path] {
            QGuiApplication::clipboard()->clear();
            QGuiApplication::clipboard()->setText(path);
        });
        break;
    }
    return menu;
}

} // namespace Quorvane
