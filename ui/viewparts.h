#pragma once

#include "theme.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>

// Small building blocks the panels share.
namespace Quorvane {

// A tinted symbol at a pixel size; the colour is worked out from the palette on every paint.
class SymbolView : public QWidget
{
    Q_OBJECT
public:
    SymbolView(const QString &symbol, int pixelSize, std::function<QColor(const QPalette &)> colour, QWidget *parent = nullptr);
    void setSymbol(const QString &symbol, std::function<QColor(const QPalette &)> colour);
    QSize sizeHint() const override { return { m_size, m_size }; }
    const QString &symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_size;
    std::function<QColor(const QPalette &)> m_colour;
};

// A label whose text colour follows the palette (or a fixed rule of it).
QLabel *makeLabel(const QString &text, const QFont &font, QWidget *parent = nullptr);
void setTextColour(QLabel *label, const QColor &colour);

// A horizontal row of a symbol and a text, as the desktop draws a label with an icon.
QWidget *makeIconLabel(const QString &symbol, const QString &text, const QFont &font,
                       std::function<QColor(const QPalette &)> iconColour, QWidget *parent = nullptr, int spacing = 6);

// A filled rounded rectangle behind its children, with an optional border; with radius 0, a
// plain filled area (header strips, materials).
class RoundedPanel : public QWidget
{
    Q_OBJECT
public:
    RoundedPanel(qreal radius, std::function<QColor(const QPalette &)> fill, QWidget *parent = nullptr);
    void setFill(std::function<QColor(const QPalette &)> fill);
    void setBorder(std::function<QColor(const QPalette &)> border);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    std::function<QColor(const QPalette &)> m_fill;
    std::function<QColor(const QPalette &)> m_border;
};

// A one-line label that shortens a long text with "…" to the width it gets, and then shows the
// whole text in its tooltip.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString m_fullText;
};

// A one-pixel separator line.
QFrame *makeDivider(Qt::Orientation orientation, QWidget *parent = nullptr);

// A bordered button tinted with a colour: its text and icon take the colour.
void tintButton(QPushButton *button, const QColor &colour, bool prominent = false);

} // namespace Quorvane
