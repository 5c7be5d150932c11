#pragma once

#include "matchpair.h"
#include "relinkplan.h"

#include <QWidget>

class QLabel;
class QPixmap;

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// How a card shows its pair's timecode: what the plan does with it, the difference of the media
// starts as the timeline reads it, and whether the editor may change it (the switch is on).
struct CardTimecode
{
    PlannedAlignment alignment;
    QString offset;                     // "+10:00:00:00"
    bool canChange = true;
    std::function<void()> onToggle;     // shift instead of keep, or keep instead of shift
};

// Whether the pair's files are there, as the workspace last found.
struct CardFiles
{
    bool sourceThere = true;
    bool replacementThere = true;
    std::string sourceFolder;      // the part of each path that tells repeated names apart
    std::string replacementFolder;
    std::optional<std::string> sourceRange; // the timecode its clips use of the target's media
};

// One queued pair: the target, the replacement, how its timecode is handled (when the media
// starts differ) and the pair's warnings; red when a warning is a hard block. Names of clips
// whose media is missing are red. It takes the keyboard: Delete or Backspace removes it, Space
// changes its timecode handling, Left and Right move to its neighbours.
class QueuePairCard : public QWidget
{
    Q_OBJECT
public:
    QueuePairCard(MatchPair pair, std::vector<ReplaceWarning> warnings, std::function<void()> onRemove, QWidget *parent = nullptr,
                  CardTimecode timecode = {}, CardFiles files = {});

    const MatchPair &pair() const { return m_pair; }
    const std::vector<ReplaceWarning> &warnings() const { return m_warnings; }
    bool hasHard() const;
    // The warning's message and, where the plan settles it, what the plan does.
    QString withContext(const ReplaceWarning &warning) const;
    // The frame its first use will show after the relink; a placeholder until it is given.
    void setFrame(const QPixmap &frame);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    MatchPair m_pair;
    std::vector<ReplaceWarning> m_warnings;
    std::function<void()> m_onRemove;
    CardTimecode m_timecode;
    QLabel *m_frame = nullptr;
};

} // namespace Quorvane
