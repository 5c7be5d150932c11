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
#include <QTimer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvane {

using namespace Theme;

RemapSheet::RemapSheet(Workspace &workspace, QWidget *parent) : QDialog(parent), m_workspace(workspace)
{
    setObjectName("remapSheet");
    setWindowTitle("Change Media Folder");
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(620);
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
    auto addRow = [&](int row, const QString &label, const char *field, const char *button, bool from) {
        auto *name = new QLabel(label, this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(field);
        name->setBuddy(edit);
        // A typed path counts as you type, once the keys pause (the files are looked for off
        // the interface thread), and at once when the editor leaves the field or presses Return.
        auto *pause = new QTimer(edit);
        pause->setSingleShot(true);
        pause->setInterval(300);
        auto apply = [this, edit, from, pause] {
            pause->stop();
            const std::string text = edit->text().toStdString();
            const auto &request = m_workspace.remapRequest();
            if (request && text != (from ? request->from : request->to))
                from ? m_workspace.setRemapFrom(text) : m_workspace.setRemapTo(text);
        };
        connect(pause, &QTimer::timeout, this, apply);
        connect(edit, &QLineEdit::textEdited, pause, qOverload<>(&QTimer::start));
        connect(edit, &QLineEdit::editingFinished, this, apply);
        auto *choose = new QPushButton("Choose\u2026", this);
        choose->setObjectName(button);
        choose->setAutoDefault(false);
        connect(choose, &QPushButton::clicked, this, [this, from] { m_workspace.chooseRemapFolder(from); });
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
    m_allowMissing = new QCheckBox("Also change the files that are not there (yet)", this);
    m_allowMissing->setObjectName("remapAllowMissing");
    connect(m_allowMissing, &QCheckBox::clicked, this, [this](bool on) { m_workspace.setRemapAllowMissing(on); });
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
    refresh();
    (m_to->text().isEmpty() && !m_from->text().isEmpty() ? m_to : m_from)->setFocus(Qt::OtherFocusReason);
}

void RemapSheet::refresh()
{
    const auto &request = m_workspace.remapRequest();
    if (!request)
        return;
    if (!m_from->hasFocus())
        m_from->setText(toQString(request->from));
    if (!m_to->hasFocus())
        m_to->setText(toQString(request->to));
    m_allowMissing->setChecked(request->allowMissing);

    QString text;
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
                if (!source.exists && names.size() < 3)
                    names << QStringLiteral("\u201C%1\u201D").arg(toQString(std::filesystem::path(source.newPath).filename().string()));
            }
            text += QStringLiteral(" Not there: %1%2.").arg(names.join(", "), missing > 3 ? QStringLiteral(" and %1 more").arg(missing - 3) : QString());
            text += request->allowMissing ? " They change too." : " They keep their old place.";
        }
    }
    m_preview->setText(text);
    m_allowMissing->setEnabled(missing > 0);
    m_change->setEnabled(m_workspace.canApplyRemap());
}

} // namespace Quorvane
