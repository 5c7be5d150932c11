/*
 * Builds a fixed-width, window-modal dialog about the application: a symbol, then title, tagline
 * and version, credits, three outbound links and a Close button, stacked in one vertical layout
 * with dividers between the groups. The height is computed once from the finished layout at 480
 * pixels wide, so any widget added must come before the size is fixed at the end of the
 * constructor. Painting only replaces the window background; child widgets draw all the content.
 */
#include "aboutview.h"

#include "quorvaneversion.h"

#include "links.h"
#include "qtconvert.h"
#include "theme.h"
#include "viewparts.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace Quorvane {

using namespace Theme;

namespace {

QLabel *centred(const QString &text, const QFont &font, QWidget *parent)
{
    QLabel *label = makeLabel(text, font, parent);
    label->setAlignment(Qt::AlignHCenter);
    // Word wrap lets a long line break inside the 480-pixel dialog instead of widening it; this is
    // also why the height is asked for at that width.
    label->setWordWrap(true);
    return label;
}

QLabel *link(const QString &text, std::string_view address, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    // The visible text is HTML-escaped so a character such as & or < shows literally inside the
    // anchor.
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(toQString(address), text.toHtmlEscaped()));
    label->setOpenExternalLinks(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    // A rich-text label holds markup, so the plain text is set as the name screen readers
    // announce.
    label->setAccessibleName(text);
    return label;
}

} // namespace

AboutView::AboutView(QWidget *parent) : QDialog(parent)
{
    setObjectName("aboutView");
    setWindowTitle("About Quorvane");
    // Window-modal blocks input only to the parent's window, not to the rest of the application.
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(25);

    layout->addWidget(new SymbolView("arrow.triangle.2.circlepath.circle.fill", 64, [](const QPalette &p) { return accent(p); }, this),
                      0, Qt::AlignHCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget(centred("Quorvane", systemFont(28, QFont::Bold), this));
    QLabel *tagline = centred("Surgical Asset Management for Final Cut Pro", Theme::font(TextStyle::headline), this);
    setTextColour(tagline, semantic(Semantic::secondary, palette()));
    titles->addWidget(tagline);
    // QUORVANE_VERSION must expand to a string literal, because it is joined to "Version " by
    // literal concatenation at compile time.
    QLabel *version = centred(QStringLiteral("Version " QUORVANE_VERSION), Theme::font(TextStyle::subheadline), this);
    version->setObjectName("versionLabel");
    setTextColour(version, semantic(Semantic::secondary, palette()));
    titles->addWidget(version);
    layout->addLayout(titles);
    layout->addWidget(makeDivider(Qt::Horizontal, this));

    auto *credits = new QVBoxLayout;
    credits->setSpacing(8);
    credits->addWidget(centred("Designed and built by the Quorvane team.", Theme::font(TextStyle::body), this));
    credits->addWidget(centred("Built on open-source libraries; their licences ship with the source.", Theme::font(TextStyle::body), this));
    QLabel *note = centred("Successor to Vextrane, by its original team, discontinued in 2024.\n"
                           "Using a media extension for .braw footage? Final Cut Pro can also\n"
                           "relink to .braw files natively.",
                           Theme::font(TextStyle::subheadline), this);
    credits->addWidget(note);
    QLabel *iconCredit = centred("Icons: Material Symbols, Apache License 2.0.", Theme::font(TextStyle::caption), this);
    setTextColour(iconCredit, semantic(Semantic::secondary, palette()));
    credits->addWidget(iconCredit);
    layout->addLayout(credits);
    layout->addWidget(makeDivider(Qt::Horizontal, this));

    auto *links = new QVBoxLayout;
    links->setSpacing(12);
    QWidget *website = makeIconLabel("safari", QString(), systemFont(13), [](const QPalette &p) { return accent(p); }, this);
    // The icon label was made with empty text. Its child label, found by the object name "text",
    // then gets the link markup, so the icon and the link stay one widget centred as a unit.
    auto *websiteLabel = website->findChild<QLabel *>("text");
    websiteLabel->setTextFormat(Qt::RichText);
    websiteLabel->setText(QStringLiteral("<a href=\"%1\">Developer Website</a>").arg(toQString(Links::developerWebsite)));
    websiteLabel->setOpenExternalLinks(true);
    website->setAccessibleName("Developer Website");
    links->addWidget(website, 0, Qt::AlignHCenter);
    links->addWidget(link("Vextrane, the legacy relink tool by its original makers", Links::predecessorPage, this));
    links->addWidget(link("About relinking .braw media with a media extension (version 3)", Links::mediaExtensionPage, this));
    layout->addLayout(links);

    auto *close = new QPushButton("Close", this);
    close->setObjectName("closeButton");
    // As the default button, Close answers Return; the shortcut below clicks it too, so every path
    // ends in accept().
    close->setDefault(true);
    close->setMinimumHeight(32);
    tintButton(close, accent(palette()), true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this);
    connect(shortcut, &QShortcut::activated, close, &QPushButton::click);
    layout->addWidget(close, 0, Qt::AlignHCenter);

    // 480 wide whatever the window; as high as the content at that width.
    const int height = layout->hasHeightForWidth() ? layout->heightForWidth(480) : layout->sizeHint().height();
    // Fixing both dimensions stops the user from resizing, and text added after this point will
    // not grow the dialog.
    setFixedSize(480, height);
}

void AboutView::paintEvent(QPaintEvent *)
{
    // A translucent panel stands in for the blurred HUD background.
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    // darker(115) divides the brightness by 1.15 and lighter(104) raises it by 4%, so the panel
    // sits just off the window colour in either theme.
    painter.fillRect(rect(), isDark(palette()) ? window.darker(115) : window.lighter(104));
}

} // namespace Quorvane
