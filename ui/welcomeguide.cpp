#include "welcomeguide.h"

#include "theme.h"
#include "viewparts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Quorvane {

using namespace Theme;

WelcomeGuide::WelcomeGuide(QWidget *parent) : QWidget(parent)
{
    setObjectName("welcomeGuide");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);

    auto *column = new QVBoxLayout;
    column->setSpacing(25);
    column->addWidget(new SymbolView("doc.badge.plus", 60, [](const QPalette &p) { return withOpacity(accent(p), 0.5); }, this), 0, Qt::AlignHCenter);

    auto *middle = new QWidget(this);
    middle->setFixedWidth(450);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(12);
    QFont titleFont = Theme::font(TextStyle::title2);
    titleFont.setBold(true);
    QLabel *title = makeLabel("Relink Preparation Guide", titleFont, middle);
    title->setAlignment(Qt::AlignHCenter);
    middleLayout->addWidget(title);

    auto *note = new RoundedPanel(12, [](const QPalette &p) { return withOpacity(semantic(Semantic::secondary, p), 0.1); }, middle);
    auto *noteLayout = new QVBoxLayout(note);
    noteLayout->setContentsMargins(16, 16, 16, 16);
    noteLayout->setSpacing(10);
    QLabel *noteTitle = makeLabel(QStringLiteral("\u26A0\uFE0F Important: Export Scope"), systemFont(13, QFont::Bold), note);
    setTextColour(noteTitle, standard(Standard::orange, palette()));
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
    noteText->setMinimumHeight(noteText->heightForWidth(noteText->width()));
    noteLayout->addWidget(noteText);
    middleLayout->addWidget(note);
    column->addWidget(middle, 0, Qt::AlignHCenter);

    auto *stepsBox = new QWidget(this);
    auto *steps = new QVBoxLayout(stepsBox);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(8);
    auto accentColour = [](const QPalette &p) { return accent(p); };
    steps->addWidget(makeIconLabel("1.circle.fill", "Import new media into an FCP Event first.", Theme::font(TextStyle::callout), accentColour, this));
    steps->addWidget(makeIconLabel("2.circle.fill", "Select that Event in the FCP sidebar.", Theme::font(TextStyle::callout), accentColour, this));
    steps->addWidget(makeIconLabel("3.circle.fill", "File > Export XML and open that file here.", Theme::font(TextStyle::callout), accentColour, this));
    column->addWidget(stepsBox, 0, Qt::AlignHCenter);

    outer->addLayout(column);
    outer->setAlignment(column, Qt::AlignHCenter);
    outer->addStretch(1);
}

} // namespace Quorvane
