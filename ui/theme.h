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
// The smallest text the window shows (cards, hints, badges): the platform's small font size, 11
// pixels at the least.
int smallTextSize();
QFont smallFont(QFont::Weight weight = QFont::Normal);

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

// WCAG 2 contrast ratio of two opaque colours, from 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);
// The colour, darkened as little as needed for white text on it to reach 4.5:1 (WCAG AA).
QColor fillForWhiteText(const QColor &colour);
// The colour, darkened (on a light background) or lightened (on a dark one) as little as needed
// to reach 4.5:1 as text on that background.
QColor readableOn(const QColor &colour, const QColor &background);
// A translucent colour laid over an opaque background, as it shows.
QColor flattened(const QColor &colour, const QColor &background);
// A colour for text on a background that may be translucent over the window: readableOn the
// background as it shows.
QColor textOn(const QColor &colour, const QColor &background, const QPalette &palette);

} // namespace Quorvane::Theme
