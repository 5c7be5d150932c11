#include "theme.h"

namespace Quorvane::Theme {

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont font(TextStyle style)
{
    // The desktop's named styles at their standard sizes.
    switch (style) {
    case TextStyle::title2: return systemFont(17);
    case TextStyle::headline: return systemFont(13, QFont::Bold);
    case TextStyle::subheadline: return systemFont(11);
    case TextStyle::body: return systemFont(13);
    case TextStyle::callout: return systemFont(12);
    case TextStyle::caption: return systemFont(10);
    case TextStyle::caption2: return systemFont(10);
    }
    return systemFont(13);
}

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

QColor semantic(Semantic level, const QPalette &palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    switch (level) {
    case Semantic::primary: return text;
    case Semantic::secondary: return withOpacity(text, 0.55);
    case Semantic::tertiary: return withOpacity(text, 0.3);
    case Semantic::quaternary: return withOpacity(text, 0.1);
    }
    return text;
}

QColor accent(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

QColor standard(Standard colour, const QPalette &palette)
{
    const bool dark = isDark(palette);
    switch (colour) {
    case Standard::red: return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    case Standard::orange: return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    case Standard::green: return dark ? QColor(48, 209, 88) : QColor(40, 205, 65);
    case Standard::blue: return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    }
    return palette.color(QPalette::WindowText);
}

QColor ultraThinMaterial(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    return isDark(palette) ? window.lighter(112) : window.lighter(103);
}

QColor barMaterial(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    return isDark(palette) ? window.lighter(106) : window.darker(102);
}

} // namespace Quorvane::Theme
