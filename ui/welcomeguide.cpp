/*
 * Builds the guide shown when there is nothing to relink yet: one column, centred both ways,
 * holding an icon, a bold title, a tinted note on which export shows replacement files, three
 * numbered steps, a line on adding files from disk, and an Open button. The button's click is
 * passed straight on as openRequested, so the widget itself opens nothing. Colours are given as
 * functions of the palette, and the two text colours are adjusted for contrast against the surface
 * each label sits on.
 */
#include "welcomeguide.h"

#include "theme.h"
#include "viewparts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvane {

using namespace Theme;

WelcomeGuide::WelcomeGuide(QWidget *parent) : QWidget(parent)
{
    setObjectName("welcomeGuide");
    // Expanding lets the widget take all the room it is given, so the equal stretches above and
    // below the column have space to centre it vertically.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *outer = new QVBoxLayout(this);
    // Stretch factor 1 here and at the bottom split the spare height evenly, keeping the column in
    // the vertical middle.
    outer->addStretch(1);

    auto *column = new QVBoxLayout;
    column->setSpacing(25);
    column->addWidget(new SymbolView("doc.badge.plus", 60, [](const QPalette &p) { return withOpacity(accent(p), 0.5); }, this), 0, Qt::AlignHCenter);

    auto *middle = new QWidget(this);
    // The title and note share this 450-pixel width, and the note text and the files line below
    // are sized from the same number.
    middle->setFixedWidth(450);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(12);
    QFont titleFont = Theme::font(TextStyle::title2);
    titleFont.setBold(true);
    QLabel *title = makeLabel("Relink Preparation Guide", titleFont, middle);
    title->setAlignment(Qt::AlignHCenter);
    middleLayout->addWidget(title);

    // A panel with corner radius 12, filled with the secondary colour at 10% opacity; the note
    // title's colour is checked against this same fill.
    auto *note = new RoundedPanel(12, [](const QPalette &p) { return withOpacity(semantic(Semantic::secondary, p), 0.1); }, middle);
    auto *noteLayout = new QVBoxLayout(note);
    noteLayout->setContentsMargins(16, 16, 16, 16);
    noteLayout->setSpacing(10);
    QLabel *noteTitle = makeLabel(QStringLiteral("\u26A0\uFE0F Important: Export Scope"), systemFont(13, QFont::Bold), note);
    // Orange as text needs darkening on a light panel to be read (4.5:1).
    setTextColour(noteTitle, textOn(standard(Standard::orange, palette()), withOpacity(semantic(Semantic::secondary, palette()), 0.1), palette()));
    noteLayout->addWidget(noteTitle);
    // The note's bold spans, without their asterisks.
    auto *noteText = new QLabel(note);
    noteText->setObjectName("guideNote");
    noteText->setTextFormat(Qt::RichText);
    noteText->setText("To see replacement files in the Browser column, export an <b>Event XML</b>. "
                      "A <b>Project XML</b> only contains clips already in your timeline.");
    noteText->setFont(systemFont(13));
    noteText->setWordWrap(true);
    // A fixed width lets the wrapped text ask for all the lines it needs.
    noteText->setFixedWidth(450 - 2 * 16);
    // The width is 450 less the panel's 16-pixel left and right margins, so 418; the minimum
    // height then reserves every wrapped line at that width, so the layout cannot squeeze the text
    // and clip it.
    noteText->setMinimumHeight(noteText->heightForWidth(noteText->width()));
    noteLayout->addWidget(noteText);
    middleLayout->addWidget(note);
    column->addWidget(middle, 0, Qt::AlignHCenter);

    auto *stepsBox = new QWidget(this);
    auto *steps = new QVBoxLayout(stepsBox);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(8);
    // One colour function is shared by all three step icons.
    auto accentColour = [](const QPalette &p) { return accent(p); };
    steps->addWidget(makeIconLabel("1.circle.fill", "Import new media into an FCP Event first.", Theme::font(TextStyle::callout), accentColour, this));
    steps->addWidget(makeIconLabel("2.circle.fill", "Select that Event in the FCP sidebar.", Theme::font(TextStyle::callout), accentColour, this));
    steps->addWidget(makeIconLabel("3.circle.fill", "File > Export XML and open that file here.", Theme::font(TextStyle::callout), accentColour, this));
    column->addWidget(stepsBox, 0, Qt::AlignHCenter);

    // Beside the steps above: media never imported into Final Cut Pro can be added as files.
    QLabel *files = makeLabel("Media files on disk can also be added with Add Media\u2026, without importing them first.",
                              Theme::font(TextStyle::callout), this);
    files->setObjectName("guideMediaFiles");
    files->setWordWrap(true);
    files->setFixedWidth(450);
    files->setAlignment(Qt::AlignHCenter);
    // This line sits on the window background, not on the tinted panel, so its secondary colour is
    // checked for readability against the window colour instead.
    setTextColour(files, readableOn(semantic(Semantic::secondary, palette()), palette().color(QPalette::Window)));
    column->addWidget(files, 0, Qt::AlignHCenter);
    auto *open = new QPushButton("Open\u2026", this);
    open->setObjectName("guideOpenButton");
    open->setToolTip("Opens an exported FCPXML file or bundle");
    // The click is forwarded as the signal; whoever owns the guide decides what opening means.
    connect(open, &QPushButton::clicked, this, &WelcomeGuide::openRequested);
    column->addWidget(open, 0, Qt::AlignHCenter);

    outer->addLayout(column);
    outer->setAlignment(column, Qt::AlignHCenter);
    outer->addStretch(1);
}

} // namespace Quorvane
