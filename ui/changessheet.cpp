#include "changessheet.h"

#include "qtconvert.h"
#include "theme.h"
#include "viewparts.h"
#include "workspace.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace Quorvane {

using namespace Theme;

namespace {

enum Column { clip, position, oldStart, newStart, columnCount };

QString orDash(const std::optional<std::string> &text)
{
    return text ? toQString(*text) : QStringLiteral("\u2014");
}

} // namespace

ChangesTableModel::ChangesTableModel(const Workspace &workspace, QObject *parent)
    : QAbstractTableModel(parent), m_workspace(workspace)
{
}

int ChangesTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_workspace.relinkChanges().size());
}

int ChangesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Column::columnCount;
}

QVariant ChangesTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const RelinkChange &change = m_workspace.relinkChanges()[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case Column::clip:
        if (role == Qt::ToolTipRole)
            return toQString(change.element + ": " + change.source + " \u2192 " + change.replacement);
        return toQString(change.clipName.value_or(change.element));
    case Column::position:
        if (change.container)
            return QStringLiteral("in \u201C%1\u201D").arg(toQString(*change.container));
        if (change.timelinePosition) {
            if (auto timecode = m_workspace.fcpDoc().sequenceTimecode(*change.timelinePosition))
                return toQString(*timecode);
        }
        return orDash(change.timelinePosition);
    case Column::oldStart:
        return orDash(change.startBefore);
    case Column::newStart:
        return orDash(change.startAfter);
    }
    return {};
}

QVariant ChangesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Column::clip: return QStringLiteral("Clip");
    case Column::position: return QStringLiteral("Timeline Position");
    case Column::oldStart: return QStringLiteral("Old Start");
    case Column::newStart: return QStringLiteral("New Start");
    }
    return {};
}

void ChangesTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

ChangesSheet::ChangesSheet(Workspace &workspace, QWidget *parent)
    : QDialog(parent), m_workspace(workspace), m_model(new ChangesTableModel(workspace, this))
{
    setObjectName("changesSheet");
    setWindowTitle("Changes");
    setWindowModality(Qt::WindowModal);
    resize(640, 420);
    setMinimumSize(460, 320);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);

    QFont titleFont = Theme::font(TextStyle::title2);
    titleFont.setBold(true);
    layout->addWidget(makeLabel("Changes", titleFont, this));
    QLabel *summary = makeLabel(QStringLiteral("%1 elements point at new media.").arg(m_workspace.relinkChanges().size()),
                                Theme::font(TextStyle::body), this);
    summary->setObjectName("changesSummary");
    setTextColour(summary, semantic(Semantic::secondary, palette()));
    layout->addWidget(summary);

    m_table = new QTableView(this);
    m_table->setObjectName("changesTable");
    m_table->setAccessibleName("Changes");
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(Column::clip, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(Column::position, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(Column::oldStart, QHeaderView::ResizeToContents);
    layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton("Save Report\u2026", this);
    m_save->setObjectName("saveReportButton");
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] { m_workspace.saveReport(); });
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    auto *done = new QPushButton("Done", this);
    done->setObjectName("doneButton");
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    layout->addLayout(buttons);

    m_changes = m_workspace.subscribe([this](const WorkspaceField &field) {
        if (field == WorkspaceField::relinkChanges)
            m_model->reload();
    });
}

} // namespace Quorvane
