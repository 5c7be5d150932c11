/*
 * Holds the dialog that moves the document's media from one folder to another. The two path
 * fields, typed or chosen, go to the workspace's remap operation, which builds a preview plan off
 * the interface thread. The sheet keeps no plan of its own: each time the workspace reports
 * remapRequest, refresh reads the request again. It rewrites the fields, the summary line, the
 * file list and the detail line from it. The editor's ticks on misfit rows and the allow-missing
 * box go back to the workspace, and Change Folder calls applyRemap.
 */
#include "remapsheet.h"

#include "qtconvert.h"
#include "theme.h"
#include "viewparts.h"
#include "workspace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Quorvane {

using namespace Theme;

RemapSheet::RemapSheet(Workspace &workspace, QWidget *parent) : QDialog(parent), m_workspace(workspace)
{
    setObjectName("remapSheet");
    setWindowTitle("Change Media Folder");
    // Blocks only the window it belongs to, not the whole application.
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(760);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    QFont titleFont = Theme::font(TextStyle::title2);
    titleFont.setBold(true);
    layout->addWidget(makeLabel("Change Media Folder", titleFont, this));
    QLabel *intro = makeLabel("For media that moved to another drive or folder: every file of this XML under the first folder is "
                              "looked for at the same place under the second, subfolders and all.",
                              Theme::font(TextStyle::body), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Builds one labelled path field with its Choose button and returns the field. from picks
    // which end of the request it edits: the old folder when true, the new one when false.
    auto addRow = [&](int row, const QString &label, const char *field, const char *button, bool from) {
        auto *name = new QLabel(label, this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(field);
        // The buddy lets the label's & mnemonic put the keyboard in this field.
        name->setBuddy(edit);
        // A typed path counts as you type, once the keys pause (the files are looked for off
        // the interface thread), and at once when the editor leaves the field or presses Return.
        auto *pause = new QTimer(edit);
        pause->setSingleShot(true);
        pause->setInterval(300);
        // Stopping the timer keeps a pending pause from sending the same text again after
        // editingFinished. The comparison with the request sends nothing when the text is
        // unchanged, as when focus leaves without an edit. Nothing is sent while there is no
        // request.
        auto apply = [this, edit, from, pause] {
            pause->stop();
            const std::string text = edit->text().toStdString();
            const auto &request = m_workspace.remapRequest();
            if (request && text != (from ? request->from : request->to))
                from ? m_workspace.remap().setFrom(text) : m_workspace.remap().setTo(text);
        };
        connect(pause, &QTimer::timeout, this, apply);
        // textEdited fires only for the editor's typing, not for refresh's setText. Each key
        // restarts the 300 ms timer, so apply runs once, 300 ms after the last key.
        connect(edit, &QLineEdit::textEdited, pause, qOverload<>(&QTimer::start));
        connect(edit, &QLineEdit::editingFinished, this, apply);
        auto *choose = new QPushButton("Choose\u2026", this);
        choose->setObjectName(button);
        // Off, so Return in a path field does not press Choose.
        choose->setAutoDefault(false);
        connect(choose, &QPushButton::clicked, this, [this, from] { m_workspace.remap().chooseFolder(from); });
        grid->addWidget(name, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(choose, row, 2);
        return edit;
    };
    m_from = addRow(0, "&Media was in:", "remapFromField", "remapFromButton", true);
    m_to = addRow(1, "Media is &now in:", "remapToField", "remapToButton", false);
    layout->addLayout(grid);

    m_preview = new QLabel(this);
    m_preview->setObjectName("remapPreview");
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setWordWrap(true);
    layout->addWidget(m_preview);

    // One row a file: where it is now, and whether it is there and still fits its clips.
    m_files = new QTreeWidget(this);
    m_files->setObjectName("remapFiles");
    m_files->setAccessibleName("Files at the new place");
    // The first column ticks the files that change: those that fit, by themselves; one that
    // does not fit, when the editor ticks it.
    m_files->setColumnCount(4);
    m_files->setHeaderLabels({ "Change", "File", "Folder", "State" });
    m_files->setRootIsDecorated(false);
    m_files->setUniformRowHeights(true);
    m_files->setTextElideMode(Qt::ElideMiddle);
    m_files->setSelectionMode(QAbstractItemView::SingleSelection);
    m_files->header()->setStretchLastSection(true);
    m_files->setMinimumHeight(m_files->fontMetrics().height() * 8);
    m_files->hide();
    // Only checkable rows report, and only from their first column. The row's index is used as the
    // source's index, so rows must stay in the order of the plan's sources. fillFiles blocks
    // signals while it sets ticks, so only the editor's own ticks reach setAccepted.
    connect(m_files, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 0 && (item->flags() & Qt::ItemIsUserCheckable))
            m_workspace.remap().setAccepted(static_cast<size_t>(m_files->indexOfTopLevelItem(item)), item->checkState(0) == Qt::Checked);
    });
    // Each new current row puts its file's full state in the detail line.
    connect(m_files, &QTreeWidget::currentItemChanged, this, [this] { showDetail(); });
    layout->addWidget(m_files, 1);
    m_detail = new QLabel(this);
    m_detail->setObjectName("remapDetail");
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detail->hide();
    layout->addWidget(m_detail);
    m_allowMissing = new QCheckBox("Also change the files that are not there (yet)", this);
    m_allowMissing->setObjectName("remapAllowMissing");
    // clicked, not toggled, so refresh's setChecked is not sent back to the workspace.
    connect(m_allowMissing, &QCheckBox::clicked, this, [this](bool on) { m_workspace.remap().setAllowMissing(on); });
    layout->addWidget(m_allowMissing);
    QLabel *bookmarks = makeLabel("A changed file loses the bookmark Final Cut Pro keeps of it: it would lead back to the old place.",
                                  smallFont(), this);
    bookmarks->setWordWrap(true);
    setTextColour(bookmarks, readableOn(semantic(Semantic::secondary, palette()), palette().color(QPalette::Window)));
    layout->addWidget(bookmarks);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("remapCancelButton");
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    m_change = new QPushButton("Change Folder", this);
    m_change->setObjectName("remapChangeButton");
    m_change->setDefault(true);
    connect(m_change, &QPushButton::clicked, this, [this] { m_workspace.applyRemap(); });
    buttons->addWidget(m_change);
    layout->addLayout(buttons);

    m_workspaceChanges = m_workspace.subscribe([this](const WorkspaceField &field) {
        if (field == WorkspaceField::remapRequest)
            refresh();
    });
    // Fills the fields and the list from the request the sheet opens with.
    refresh();
    (m_to->text().isEmpty() && !m_from->text().isEmpty() ? m_to : m_from)->setFocus(Qt::OtherFocusReason);
}

namespace {

// Where a moved file lies under the new folder: its subfolder ("Day 01/Card A"), or the new
// folder's own name for a file at its top.
QString folderUnder(const RemappedSource &source, const std::string &to)
{
    // With to "/B/Shoot" and a new path "/B/Shoot/Day 01/Card A/C0001.MP4", the relative path is
    // "Day 01/Card A". A file directly in to gives ".", and a file outside it begins with "..".
    // Either of these, or an empty result, falls back to the file's own folder name, "Shoot" for
    // the first case.
    const std::filesystem::path folder = std::filesystem::path(source.newPath).parent_path();
    const std::filesystem::path relative = folder.lexically_relative(std::filesystem::path(to).lexically_normal());
    if (relative.empty() || relative == "." || *relative.begin() == "..")
        return toQString(folder.filename().string());
    return toQString(relative.string());
}

QString fileName(const RemappedSource &source)
{
    const QString name = toQString(std::filesystem::path(source.newPath).filename().string());
    return source.isProxy ? name + " (proxy)" : name;
}

// The checks run in order: missing, then not yet checked (no misfit list), then fitting. Only the
// remaining case lists its reasons, worded by whether the editor ticked it.
QString stateText(const RemappedSource &source)
{
    if (!source.exists)
        return "Not there";
    if (!source.misfits)
        return "Checking\u2026";
    if (source.fits())
        return "Found";
    QStringList reasons;
    for (const std::string &reason : *source.misfits)
        reasons << toQString(reason);
    return (source.isAccepted ? "Changes anyway: " : "Does not fit: ") + reasons.join("; ");
}

} // namespace

void RemapSheet::refresh()
{
    const auto &request = m_workspace.remapRequest();
    // Without a request, the sheet keeps showing what it last had.
    if (!request)
        return;
    // A field the editor is typing in keeps its text, so an echo of an older value cannot
    // overwrite keystrokes.
    if (!m_from->hasFocus())
        m_from->setText(toQString(request->from));
    if (!m_to->hasFocus())
        m_to->setText(toQString(request->to));
    m_allowMissing->setChecked(request->allowMissing);

    QString text;
    // Stays zero unless a preview with files exists, which keeps the allow-missing box disabled
    // until then.
    size_t missing = 0;
    if (request->from.empty() || request->to.empty()) {
        text = "Name both folders.";
    } else if (!request->preview) {
        text = "Looking for the files at the new place\u2026";
    } else if (request->preview->sources.empty()) {
        text = QStringLiteral("No media file of this XML is in \u201C%1\u201D.").arg(toQString(request->from));
    } else {
        const RemapPlan &plan = *request->preview;
        missing = plan.missingCount();
        const size_t found = plan.sources.size() - missing;
        text = QStringLiteral("%1 of %2 media files are at the new place.").arg(found).arg(plan.sources.size());
        if (missing > 0) {
            QStringList names;
            for (const RemappedSource &source : plan.sources) {
                // Names at most three missing files. With five missing, three names are shown,
                // followed by " and 2 more".
                if (!source.exists && names.size() < 3)
                    names << QStringLiteral("\u201C%1\u201D").arg(toQString(std::filesystem::path(source.newPath).filename().string()));
            }
            text += QStringLiteral(" Not there: %1%2.").arg(names.join(", "), missing > 3 ? QStringLiteral(" and %1 more").arg(missing - 3) : QString());
            text += request->allowMissing ? " They change too." : " They keep their old place.";
        }
        // The misfit count is reported only after every found file has been checked against its
        // clips.
        if (plan.uncheckedCount() > 0) {
            text += " Checking the files found against their clips\u2026";
        } else if (const size_t misfits = plan.misfitCount(); misfits > 0) {
            text += misfits == 1 ? QStringLiteral(" 1 file does not fit its clips and keeps its old place unless you tick it.")
                                 : QStringLiteral(" %1 files do not fit their clips and keep their old place unless you tick them.").arg(misfits);
        }
    }
    m_preview->setText(text);
    fillFiles();
    m_allowMissing->setEnabled(missing > 0);
    m_change->setEnabled(m_workspace.remap().canApply());
}

void RemapSheet::fillFiles()
{
    const auto &request = m_workspace.remapRequest();
    const bool shown = request && request->preview && !request->preview->sources.empty();
    // The dialog grows only as the list first appears, not on every refresh.
    if (shown && m_files->isHidden()) {
        m_files->show();
        adjustSize(); // room for the list as it appears
    }
    m_files->setVisible(shown);
    if (!shown) {
        m_files->clear();
        showDetail();
        return;
    }
    const std::vector<RemappedSource> &sources = request->preview->sources;
    // Setting check states would otherwise emit itemChanged and send the sheet's own values back
    // as the editor's ticks.
    const QSignalBlocker quiet(m_files);
    // Rows are kept while the files are the same (a tick, a check done), so the current row and
    // the scroll stay where the editor left them.
    if (m_files->topLevelItemCount() != static_cast<int>(sources.size())) {
        m_files->clear();
        for (size_t i = 0; i < sources.size(); ++i)
            m_files->addTopLevelItem(new QTreeWidgetItem);
    }
    const QPalette palette = m_files->palette();
    const QColor base = palette.color(QPalette::Base);
    for (size_t i = 0; i < sources.size(); ++i) {
        const RemappedSource &source = sources[i];
        QTreeWidgetItem *item = m_files->topLevelItem(static_cast<int>(i));
        item->setText(1, fileName(source));
        item->setText(2, folderUnder(source, request->to));
        item->setText(3, stateText(source));
        const QString where = QStringLiteral("Was: %1\nNow: %2").arg(toQString(source.oldPath), toQString(source.newPath));
        item->setToolTip(1, where);
        item->setToolTip(2, where);
        item->setToolTip(3, stateText(source));
        const bool misfit = source.exists && !source.fits();
        // A file that is there but not yet checked shows no mark until its check finishes. A
        // missing file follows isChanged with the allow-missing setting.
        const bool changes = source.misfits || !source.exists ? source.isChanged(request->allowMissing) : false;
        // Only a file that does not fit is the editor's to tick; for the others a mark says what
        // happens, not a box that would look as if it could be changed.
        if (misfit) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(0, source.isAccepted ? Qt::Checked : Qt::Unchecked);
            item->setText(0, QString());
        } else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(0, Qt::CheckStateRole, QVariant());
            item->setText(0, changes ? QStringLiteral("\u2713") : QString());
            item->setTextAlignment(0, Qt::AlignCenter);
        }
        item->setToolTip(0, misfit ? QStringLiteral("Tick to change it although it does not fit")
                                   : changes ? QStringLiteral("Changes") : QStringLiteral("Keeps its old place"));
        // Grey while missing or unchecked, orange for a misfit, green for a file that fits, made
        // readable on the list's base colour.
        const QColor state = !source.exists || !source.misfits ? semantic(Semantic::secondary, palette)
                : misfit                                      ? standard(Standard::orange, palette)
                                                              : standard(Standard::green, palette);
        item->setForeground(3, readableOn(state, base));
    }
    for (int column = 0; column < 3; ++column)
        m_files->resizeColumnToContents(column);
    // File and folder columns are capped at a third of the viewport, but the viewport counts as at
    // least 600 px. A 480 px viewport still allows 200 px each, and the last column stretches into
    // the rest.
    for (int column = 1; column < 3; ++column)
        m_files->setColumnWidth(column, std::min(m_files->columnWidth(column), std::max(m_files->viewport()->width(), 600) / 3));
    // Makes the first row current when none is, so the detail line has something to show.
    if (!m_files->currentItem() && m_files->topLevelItemCount() > 0)
        m_files->setCurrentItem(m_files->topLevelItem(0));
    showDetail();
}

void RemapSheet::showDetail()
{
    const auto &request = m_workspace.remapRequest();
    // The row is -1 when the list is hidden or has no current item. The bound check also covers a
    // list whose rows do not match the preview.
    const int row = m_files->isHidden() ? -1 : m_files->indexOfTopLevelItem(m_files->currentItem());
    if (!request || !request->preview || row < 0 || static_cast<size_t>(row) >= request->preview->sources.size()) {
        m_detail->hide();
        return;
    }
    const RemappedSource &source = request->preview->sources[static_cast<size_t>(row)];
    QString text = QStringLiteral("\u201C%1\u201D, now %2").arg(fileName(source), toQString(source.newPath));
    if (!source.exists) {
        text += request->allowMissing ? ": not there; it changes all the same." : ": not there; it keeps its old place.";
    } else if (!source.misfits) {
        text += ": checking it against its clips\u2026";
    } else if (source.fits()) {
        text += ": found, and it fits its clips.";
    } else {
        QStringList reasons;
        for (const std::string &reason : *source.misfits)
            reasons << "it " + toQString(reason);
        text += ": " + reasons.join("; ") + (source.isAccepted ? ". Ticked: it changes anyway." : ". Tick it to change it anyway.");
    }
    m_detail->setText(text);
    m_detail->show();
}

} // namespace Quorvane
