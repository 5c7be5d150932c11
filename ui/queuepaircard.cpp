#include "queuepaircard.h"

#include "qtconvert.h"
#include "symbols.h"
#include "theme.h"
#include "viewparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvane {

using namespace Theme;

namespace {

// The card's width less its margins, the icon and the gap beside it.
constexpr int messageWidth = 220 - 2 * 8 - 10 - 4;

// text word-wrapped at width in at most lines lines: whole, or shortened by words with "…".
QString elidedToLines(const QString &text, const QFont &font, int width, int lines)
{
    const QFontMetrics metrics(font);
    auto fits = [&](const QString &candidate) {
        return metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, candidate).height()
                <= metrics.lineSpacing() * lines;
    };
    if (fits(text))
        return text;
    QStringList words = text.split(' ');
    while (words.size() > 1) {
        words.removeLast();
        const QString shorter = words.join(' ') + QStringLiteral("\u2026");
        if (fits(shorter))
            return shorter;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

// What a card is painted on: a faint tint of the text colour (of red when blocked) over the window.
QColor cardFill(const QPalette &p, bool hard)
{
    return hard ? withOpacity(standard(Standard::red, p), 0.08) : withOpacity(semantic(Semantic::primary, p), 0.05);
}

QWidget *clipLine(const QString &symbol, std::function<QColor(const QPalette &)> iconColour, const MediaAsset &asset, bool isThere,
                  const std::string &folder, const std::optional<std::string> &usedRange, bool hard, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(symbol, 10, std::move(iconColour), row));
    // One line at most: long names lose their middle, so the extension stays in sight.
    const QFont nameFont = smallFont();
    auto *name = new QLabel(row);
    name->setObjectName("clipName");
    name->setFont(nameFont);
    name->setTextFormat(Qt::PlainText);
    // With the folder that tells it apart where names repeat across cards ("C0001.MP4 · Card B").
    const QString text = toQString(asset.displayName()) + (folder.empty() ? QString() : QStringLiteral(" \u00B7 ") + toQString(folder));
    name->setText(QFontMetrics(nameFont).elidedText(text, Qt::ElideMiddle, 170));
    name->setToolTip(toQString(asset.srcPath().value_or(asset.displayName()))
                     + (usedRange ? QStringLiteral("\nIts clips use %1").arg(toQString(*usedRange)) : QString()));
    name->setAccessibleName(text);
    const QPalette &p = row->palette();
    setTextColour(name, textOn(isThere ? semantic(Semantic::primary, p) : standard(Standard::red, p), cardFill(p, hard), p));
    layout->addWidget(name, 1);
    return row;
}

} // namespace

QueuePairCard::QueuePairCard(MatchPair pair, std::vector<ReplaceWarning> warnings, std::function<void()> onRemove, QWidget *parent,
                             CardTimecode timecode, CardFiles files)
    : QWidget(parent), m_pair(std::move(pair)), m_warnings(std::move(warnings)), m_onRemove(std::move(onRemove)),
      m_timecode(std::move(timecode))
{
    setObjectName("queuePairCard");
    // Reached with Tab; Delete or Backspace removes the focused pair.
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(220);
    setAccessibleName(toQString(m_pair.source.displayName() + " to " + m_pair.replacement.displayName()));
    // Every warning in full, whatever fits on the card, with what the plan does about it.
    QStringList lines;
    for (const ReplaceWarning &warning : m_warnings)
        lines << QString(warning.isHard ? QStringLiteral("\u26D4 ") : QStringLiteral("\u26A0 ")) + withContext(warning);
    setToolTip(lines.join('\n'));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    m_frame = new QLabel(this);
    m_frame->setObjectName("pairFrame");
    m_frame->setFixedSize(64, 36); // small: the strip has the height of its fullest card
    m_frame->setAlignment(Qt::AlignCenter);
    m_frame->setAccessibleName("The frame its first clip will show");
    m_frame->setVisible(false);
    layout->addWidget(m_frame, 0, Qt::AlignLeft);
    layout->addWidget(clipLine("scope", [](const QPalette &p) { return standard(Standard::orange, p); }, m_pair.source, files.sourceThere, files.sourceFolder, files.sourceRange, hasHard(), this));
    layout->addWidget(clipLine("arrow.down", [](const QPalette &p) { return semantic(Semantic::secondary, p); }, m_pair.replacement, files.replacementThere, files.replacementFolder, std::nullopt, hasHard(), this));

    // Where the media starts differ: whether this pair's clips shift, which the editor can change.
    const PlannedAlignment &alignment = m_timecode.alignment;
    if (alignment.delta && !alignment.delta->isZero()) {
        auto *line = new QToolButton(this);
        line->setObjectName("timecodeAlignmentButton");
        line->setFocusPolicy(Qt::NoFocus); // Space on the card does the same
        line->setAutoRaise(true);
        line->setToolButtonStyle(Qt::ToolButtonTextOnly);
        line->setFont(smallFont());
        const bool guess = alignment.kind == AlignmentKind::unsure && !alignment.isChosen;
        const QString text = alignment.isShifted ? QStringLiteral("shifts ") + m_timecode.offset + (guess ? QStringLiteral(" (a guess)") : QString())
                                                 : QStringLiteral("keeps timecode");
        line->setText(text);
        line->setAccessibleName(QStringLiteral("Timecode: ") + text);
        line->setEnabled(m_timecode.canChange);
        if (!m_timecode.canChange)
            line->setToolTip(QStringLiteral("The timecode switch is off: no clip shifts."));
        else if (alignment.isShifted)
            line->setToolTip(QStringLiteral("Its clips move by %1, the difference of the media starts. Click, or press Space on the card, "
                                            "to keep their timecode instead.").arg(m_timecode.offset));
        else
            line->setToolTip(QStringLiteral("Its clips keep their timecode. Click, or press Space on the card, to shift them by %1 "
                                            "instead.").arg(m_timecode.offset));
        line->setStyleSheet("QToolButton { padding: 0 2px; text-align: left; }");
        connect(line, &QToolButton::clicked, this, [this] {
            if (m_timecode.onToggle)
                m_timecode.onToggle();
        });
        layout->addWidget(line, 0, Qt::AlignLeft);
    }

    for (const ReplaceWarning &warning : m_warnings) {
        auto *row = new QWidget(this);
        row->setObjectName("warningLine");
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(4);
        const bool hard = warning.isHard;
        auto colour = [hard](const QPalette &p) { return standard(hard ? Standard::red : Standard::orange, p); };
        auto *icon = new SymbolView(hard ? "xmark.octagon.fill" : "exclamationmark.triangle.fill", 10, colour, row);
        rowLayout->addWidget(icon, 0, Qt::AlignTop);
        rowLayout->setAlignment(icon, Qt::AlignTop);
        auto *message = new QLabel(row);
        message->setObjectName("warningMessage");
        message->setTextFormat(Qt::PlainText);
        message->setFont(smallFont());
        message->setWordWrap(true);
        // Whole: the card grows with its findings, and the strip with its fullest card (it
        // scrolls beyond a cap). Only a message longer than eight lines ends in "…"; the
        // tooltip has every message whole.
        message->setText(elidedToLines(withContext(warning), message->font(), messageWidth, 8));
        setTextColour(message, textOn(colour(row->palette()), cardFill(row->palette(), hasHard()), row->palette()));
        rowLayout->addWidget(message, 1);
        layout->addWidget(row);
    }
    layout->addStretch(1);

    auto *remove = new QToolButton(this);
    remove->setObjectName("removePairButton");
    remove->setAccessibleName("Remove pair");
    remove->setToolTip("Remove pair");
    remove->setAutoRaise(true);
    remove->setFocusPolicy(Qt::NoFocus); // the card itself takes the keyboard
    remove->setIcon(Symbols::icon("xmark.circle.fill", semantic(Semantic::secondary, palette())));
    remove->setIconSize(QSize(12, 12));
    remove->setFixedSize(20, 20);
    remove->move(220 - 20 - 2, 2);
    remove->raise();
    connect(remove, &QToolButton::clicked, this, [this] {
        if (m_onRemove)
            m_onRemove();
    });
}

void QueuePairCard::setFrame(const QPixmap &frame)
{
    m_frame->setPixmap(frame.scaled(m_frame->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_frame->setToolTip("The frame its first clip will show after the relink");
    m_frame->setVisible(true);
}

QString QueuePairCard::withContext(const ReplaceWarning &warning) const
{
    // A finding's own words read as advice ("enable the fix", "frames will be empty"); beside
    // them, what the plan of this pair does, so that the card never seems to contradict itself.
    const QString message = toQString(warning.message);
    const PlannedAlignment &alignment = m_timecode.alignment;
    if (warning.kind == WarningKind::timecode && m_timecode.canChange && alignment.delta && !alignment.delta->isZero())
        return message + (alignment.isShifted ? QStringLiteral(" The fix is on: its clips shift %1.").arg(m_timecode.offset)
                                              : QStringLiteral(" The fix is on; its clips keep their timecode."));
    const bool isCovered = std::none_of(m_warnings.begin(), m_warnings.end(),
                                        [](const ReplaceWarning &w) { return w.kind == WarningKind::coverage || w.kind == WarningKind::timing; });
    if (warning.kind == WarningKind::length && isCovered && !hasHard())
        return message + QStringLiteral(" Every use lies within the replacement's media.");
    return message;
}

bool QueuePairCard::hasHard() const
{
    return hasHardBlock(m_warnings);
}

void QueuePairCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QPalette &p = palette();
    painter.fillPath(path, cardFill(p, hasHard()));
    painter.setPen(QPen(hasHard() ? withOpacity(standard(Standard::red, p), 0.4) : withOpacity(semantic(Semantic::secondary, p), 0.2), 1));
    painter.drawPath(path);
    if (hasFocus()) {
        // The keyboard's place: a ring in the accent colour.
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 7, 7);
        painter.setPen(QPen(accent(p), 2));
        painter.drawPath(ring);
    }
}

void QueuePairCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (m_onRemove)
            m_onRemove();
        return;
    case Qt::Key_Space:
        if (m_timecode.canChange && m_timecode.onToggle && m_timecode.alignment.delta && !m_timecode.alignment.delta->isZero())
            m_timecode.onToggle();
        return;
    case Qt::Key_Left:
        focusPreviousChild();
        return;
    case Qt::Key_Right:
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void QueuePairCard::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void QueuePairCard::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace Quorvane
