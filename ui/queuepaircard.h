#pragma once

#include "matchpair.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace Quorvane {

// One queued pair: the target, the replacement, and the pair's warnings; red when a warning is
// a hard block. Names of clips whose media is missing are red. It takes the keyboard: Delete
// or Backspace removes it, Left and Right move to its neighbours.
class QueuePairCard : public QWidget
{
    Q_OBJECT
public:
    QueuePairCard(MatchPair pair, std::vector<ReplaceWarning> warnings, std::function<void()> onRemove, QWidget *parent = nullptr);

    const MatchPair &pair() const { return m_pair; }
    const std::vector<ReplaceWarning> &warnings() const { return m_warnings; }
    bool hasHard() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    MatchPair m_pair;
    std::vector<ReplaceWarning> m_warnings;
    std::function<void()> m_onRemove;
};

} // namespace Quorvane
