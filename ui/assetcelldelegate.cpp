/*
 * Paints each asset table cell by hand from the model's custom roles, after the style has drawn
 * the row's background and selection. paint reads CellKindRole to choose a layout, then pulls
 * texts, symbol names and Tint integers from further roles; colourOf turns a Tint into a palette
 * colour. The name cells share one horizontal budget: the icon and name run from the left, the
 * badge or its dot takes the right edge, the place text or mark fits between them, and the name is
 * elided last into whatever remains. paintBadge is declared in the header, so it can be called
 * outside this delegate.
 */
#include "assetcelldelegate.h"

#include "assettablemodel.h"
#include "symbols.h"
#include "theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace Quorvane {

using namespace Theme;
using CellKind = AssetTableModel::CellKind;
using Tint = AssetTableModel::Tint;

namespace {

QColor colourOf(Tint tint, const QPalette &palette)
{
    switch (tint) {
    case Tint::primary: return semantic(Semantic::primary, palette);
    case Tint::secondary: return semantic(Semantic::secondary, palette);
    case Tint::red: return standard(Standard::red, palette);
    case Tint::orange: return standard(Standard::orange, palette);
    case Tint::green: return standard(Standard::green, palette);
    case Tint::blue: return standard(Standard::blue, palette);
    }
    // Tints reach here as plain ints cast back from the model, so this return covers a value
    // outside the enum.
    return semantic(Semantic::primary, palette);
}

Tint tintOf(const QModelIndex &index, int role)
{
    // A role that returns nothing gives toInt() 0, which is Tint::primary.
    return static_cast<Tint>(index.data(role).toInt());
}

} // namespace

void paintBadge(QPainter *painter, const QRect &area, const QString &text, const QColor &colour, Qt::Alignment alignment)
{
    const QFont badgeFont = smallFont(QFont::Bold);
    const QFontMetrics metrics(badgeFont);
    // 8 pixels of padding on each side of the text and 2 above and below: a 40-pixel word gives a
    // capsule 56 wide.
    const int width = metrics.horizontalAdvance(text) + 16;
    const int height = metrics.height() + 4;
    QRect capsule(0, 0, width, height);
    // The capsule is centred first, then pushed to the area's right or left edge if asked; the
    // vertical centring from moveCenter stays.
    capsule.moveCenter(area.center());
    if (alignment & Qt::AlignRight)
        capsule.moveRight(area.right());
    else if (alignment & Qt::AlignLeft)
        capsule.moveLeft(area.left());
    // save/restore keeps the antialiasing, font and pen from leaking into the caller's painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A radius of half the height turns the short ends into semicircles.
    path.addRoundedRect(QRectF(capsule), height / 2.0, height / 2.0);
    // White text reads on the fill at 4.5:1 at least.
    painter->fillPath(path, fillForWhiteText(colour));
    painter->setFont(badgeFont);
    painter->setPen(Qt::white);
    painter->drawText(capsule, Qt::AlignCenter, text);
    painter->restore();
}

void AssetCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The style draws the item's background and selection; its text is cleared so only the custom
    // drawing below puts text in the cell.
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QPalette &palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    // A 6-pixel inset on each side keeps the drawing off the cell borders.
    const QRect area = option.rect.adjusted(6, 0, -6, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    const auto cell = static_cast<CellKind>(index.data(AssetTableModel::CellKindRole).toInt());
    // On a selected row, anything passed through this takes the highlight's text colour so it
    // stays readable on the selection.
    auto textColour = [&](QColor colour) { return selected ? palette.color(QPalette::HighlightedText) : colour; };

    painter->save();
    painter->setFont(option.font);
    switch (cell) {
    case CellKind::status: {
        const QColor dot = standard(index.data(AssetTableModel::IsOnlineRole).toBool() ? Standard::green : Standard::red, palette);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(dot);
        // An 8-pixel dot centred in the cell. It is red whenever IsOnlineRole is false, which also
        // covers reachability that is not yet known.
        painter->drawEllipse(QRectF(area.center().x() - 4, area.center().y() - 4, 8, 8));
        break;
    }
    case CellKind::projectName:
    case CellKind::eventName: {
        int x = area.left();
        if (cell == CellKind::projectName) {
            const int size = 14;
            const QString symbol = index.data(AssetTableModel::StatusSymbolRole).toString();
            // On a selected row the icon takes the selection's text colour: a blue "queued" icon
            // would vanish on a blue highlight.
            const QColor tint = textColour(colourOf(tintOf(index, AssetTableModel::StatusColourRole), palette));
            painter->drawPixmap(x, area.center().y() - size / 2, Symbols::pixmap(symbol, size, tint, painter->device()->devicePixelRatioF()));
            // The name starts after the 14-pixel icon and an 8-pixel gap.
            x += size + 8;
        }
        const QString badge = index.data(AssetTableModel::BadgeTextRole).toString();
        int badgeWidth = 0;
        if (!badge.isEmpty()) {
            // The name comes before the badge: where both do not fit, the badge shrinks to a dot
            // of its colour (the row's tooltip and accessible text keep its word).
            const QColor badgeColour = colourOf(tintOf(index, AssetTableModel::BadgeColourRole), palette);
            // full reserves 24 pixels over the text: the 16 that paintBadge pads the text with,
            // plus 8 to keep it off the name. Example: right 294, x 28, name 120 wide, badge text
            // 40 gives full 64; the room is 294 − 28 − 120 − 8 = 138, which is at least 64, so the
            // whole badge is drawn.
            const int full = QFontMetrics(smallFont(QFont::Bold)).horizontalAdvance(badge) + 24;
            if (area.right() - x - option.fontMetrics.horizontalAdvance(text) - 8 >= full) {
                badgeWidth = full;
                paintBadge(painter, area, badge, badgeColour, Qt::AlignRight | Qt::AlignVCenter);
            } else {
                // The 16 reserved pixels hold the 8-pixel dot, drawn 3 pixels in from the right
                // edge, and a gap before the name.
                badgeWidth = 16;
                painter->save();
                painter->setPen(Qt::NoPen);
                painter->setBrush(badgeColour);
                painter->drawEllipse(QRectF(area.right() - 11, area.center().y() - 4, 8, 8));
                painter->restore();
            }
        }
        // Where the clip sits besides the timeline, in small secondary text after the name. The
        // name comes first: with too little room the place gives way to a mark, and the tooltip
        // lists every place.
        const QString usedIn = index.data(AssetTableModel::UsedInRole).toString();
        const QColor base = palette.color(QPalette::Base);
        // right is where the name and the place text must end, to the left of whatever the badge
        // took.
        const int right = area.right() - badgeWidth;
        int placeWidth = 0;
        if (!usedIn.isEmpty() && right - x > 0) {
            const QFont placeFont = smallFont();
            const QFontMetrics placeMetrics(placeFont);
            const int nameWidth = option.fontMetrics.horizontalAdvance(text);
            // The 16 leaves 8 pixels on each side of the place text. Example: x 28, name 120,
            // right 230 gives available 66, so the place is elided to at most 66 pixels. Below 40
            // the text is dropped and a mark is drawn instead.
            const int available = right - x - nameWidth - 16;
            const QString place = available >= 40 ? placeMetrics.elidedText(usedIn, Qt::ElideRight, available) : QString();
            const QColor placeColour = textColour(readableOn(flattened(semantic(Semantic::secondary, palette), base), base));
            if (place.isEmpty()) {
                const int size = 12;
                // The mark takes 12 pixels plus 6 of gap, drawn flush against right.
                placeWidth = size + 6;
                painter->drawPixmap(right - size, area.center().y() - size / 2,
                                    Symbols::pixmap(index.data(AssetTableModel::PlaceSymbolRole).toString(), size, placeColour,
                                                    painter->device()->devicePixelRatioF()));
            } else {
                placeWidth = placeMetrics.horizontalAdvance(place) + 8;
                // The place follows the name by 8 pixels but never starts so late that it would
                // overrun right. In the example, a 60-pixel place gives placeWidth 68 and placeX =
                // min(156, 170) = 156.
                const int placeX = std::min(x + nameWidth + 8, right - placeWidth + 8);
                painter->save();
                painter->setFont(placeFont);
                painter->setPen(placeColour);
                painter->drawText(QRect(placeX, area.top(), placeWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter, place);
                painter->restore();
            }
        }
        // The name gets what the place leaves: in the example 230 − 28 − 68 = 134 pixels, enough
        // for the 120-pixel name unelided.
        const QRect textArea(x, area.top(), right - x - placeWidth, area.height());
        const QColor nameColour = colourOf(tintOf(index, AssetTableModel::NameColourRole), palette);
        painter->setPen(textColour(readableOn(nameColour, base)));
        // The middle gives way, so the extension stays in sight (A001C004.MXF beside A001C004.mov).
        painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(text, Qt::ElideMiddle, textArea.width()));
        break;
    }
    case CellKind::format: {
        // The extension on a small accent-tinted chip.
        const QFont chipFont = smallFont(QFont::Bold);
        const QFontMetrics metrics(chipFont);
        QRect chip(0, 0, metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
        // The chip sits at the cell's left edge, centred vertically, with 6 pixels of padding on
        // each side of the text.
        chip.moveCenter(QPoint(area.left() + chip.width() / 2, area.center().y()));
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(chip), 4, 4);
        // A pale wash of the accent, at 15% opacity, sits behind the primary-coloured text.
        painter->fillPath(path, withOpacity(accent(palette), 0.15));
        painter->setFont(chipFont);
        painter->setPen(textColour(semantic(Semantic::primary, palette)));
        painter->drawText(chip, Qt::AlignCenter, text);
        break;
    }
    case CellKind::frameRate: {
        int x = area.left();
        if (index.data(AssetTableModel::IsAudioRole).toBool()) {
            const int size = 12;
            painter->drawPixmap(x, area.center().y() - size / 2,
                                Symbols::pixmap("music.note", size, standard(Standard::blue, palette), painter->device()->devicePixelRatioF()));
            // Audio files get a blue note mark, and the text moves 16 pixels right to make room
            // for it.
            x += size + 4;
        }
        painter->setPen(textColour(semantic(Semantic::secondary, palette)));
        painter->drawText(QRect(x, area.top(), area.right() - x, area.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        break;
    }
    case CellKind::folder:
        // The end of a long path tells cards apart ("…/Card B"): elided in the middle.
        painter->setPen(textColour(semantic(Semantic::secondary, palette)));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, option.fontMetrics.elidedText(text, Qt::ElideMiddle, area.width()));
        break;
    case CellKind::secondary:
        painter->setPen(textColour(semantic(Semantic::secondary, palette)));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
        break;
    case CellKind::plain:
        painter->setPen(textColour(semantic(Semantic::primary, palette)));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
        break;
    }
    painter->restore();
}

QSize AssetCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Rows are at least 24 pixels high so the 14-pixel icons and the badges fit, whatever the
    // style's hint.
    size.setHeight(qMax(size.height(), 24));
    return size;
}

} // namespace Quorvane
