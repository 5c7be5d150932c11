#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// The look of the window in one place: the named text styles as fixed sizes and weights, the
// semantic and standard colours (from the palette, so that a dark palette works), and the
// translucent materials as tinted window colours. Sizes are device-independent pixels.
namespace Quorvane::Theme {

enum class TextStyle { title2, headline, subheadline, body, callout, caption, caption2 };

QFont font(TextStyle style);
// The system font at a size, optionally bold or semibold.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

enum class Semantic { primary, secondary, tertiary, quaternary };
QColor semantic(Semantic level, const QPalette &palette);
QColor accent(const QPalette &palette);

enum class Standard { red, orange, green, blue };
QColor standard(Standard colour, const QPalette &palette);

QColor withOpacity(QColor colour, double opacity);

// Stand-ins for the translucent materials: the window colour with a light tint.
QColor ultraThinMaterial(const QPalette &palette);
QColor barMaterial(const QPalette &palette);

bool isDark(const QPalette &palette);

} // namespace Quorvane::Theme
