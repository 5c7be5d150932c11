#pragma once

#include "matchpair.h"
#include "observable.h"
#include "workspace.h"

#include <QWidget>

#include <map>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QHBoxLayout;

namespace Quorvane {

class QueuePairCard;

class Workspace;

// The Relink Queue: its count, "Add Pair", "Clear", and the queued pairs as cards.
class QueueDrawer : public QWidget
{
    Q_OBJECT
public:
    explicit QueueDrawer(Workspace &workspace, QWidget *parent = nullptr);

    // Scrolls the strip to a pair's card and gives it the keyboard.
    void revealPair(const Uuid &pairID);
    QScrollArea *strip() const { return m_scroll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void rebuildCards();
    void showFrames();
    // The strip as high as its fullest card, within a cap.
    void fitStripToCards();

    Workspace &m_workspace;
    QLabel *m_count;
    QPushButton *m_addButton;
    QPushButton *m_clearButton;
    QWidget *m_emptyHint;
    QScrollArea *m_scroll;
    QWidget *m_strip;
    QHBoxLayout *m_cards;
    // Where each card's frame lies, found when the cards are made: finding it asks the file system.
    std::map<const QueuePairCard *, std::optional<FramePlace>> m_framePlaces;
    Subscription m_workspaceChanges;
    Subscription m_documentChanges;
};

} // namespace Quorvane
