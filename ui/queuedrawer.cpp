#include "queuedrawer.h"

#include <QImage>
#include <QTimer>
#include <QPixmap>

#include "qtconvert.h"
#include "queuepaircard.h"
#include "symbols.h"
#include "theme.h"
#include "viewparts.h"
#include "workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvane {

using namespace Theme;


QueueDrawer::QueueDrawer(Workspace &workspace, QWidget *parent) : QWidget(parent), m_workspace(workspace)
{
    setObjectName("queueDrawer");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new RoundedPanel(0, [](const QPalette &p) { return ultraThinMaterial(p); }, this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 16, 8);
    headerRow->addWidget(makeLabel("Relink Queue", Theme::font(TextStyle::headline), header));
    m_count = makeLabel(QString(), Theme::font(TextStyle::subheadline), header);
    m_count->setObjectName("queueCountLabel");
    setTextColour(m_count, semantic(Semantic::secondary, palette()));
    headerRow->addWidget(m_count);
    headerRow->addStretch(1);
    m_addButton = new QPushButton(Symbols::icon("plus.circle", accent(palette())), "Add Pair", header);
    m_addButton->setObjectName("addPairButton");
    connect(m_addButton, &QPushButton::clicked, this, [this] { m_workspace.tryAddSelectedToQueue(); });
    headerRow->addWidget(m_addButton);
    m_clearButton = new QPushButton("Clear", header);
    m_clearButton->setObjectName("clearQueueButton");
    m_clearButton->setFlat(true);
    m_clearButton->setStyleSheet("QPushButton { border: none; padding: 2px 6px; }");
    tintButton(m_clearButton, standard(Standard::red, palette()));
    connect(m_clearButton, &QPushButton::clicked, this, [this] { m_workspace.clearQueue(); });
    headerRow->addWidget(m_clearButton);
    layout->addWidget(header);
    layout->addWidget(makeDivider(Qt::Horizontal, this));

    // The hint and the strip take turns; the drawer is as high as the one shown.
    auto *empty = new RoundedPanel(0, [](const QPalette &p) { return withOpacity(semantic(Semantic::primary, p), 0.02); }, this);
    m_emptyHint = empty;
    empty->setObjectName("queueEmptyHint");
    auto *emptyRow = new QHBoxLayout(empty);
    emptyRow->setContentsMargins(12, 12, 12, 12);
    emptyRow->setSpacing(8);
    emptyRow->addStretch(1);
    emptyRow->addWidget(new SymbolView("tray", 14, [](const QPalette &p) { return semantic(Semantic::tertiary, p); }, empty));
    QLabel *hint = makeLabel("Select target(s) on the left + one replacement on the right, then tap Add Pair.", smallFont(), empty);
    hint->setObjectName("queueEmptyHintText");
    setTextColour(hint, textOn(semantic(Semantic::secondary, palette()), withOpacity(semantic(Semantic::primary, palette()), 0.02), palette()));
    emptyRow->addWidget(hint);
    emptyRow->addStretch(1);
    layout->addWidget(empty);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName("queueStrip");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // its cards take the keyboard, the strip itself is no stop
    // A scroll bar shows that more cards exist; an ordinary wheel scrolls sideways too.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->installEventFilter(this);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded); // past the cap only
    scroll->setWidgetResizable(true);
    m_strip = new RoundedPanel(0, [](const QPalette &p) { return withOpacity(semantic(Semantic::primary, p), 0.03); }, scroll);
    m_cards = new QHBoxLayout(m_strip);
    m_cards->setContentsMargins(10, 10, 10, 10);
    m_cards->setSpacing(10);
    m_cards->addStretch(1);
    scroll->setWidget(m_strip);
    // As high as the fullest card, at least the height of a card with two names, the timecode
    // line and three short warnings.
    fitStripToCards();
    layout->addWidget(scroll);

    m_workspaceChanges = m_workspace.subscribe([this](const WorkspaceField &field) {
        switch (field) {
        case WorkspaceField::queue:
        case WorkspaceField::repairTimecode: // the coverage of each pair follows the fix
        case WorkspaceField::reachability:
            rebuildCards();
            refresh();
            break;
        case WorkspaceField::selectedProjectIDs:
        case WorkspaceField::selectedBrowserIDs:
        case WorkspaceField::findAsset:
        case WorkspaceField::replaceAsset:
            refresh();
            break;
        case WorkspaceField::frames:
            showFrames();
            break;
        case WorkspaceField::queuedNotice:
            // The pair a review queued takes the keyboard: its card is where it went. Once the
            // sheet that queued it has closed, which gives the focus back where it was.
            if (m_workspace.queuedNotice()) {
                QTimer::singleShot(0, this, [this] {
                    QueuePairCard *last = nullptr;
                    for (QueuePairCard *card : m_strip->findChildren<QueuePairCard *>(QString(), Qt::FindDirectChildrenOnly))
                        if (!card->isHidden())
                            last = card;
                    if (last)
                        last->setFocus(Qt::OtherFocusReason);
                });
            }
            break;
        default:
            break;
        }
    });
    // Warnings follow the tree; a new document empties the queue through the workspace.
    m_documentChanges = m_workspace.fcpDoc().subscribe([this](const DocumentField &) { refresh(); });
    rebuildCards();
    refresh();
}

void QueueDrawer::refresh()
{
    const size_t count = m_workspace.queue().size();
    m_count->setText(count == 0 ? QStringLiteral("\u2014 empty") : QStringLiteral("\u2014 %1 pair(s)").arg(count));
    m_addButton->setEnabled(m_workspace.canAddPair());
    m_clearButton->setVisible(count > 0);
    m_emptyHint->setVisible(count == 0);
    m_scroll->setVisible(count > 0);
}

void QueueDrawer::revealPair(const Uuid &pairID)
{
    for (QueuePairCard *card : m_strip->findChildren<QueuePairCard *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!card->isHidden() && card->pair().id == pairID) {
            m_scroll->ensureWidgetVisible(card, 10, 0);
            card->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool QueueDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        // The strip only scrolls sideways: a vertical wheel moves it too.
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        const int steps = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar *bar = m_scroll->horizontalScrollBar();
        bar->setValue(bar->value() - steps * bar->singleStep() / 40);
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        if (auto *card = qobject_cast<QueuePairCard *>(watched))
            m_scroll->ensureWidgetVisible(card, 10, 0);
    }
    return QWidget::eventFilter(watched, event);
}

void QueueDrawer::rebuildCards()
{
    // The keyboard stays in the strip: after a removal the card that takes the place of the
    // focused one gets the focus.
    int focusedIndex = -1;
    const QList<QueuePairCard *> before = m_strip->findChildren<QueuePairCard *>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0, shown = 0; i < before.size(); ++i) {
        if (before[i]->isHidden())
            continue;
        if (before[i]->hasFocus())
            focusedIndex = shown;
        ++shown;
    }
    m_framePlaces.clear();
    while (m_cards->count() > 1) {
        // Later: the card whose remove control asked for this is still in its click handler.
        QLayoutItem *item = m_cards->takeAt(0);
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    int position = 0;
    for (const MatchPair &pair : m_workspace.queue()) {
        const Uuid id = pair.id;
        CardTimecode timecode;
        timecode.alignment = m_workspace.alignmentOf(pair);
        if (timecode.alignment.delta)
            timecode.offset = toQString(m_workspace.fcpDoc().timecodeOffsetText(*timecode.alignment.delta).value_or(""));
        timecode.canChange = m_workspace.repairTimecode();
        const bool shifted = timecode.alignment.isShifted;
        timecode.onToggle = [this, id, shifted] { m_workspace.setPairShift(id, !shifted); };
        const CardFiles files { m_workspace.media().isReachable(pair.source).value_or(true), m_workspace.media().isReachable(pair.replacement).value_or(true),
                                m_workspace.folderLabel(pair.source), m_workspace.folderLabel(pair.replacement),
                                m_workspace.usedRangeText(pair.source) };
        auto *card = new QueuePairCard(pair, m_workspace.warningsOf(pair),
                                       [this, id] { m_workspace.removeFromQueue(id); }, m_strip, std::move(timecode), files);
        m_framePlaces[card] = m_workspace.pairFrame(pair);
        m_cards->insertWidget(position++, card, 0, Qt::AlignTop);
        card->installEventFilter(this);
        card->show(); // a child made after its parent was shown starts hidden
    }
    showFrames();
    fitStripToCards();
    // The cards follow the header's controls in the keyboard's order, in queue order.
    QWidget *previous = m_clearButton;
    for (QueuePairCard *card : m_strip->findChildren<QueuePairCard *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (card->isHidden()) // on its way out
            continue;
        setTabOrder(previous, card);
        previous = card;
    }
    if (focusedIndex >= 0) {
        std::vector<QueuePairCard *> shown;
        for (QueuePairCard *card : m_strip->findChildren<QueuePairCard *>(QString(), Qt::FindDirectChildrenOnly))
            if (!card->isHidden())
                shown.push_back(card);
        if (!shown.empty())
            shown[std::min(static_cast<size_t>(focusedIndex), shown.size() - 1)]->setFocus(Qt::OtherFocusReason);
    }
}

void QueueDrawer::fitStripToCards()
{
    const int line = QFontMetrics(smallFont()).lineSpacing();
    const int least = 11 * line + 8 * 4;
    int tallest = least;
    for (QueuePairCard *card : m_strip->findChildren<QueuePairCard *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!card->isHidden())
            tallest = std::max(tallest, card->sizeHint().height());
    }
    // A cap keeps the tables in view: a card taller than 22 lines scrolls within the strip.
    const int height = std::min(tallest, 22 * line + 8 * 4) + 20 + m_scroll->horizontalScrollBar()->sizeHint().height();
    m_scroll->setFixedHeight(height);
}

void QueueDrawer::showFrames()
{
    // The frames are decoded on a worker; a card shows its own when it has arrived.
    for (QueuePairCard *card : m_strip->findChildren<QueuePairCard *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (card->isHidden())
            continue;
        const auto place = m_framePlaces.find(card);
        if (place == m_framePlaces.end() || !place->second)
            continue;
        if (const RGBImage *image = m_workspace.frameAt(*place->second)) {
            const QImage picture(image->pixels.data(), image->width, image->height, image->width * 3, QImage::Format_RGB888);
            card->setFrame(QPixmap::fromImage(picture.copy()));
        }
    }
}

} // namespace Quorvane
