/*
 * Maps symbol names to SVG files in the registered icon resources and draws them in any colour.
 * resourcePath registers the resources on its first call and looks the name up in a fixed table.
 * pixmap renders that file into a square transparent image and recolours what was drawn. icon
 * builds pixmaps at several sizes into one QIcon.
 */
#include "symbols.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

// The icons live in this static library's resources, which must be registered by hand.
static void registerIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace Quorvane::Symbols {

QString resourcePath(const QString &symbolName)
{
    // A function-local static runs its initializer once, on the first call, so the resources are
    // registered before any lookup or render and never twice.
    static const bool registered = (registerIconResources(), true);
    Q_UNUSED(registered);
    static const QHash<QString, QString> files = {
        { "tray", "inbox" },
        { "xmark.circle.fill", "cancel-fill" },
        { "xmark.circle", "cancel" },
        { "target", "target" },
        { "arrow.triangle.2.circlepath", "sync" },
        { "wand.and.stars", "wand_stars" },
        { "info.circle.fill", "info-fill" },
        { "checkmark.seal.fill", "verified-fill" },
        { "link.badge.plus", "add_link" },
        { "checkmark.circle.fill", "check_circle-fill" },
        { "questionmark.circle.fill", "help-fill" },
        { "music.note", "music_note" },
        { "scope", "my_location" },
        { "arrow.down", "arrow_downward" },
        { "xmark.octagon.fill", "dangerous-fill" },
        { "exclamationmark.triangle.fill", "warning-fill" },
        { "exclamationmark.octagon.fill", "report-fill" },
        { "plus.circle", "add_circle" },
        { "movieclapper.fill", "movie-fill" },
        { "square.3.layers.3d.down.right", "auto_awesome_motion" },
        { "envelope", "mail" },
        { "info.circle", "info" },
        { "doc.badge.plus", "note_add" },
        { "1.circle.fill", "counter_1-fill" },
        { "2.circle.fill", "counter_2-fill" },
        { "3.circle.fill", "counter_3-fill" },
        { "safari", "explore" },
        { "folder", "folder" },
        { "arrow.triangle.2.circlepath.circle.fill", "change_circle-fill" },
    };
    // An unknown name gives an empty QString rather than a path to a file that does not exist.
    const auto found = files.find(symbolName);
    return found == files.end() ? QString() : ":/icons/" + found.value() + ".svg";
}

QPixmap pixmap(const QString &symbolName, int pixelSize, const QColor &colour, qreal devicePixelRatio)
{
    // The image is sized in device pixels: a 16 pixel symbol at ratio 2 gets a 32 by 32 image.
    // qMax keeps the side at 1 or more for a zero or negative size.
    const int side = qMax(1, qRound(pixelSize * devicePixelRatio));
    QPixmap image(side, side);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(symbolName));
    QPainter painter(&image);
    renderer.render(&painter);
    // The files draw in black; the symbol takes the colour it is shown in.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QIcon icon(const QString &symbolName, const QColor &colour)
{
    QIcon result;
    for (int size : { 16, 24, 32, 48, 64 })
        result.addPixmap(pixmap(symbolName, size, colour));
    return result;
}

} // namespace Quorvane::Symbols
