/*
 * Turns named text styles, semantic levels and standard colours into concrete fonts and colours
 * read from a palette, and holds the contrast arithmetic that keeps coloured text readable.
 * contrastRatio rests on luminance and channel. fillForWhiteText, readableOn and textOn all go
 * through adjustedFor, which nudges lightness until a ratio of 4.5 is met. flattened turns a
 * translucent colour into the opaque one it shows as, so the ratio is taken on what is actually
 * seen.
 */
#include "theme.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontInfo>

namespace Quorvane::Theme {

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

int smallTextSize()
{
    // The platform's small font (macOS: 11 points); where the platform names none, Qt gives the
    // default font.
    const QFontInfo small(QApplication::font("QSmallFont"));
    return std::max(11, small.pixelSize());
}

QFont smallFont(QFont::Weight weight)
{
    return systemFont(smallTextSize(), weight);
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
    // Reached only for a value outside the named enumerators; it falls back to the body size.
    return systemFont(13);
}

bool isDark(const QPalette &palette)
{
    // HSL lightness runs from 0 to 255, so a window colour below the midpoint counts as dark.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor withOpacity(QColor colour, double opacity)
{
    // Multiplies rather than replaces the alpha: 0.55 on an already half-transparent colour gives
    // 0.275.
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

namespace {

double channel(double value)
{
    // Converts one sRGB component in 0..1 to linear light: a straight line below 0.04045 and the
    // power curve above it.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// Steps the HSL lightness towards black or white until the contrast with `against` is reached.
QColor adjustedFor(const QColor &colour, const QColor &against, bool darken)
{
    QColor c = colour.toHsl();
    // Each step moves lightness by 0.01, so 100 steps span the whole range. If even black or white
    // cannot reach 4.5, lightness stays clamped at the end of the range and that colour is
    // returned.
    for (int step = 0; step < 100 && contrastRatio(c, against) < 4.5; ++step) {
        const float l = c.lightnessF();
        // The alpha is set to 1, so the result is opaque whatever the input's alpha was.
        c.setHslF(c.hslHueF(), c.hslSaturationF(), std::clamp(l + (darken ? -0.01f : 0.01f), 0.0f, 1.0f), 1.0f);
    }
    return c.toRgb();
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter luminance over the darker, each plus 0.05: white against black gives 1.05 / 0.05
    // = 21, and a colour against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor fillForWhiteText(const QColor &colour)
{
    return adjustedFor(colour, Qt::white, true);
}

QColor readableOn(const QColor &colour, const QColor &background)
{
    // A background above 0.18 luminance counts as light, so the text is darkened; on a darker
    // background it is lightened.
    return adjustedFor(colour, background, luminance(background) > 0.18);
}

QColor flattened(const QColor &colour, const QColor &background)
{
    const double a = colour.alphaF();
    // Each channel is blended by alpha and the result is opaque: black at alpha 0.5 over white
    // gives 0.5 in each channel.
    return QColor::fromRgbF(static_cast<float>(colour.redF() * a + background.redF() * (1 - a)),
                            static_cast<float>(colour.greenF() * a + background.greenF() * (1 - a)),
                            static_cast<float>(colour.blueF() * a + background.blueF() * (1 - a)));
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

namespace Quorvane::Theme {

QColor textOn(const QColor &colour, const QColor &background, const QPalette &palette)
{
    // The background is first laid over the window colour, then the text over that result, so both
    // are opaque before the ratio is checked.
    const QColor shown = flattened(background, palette.color(QPalette::Window));
    return readableOn(flattened(colour, shown), shown);
}

} // namespace Quorvane::Theme
