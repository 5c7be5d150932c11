/*
 * Builds a modal sheet that lists compatibility findings, then notes on what they mean, then a
 * Cancel and a Proceed button. Each finding shows an icon for its severity, its message and an
 * optional detail. Proceed calls onConfirm and then accepts. Any path that rejects goes through
 * the reject override, which calls onCancel. m_answered keeps the two apart, so onCancel runs at
 * most once and not after Proceed has answered. When hasHard is true, Proceed is disabled and
 * tinted red, and Cancel becomes the default.
 */
#include "warningssheet.h"

#include "qtconvert.h"
#include "theme.h"
#include "viewparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvane {

using namespace Theme;

WarningsSheet::WarningsSheet(std::vector<ReplaceWarning> warnings, std::function<void()> onConfirm, std::function<void()> onCancel,
                             QWidget *parent, const QString &introText)
    : QDialog(parent), m_warnings(std::move(warnings)), m_onConfirm(std::move(onConfirm)), m_onCancel(std::move(onCancel))
{
    setObjectName("warningsSheet");
    setWindowTitle("Compatibility Warnings");
    setWindowModality(Qt::WindowModal);
    // 460 wide; as high as the warnings need, 320 at least.
    setFixedWidth(460);
    setMinimumHeight(320);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);

    QFont titleFont = Theme::font(TextStyle::title2);
    titleFont.setBold(true);
    QWidget *title = makeIconLabel("exclamationmark.triangle.fill", "Compatibility Warnings", titleFont,
                                   [](const QPalette &p) { return standard(Standard::orange, p); }, this);
    // The title text takes the orange once, from the palette at construction, while the icon
    // beside it works out its colour again on every paint.
    setTextColour(title->findChild<QLabel *>("text"), standard(Standard::orange, palette()));
    layout->addWidget(title);
    QLabel *intro = makeLabel(introText, Theme::font(TextStyle::body), this);
    intro->setObjectName("warningsIntro");
    intro->setWordWrap(true);
    setTextColour(intro, semantic(Semantic::secondary, palette()));
    layout->addWidget(intro);

    auto *list = new RoundedPanel(10, [](const QPalette &p) { return semantic(Semantic::quaternary, p); }, this);
    list->setObjectName("warningList");
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(14, 14, 14, 14);
    listLayout->setSpacing(10);
    for (const ReplaceWarning &warning : m_warnings) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        const bool hard = warning.isHard;
        // Hard findings get the red octagon and the others the orange triangle. hard is captured
        // by value, so the colour rule outlives the loop.
        auto *icon = new SymbolView(hard ? "xmark.octagon.fill" : "exclamationmark.triangle.fill", 14,
                                    [hard](const QPalette &p) { return standard(hard ? Standard::red : Standard::orange, p); }, list);
        // Top alignment keeps the icon beside the first line of a message that wraps.
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel *message = makeLabel(toQString(warning.message), Theme::font(TextStyle::callout), list);
        message->setObjectName("warningMessage");
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        // The detail label, in the secondary colour, is built only when the finding has a detail;
        // otherwise the message fills the row alone.
        if (warning.detail.empty()) {
            row->addWidget(message, 1);
        } else {
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(message);
            QLabel *detail = makeLabel(toQString(warning.detail), Theme::font(TextStyle::callout), list);
            detail->setObjectName("warningDetail");
            detail->setWordWrap(true);
            setTextColour(detail, semantic(Semantic::secondary, palette()));
            texts->addWidget(detail);
            row->addLayout(texts, 1);
        }
        listLayout->addLayout(row);
    }
    layout->addWidget(list);
    // A line under the findings, in the secondary colour.
    auto addNote = [&](const char *name, const QString &text) {
        QLabel *note = makeLabel(text, Theme::font(TextStyle::callout), this);
        note->setObjectName(name);
        note->setWordWrap(true);
        setTextColour(note, semantic(Semantic::secondary, palette()));
        layout->addWidget(note);
    };
    // True when at least one finding is not hard. Together with a hard one, it adds the note that
    // the hard block decides.
    const bool hasOthers = std::any_of(m_warnings.begin(), m_warnings.end(), [](const ReplaceWarning &w) { return !w.isHard; });
    // A finding that would let the pair through reads as if it could: say what decides.
    if (hasHard() && hasOthers)
        addNote("hardBlockDecidesNote", "A hard block above stops this pair, whatever the other findings allow.");
    // Proceeding queues the pair; the queue relinks it.
    if (!hasHard())
        addNote("proceedQueuesNote", "Proceed Anyway adds this pair to the Relink Queue; Execute Relink Queue then relinks it.");
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setObjectName("cancelButton");
    // Auto-default is off on both buttons, so moving focus between them does not change which
    // button Return presses.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &WarningsSheet::reject);
    // Command-Escape (Control-Escape elsewhere).
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this);
    connect(shortcut, &QShortcut::activated, m_cancel, &QPushButton::click);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    m_proceed = new QPushButton(hasHard() ? QStringLiteral("Blocked \u2014 Cannot Proceed") : QStringLiteral("Proceed Anyway"), this);
    m_proceed->setObjectName("proceedButton");
    m_proceed->setAutoDefault(false);
    tintButton(m_proceed, standard(hasHard() ? Standard::red : Standard::orange, palette()), true);
    // With a hard block the button is disabled, so its clicked handler cannot run and onConfirm is
    // never called.
    m_proceed->setEnabled(!hasHard());
    // Return answers: never past a hard block.
    (hasHard() ? m_cancel : m_proceed)->setDefault(true);
    connect(m_proceed, &QPushButton::clicked, this, [this] {
        // Setting this before accept keeps any later reject from also calling onCancel.
        m_answered = true;
        if (m_onConfirm)
            m_onConfirm();
        accept();
    });
    buttons->addWidget(m_proceed);
    layout->addLayout(buttons);
    // The height is what the layout needs at the fixed 460 width with its wrapped labels, but
    // never less than 320.
    resize(460, std::max(320, layout->totalHeightForWidth(460)));
}

bool WarningsSheet::hasHard() const
{
    // Decided by hasHardBlock over the stored warnings. The constructor reads it several times to
    // choose Proceed's label, colour and enabled state and the default button.
    return hasHardBlock(m_warnings);
}

void WarningsSheet::reject()
{
    // Escape, closing the window, the Cancel button and Control-Escape all end here. onCancel runs
    // only on the first of these and never after Proceed.
    if (!m_answered) {
        m_answered = true;
        if (m_onCancel)
            m_onCancel();
    }
    QDialog::reject();
}

} // namespace Quorvane
