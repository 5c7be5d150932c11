#pragma once

#include <QStyledItemDelegate>

namespace Quorvane {

// Draws the asset tables' cells: status icons and dots, coloured names, the "TARGET" and
// "SOURCE" badges, the format chip and the audio mark, from the model's roles.
class AssetCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Draws text in the system font at size 10, bold, white, on a capsule of the colour.
void paintBadge(QPainter *painter, const QRect &area, const QString &text, const QColor &colour, Qt::Alignment alignment);

} // namespace Quorvane
