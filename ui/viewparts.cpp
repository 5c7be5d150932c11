/*
 * Small widgets and factory functions whose colours are functions of the palette they paint with,
 * so a palette change shows at the next paint without rebuilding them. SymbolView and
 * makeIconLabel draw symbols through Symbols::pixmap. RoundedPanel paints a fill and a border.
 * ElidedLabel keeps its full text apart from what it shows. tintButton styles a push button from
 * the Theme contrast helpers.
 */
#include "viewparts.h"

#include "symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace Quorvane {

SymbolView::SymbolView(const QString &symbol, int pixelSize, std::function<QColor(const QPalette &)> colour, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_size(pixelSize), m_colour(std::move(colour))
{
    // The widget is exactly the symbol's size, so layouts cannot stretch it, and the pixmap drawn
    // from the corner fills it.
    setFixedSize(pixelSize, pixelSize);
    setAccessibleName(symbol);
}

void SymbolView::setSymbol(const QString &symbol, std::function<QColor(const QPalette &)> colour)
{
    m_symbol = symbol;
    m_colour = std::move(colour);
    setAccessibleName(symbol);
    update();
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The pixmap is rebuilt on every paint at the widget's current device pixel ratio and palette.
    // m_colour must hold a function, because calling an empty std::function throws
    // std::bad_function_call.
    painter.drawPixmap(0, 0, Symbols::pixmap(m_symbol, m_size, m_colour(palette()), devicePixelRatioF()));
}

QLabel *makeLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

QWidget *makeIconLabel(const QString &symbol, const QString &text, const QFont &font,
                       std::function<QColor(const QPalette &)> iconColour, QWidget *parent, int spacing)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // The symbol matches the font's line height, 12 pixels at the least, so it sits level with the
    // text.
    const int size = qMax(12, QFontMetrics(font).height());
    layout->addWidget(new SymbolView(symbol, size, std::move(iconColour), row), 0, Qt::AlignVCenter);
    QLabel *label = makeLabel(text, font, row);
    // Callers find the text part by this name with findChild, for example to colour it.
    label->setObjectName("text");
    layout->addWidget(label, 1);
    row->setAccessibleName(text);
    return row;
}

RoundedPanel::RoundedPanel(qreal radius, std::function<QColor(const QPalette &)> fill, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_fill(std::move(fill))
{
}

void RoundedPanel::setFill(std::function<QColor(const QPalette &)> fill)
{
    m_fill = std::move(fill);
    update();
}

void RoundedPanel::setBorder(std::function<QColor(const QPalette &)> border)
{
    m_border = std::move(border);
    update();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // With no radius and no border there is nothing to antialias, so a plain rectangle fill is
    // enough.
    if (m_radius <= 0 && !m_border) {
        if (m_fill)
            painter.fillRect(rect(), m_fill(palette()));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the stroke of a 1 pixel pen on pixel centres, so the border
    // stays crisp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    if (m_fill)
        painter.fillPath(path, m_fill(palette()));
    if (m_border) {
        painter.setPen(QPen(m_border(palette()), 1));
        painter.drawPath(path);
    }
}

QFrame *makeDivider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, Theme::semantic(Theme::Semantic::quaternary, p).darker(150));
    line->setPalette(p);
    return line;
}

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_fullText = text;
    // updateGeometry makes the layout ask again for sizeHint, which depends on the width of the
    // full text.
    updateGeometry();
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The smallest width fits one letter and the ellipsis, so a layout can shrink the label almost
    // to nothing but not below that.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")), QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::sizeHint() const
{
    // Asks for the width of the whole text plus 2 pixels, so with that much room the text shows
    // unshortened.
    return QSize(fontMetrics().horizontalAdvance(m_fullText) + 2, QLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    // Shortening is measured against the current width, so it runs again on every resize and every
    // new text. The tooltip carries the full text only when something was cut.
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, width());
    setText(shown);
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}

void tintButton(QPushButton *button, const QColor &colour, bool prominent)
{
    using namespace Theme;
    // Enabled: the colour, made readable (4.5:1). Disabled: grey text, and for a filled button a
    // grey fill, so that a button that does nothing never looks as if it would.
    const QPalette base = button->palette();
    const QColor window = base.color(QPalette::Window);
    const QColor disabledText = flattened(semantic(Semantic::tertiary, base), window);
    // A prominent button is styled by a style sheet: white text on a fill darkened until white
    // reaches 4.5:1. Hover and press use darker(125) and darker(150) of that fill, and focus draws
    // a 2 pixel ring in the primary text colour.
    if (prominent) {
        const QColor fill = fillForWhiteText(colour);
        const QColor disabledFill = flattened(semantic(Semantic::quaternary, base), window);
        // Disabled: the colour faded on a grey fill, so that a red "Blocked" stays red but plainly
        // does nothing.
        const QColor disabledFilledText = flattened(withOpacity(colour, 0.55), disabledFill);
        const QColor ring = semantic(Semantic::primary, base);
        button->setStyleSheet(QStringLiteral(
                "QPushButton { background-color: %1; color: white; border: 1px solid %1; border-radius: 6px; padding: 4px 14px; }"
                "QPushButton:hover { background-color: %2; border-color: %2; }"
                "QPushButton:pressed { background-color: %3; border-color: %3; }"
                "QPushButton:focus { border: 2px solid %4; }"
                "QPushButton:disabled { background-color: %5; color: %6; border: 1px solid %6; }")
                                      .arg(fill.name(), fill.darker(125).name(), fill.darker(150).name(), ring.name(),
                                           disabledFill.name(), disabledFilledText.name()));
        return;
    }
    QPalette p = base;
    // A plain button keeps its style and only changes its text colour in each palette group. The
    // colour is made readable against the button's own background.
    const QColor text = readableOn(colour, base.color(QPalette::Button));
    p.setColor(QPalette::Active, QPalette::ButtonText, text);
    p.setColor(QPalette::Inactive, QPalette::ButtonText, text);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    button->setPalette(p);
}

} // namespace Quorvane
