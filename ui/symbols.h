#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The interface's icons by their symbol names ("tray", "xmark.circle.fill"), drawn from the
// Material Symbols files compiled in as resources and tinted when drawn.
namespace Quorvane::Symbols {

// The resource path of a symbol's file; empty for an unknown name.
QString resourcePath(const QString &symbolName);
QPixmap pixmap(const QString &symbolName, int pixelSize, const QColor &colour, qreal devicePixelRatio = 1.0);
QIcon icon(const QString &symbolName, const QColor &colour);

} // namespace Quorvane::Symbols
