/*
 * Wraps one full-width tinted push button in a 15-pixel margin and paints the bar material behind
 * it; a click runs the action it was given.
 */
#include "footerbutton.h"

#include "symbols.h"
#include "theme.h"
#include "viewparts.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvane {

FooterButton::FooterButton(const QString &title, const QString &symbol, const QColor &colour, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    m_button = new QPushButton(Symbols::icon(symbol, colour), title, this);
    m_button->setFont(Theme::systemFont(13, QFont::Bold));
    // The minimum height is the font's line height plus 24 (16 + 8).
    m_button->setMinimumHeight(QFontMetrics(m_button->font()).height() + 16 + 8);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button->setAccessibleName(title);
    tintButton(m_button, colour);
    // The action is moved into the lambda, which then holds it for the button's lifetime.
    connect(m_button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    layout->addWidget(m_button);
}

void FooterButton::paintEvent(QPaintEvent *)
{
    // Fills the whole widget, margins included, so the bar colour shows around the button.
    QPainter(this).fillRect(rect(), Theme::barMaterial(palette()));
}

} // namespace Quorvane
