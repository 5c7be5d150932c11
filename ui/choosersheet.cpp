/*
 * Builds the "Choose Replacement" dialog and the table model behind it. On reload the model copies
 * the chooser's ranked candidates and, for each row, the place of its frame; data() turns each
 * row's evidence into marks (a verdict and a word) through the helper functions, drawing the word
 * with a sign and a palette colour picked by the verdict. Frames are looked up in the workspace
 * each time a cell is drawn, so a placeholder shows until the worker has decoded them. The sheet
 * subscribes to the workspace's frame notifications, redrawing the model's frame column and its
 * own target frame, and choose() hands the current row's asset id to the workspace and accepts.
 */
#include "choosersheet.h"

#include "qtconvert.h"
#include "theme.h"
#include "viewparts.h"
#include "workspace.h"

#include <QApplication>
#include <filesystem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace Quorvane {

using namespace Theme;
using Verdict = ChooserTableModel::Verdict;

namespace {

// One criterion's judgement: the verdict picks the sign and the colour, the text is the word shown
// after the sign.
struct Mark
{
    Verdict verdict;
    QString text;
};

// A sign before each word, so that the verdict does not rest on colour alone.
QString signed_(Verdict verdict, const QString &text)
{
    // For example good with "same" gives "✓ same", and unknown with "none" gives "? none".
    switch (verdict) {
    case Verdict::good: return QStringLiteral("\u2713 ") + text;
    case Verdict::partly: return QStringLiteral("~ ") + text;
    case Verdict::bad: return QStringLiteral("\u2717 ") + text;
    case Verdict::unknown: return QStringLiteral("? ") + text;
    }
    // Reached only by a verdict value outside the four enumerators; the text then goes out without
    // a sign.
    return text;
}

// The name match gives the first verdict; a camera counter then sets it to partly, whatever the
// match was, and appends ", counter", so sameNameSameExtension on a counter reads "~ same,
// counter".
Mark nameMark(const Evidence &evidence)
{
    Mark mark;
    switch (evidence.name) {
    case NameMatch::sameNameSameExtension: mark = { Verdict::good, "same" }; break;
    case NameMatch::sameNameOtherExtension: mark = { Verdict::good, "other type" }; break;
    case NameMatch::derived: mark = { Verdict::partly, toQString(nameRuleText(evidence.rule)) }; break;
    case NameMatch::none: mark = { Verdict::bad, "other" }; break;
    }
    // A camera counter repeats on every card: the name alone says little.
    if (evidence.isCameraCounter) {
        mark.verdict = Verdict::partly;
        mark.text += ", counter";
    }
    return mark;
}

Mark timecodeMark(TimecodeFit fit)
{
    switch (fit) {
    case TimecodeFit::within: return { Verdict::good, "same" };
    case TimecodeFit::overlaps: return { Verdict::partly, "overlaps" };
    case TimecodeFit::misses: return { Verdict::bad, "other" };
    case TimecodeFit::unknown: return { Verdict::unknown, "unknown" };
    }
    // Fallback for a value outside the four enumerators: unknown, with no word.
    return { Verdict::unknown, "" };
}

Mark lengthMark(LengthFit fit)
{
    switch (fit) {
    case LengthFit::equal: return { Verdict::good, "same" };
    case LengthFit::longer: return { Verdict::good, "longer" };
    case LengthFit::shorter: return { Verdict::bad, "shorter" };
    case LengthFit::unknown: return { Verdict::unknown, "unknown" };
    }
    return { Verdict::unknown, "" };
}

// The checks run in order and the first that fails decides: a frame-rate mismatch is bad, a
// difference in video presence or frame size is partly. Only an equal frame size gives good; a
// size that cannot be compared gives unknown, e.g. a matching rate with frameSize unknown reads "?
// unknown".
Mark formatMark(const FormatEvidence &format)
{
    if (!format.frameRate)
        return { Verdict::bad, "frame rate" };
    if (!format.sameVideoPresence)
        return { Verdict::partly, "video differs" };
    if (format.frameSize == Comparison::fewer || format.frameSize == Comparison::more)
        return { Verdict::partly, "other size" };
    return { format.frameSize == Comparison::equal ? Verdict::good : Verdict::unknown, format.frameSize == Comparison::equal ? "fits" : "unknown" };
}

// Same first-failure order: differing audio presence is partly, fewer channels is bad (more
// channels passes), a differing rate is partly. Both comparisons unknown gives "none"; anything
// else, e.g. more channels at an equal rate, is good "fits".
Mark audioMark(const FormatEvidence &format)
{
    if (!format.sameAudioPresence)
        return { Verdict::partly, "audio differs" };
    if (format.audioChannels == Comparison::fewer)
        return { Verdict::bad, "fewer channels" };
    if (format.audioRate == Comparison::fewer || format.audioRate == Comparison::more)
        return { Verdict::partly, "other rate" };
    if (format.audioChannels == Comparison::unknown && format.audioRate == Comparison::unknown)
        return { Verdict::unknown, "none" };
    return { Verdict::good, "fits" };
}

// A decoded frame as Qt draws it (a deep copy: the workspace keeps its own).
QImage imageOf(const RGBImage &image)
{
    // The QImage built on the buffer does not own it, and copy() detaches it; rows are read as
    // packed, three bytes per pixel with no padding.
    return QImage(image.pixels.data(), image.width, image.height, image.width * 3, QImage::Format_RGB888).copy();
}

} // namespace

ChooserTableModel::ChooserTableModel(const Workspace &workspace, QObject *parent)
    : QAbstractTableModel(parent), m_workspace(workspace)
{
    // Filled at once so the sheet can read rowCount() in its own constructor.
    reload();
}

int ChooserTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ChooserTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Column::columns;
}

QVariant ChooserTableModel::data(const QModelIndex &index, int role) const
{
    // An index past the current rows, e.g. one held across a reset, gets an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RankedCandidate &row = m_rows[static_cast<size_t>(index.row())];
    const Evidence &evidence = row.evidence;
    // Stays empty for the frame, candidate, folder and reason columns; the role switch below
    // returns an empty value for those where it needs a mark.
    std::optional<Mark> mark;
    switch (index.column()) {
    case Column::name: mark = nameMark(evidence); break;
    case Column::timecode: mark = timecodeMark(evidence.timecode); break;
    case Column::length: mark = lengthMark(evidence.length); break;
    case Column::format: mark = formatMark(evidence.format); break;
    case Column::audio: mark = audioMark(evidence.format); break;
    default: break;
    }
    // The frame column answers every role here and never reaches the switch below.
    if (index.column() == Column::frame) {
        // The candidate's frame where the clip's first used frame would lie, decoded on a worker:
        // a placeholder until it arrives.
        const auto &place = m_framePlaces[static_cast<size_t>(index.row())];
        // A null pointer from frameAt is treated as a frame not decoded yet; framesArrived() makes
        // the view ask again.
        const RGBImage *image = place ? m_workspace.frameAt(*place) : nullptr;
        switch (role) {
        case Qt::DecorationRole:
            return image ? QVariant(QPixmap::fromImage(imageOf(*image).scaledToHeight(54, Qt::SmoothTransformation))) : QVariant();
        case Qt::DisplayRole:
            // With an image there is no text; with a place but no image an ellipsis while waiting;
            // with no place a dash.
            return image ? QVariant() : QVariant(place ? QStringLiteral("\u2026") : QStringLiteral("\u2014"));
        case Qt::ToolTipRole:
            return place ? QStringLiteral("The frame this clip starts on, in this candidate")
                         : QStringLiteral("No picture to show: the candidate's media is not there or holds no video");
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
    // Accessible text is the same as the display text, so the sign is read out with the word.
    case Qt::AccessibleTextRole:
        if (index.column() == Column::candidate)
            return toQString(row.asset.displayName());
        if (index.column() == Column::folder) {
            // The folder the media sits in; without a path, the clip's identifier in the export.
            if (!row.asset.srcPath())
                return QStringLiteral("\u2014 (%1)").arg(toQString(row.asset.id()));
            const std::filesystem::path folder = std::filesystem::path(*row.asset.srcPath()).parent_path();
            // A folder such as "/" has an empty filename, so the whole path is shown instead.
            const QString name = toQString(folder.filename().empty() ? folder.string() : folder.filename().string());
            return row.asset.isOnDisk() ? name + QStringLiteral(" \u00B7 on disk") : name;
        }
        if (index.column() == Column::reason)
            return toQString(evidence.reason);
        // Columns with a mark show its signed word; any other column has no text.
        return mark ? signed_(mark->verdict, mark->text) : QVariant();
    case Qt::ToolTipRole:
        if (index.column() == Column::candidate || index.column() == Column::folder)
            return toQString(row.asset.srcPath().value_or(row.asset.displayName()));
        return toQString(evidence.reason);
    case VerdictRole:
        // The verdict as its integer value, for readers that need the verdict rather than its
        // colour.
        return mark ? QVariant(static_cast<int>(mark->verdict)) : QVariant();
    case Qt::ForegroundRole: {
        if (!mark)
            return {};
        // The palette is read on every call, so a palette change shows on the next repaint.
        const QPalette palette = QApplication::palette();
        const QColor base = palette.color(QPalette::Base);
        switch (mark->verdict) {
        case Verdict::good: return readableOn(standard(Standard::green, palette), base);
        case Verdict::partly: return readableOn(standard(Standard::orange, palette), base);
        case Verdict::bad: return readableOn(standard(Standard::red, palette), base);
        case Verdict::unknown: return readableOn(semantic(Semantic::secondary, palette), base);
        }
        return {};
    }
    default:
        return {};
    }
}

QVariant ChooserTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text: the sheet hides the vertical header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Column::frame: return QStringLiteral("Frame");
    case Column::candidate: return QStringLiteral("Candidate");
    case Column::folder: return QStringLiteral("Folder");
    case Column::name: return QStringLiteral("Name");
    case Column::timecode: return QStringLiteral("Timecode");
    case Column::length: return QStringLiteral("Length");
    case Column::format: return QStringLiteral("Format");
    case Column::audio: return QStringLiteral("Audio");
    case Column::reason: return QStringLiteral("Why");
    }
    return {};
}

void ChooserTableModel::framesArrived()
{
    // Skipped when empty, since rowCount() - 1 would give an invalid index; only the decoration
    // and display roles of the frame column are redrawn.
    if (!m_rows.empty())
        emit dataChanged(index(0, Column::frame), index(rowCount() - 1, Column::frame), { Qt::DecorationRole, Qt::DisplayRole });
}

void ChooserTableModel::reload()
{
    // The reset brackets the swap so views drop their old indices; m_framePlaces is rebuilt in row
    // order, so entry i belongs to m_rows[i], as data() requires.
    beginResetModel();
    m_rows = m_workspace.chooser().candidates();
    m_framePlaces.clear();
    for (const RankedCandidate &row : m_rows)
        m_framePlaces.push_back(m_workspace.chooser().candidateFrame(row));
    endResetModel();
}

ChooserSheet::ChooserSheet(Workspace &workspace, QWidget *parent)
    : QDialog(parent), m_workspace(workspace), m_model(new ChooserTableModel(workspace, this))
{
    setObjectName("chooserSheet");
    setWindowTitle("Choose Replacement");
    setWindowModality(Qt::WindowModal);
    resize(980, 380);
    setMinimumSize(560, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);

    // With no target, or no asset found for its id, the title shows empty quotes.
    const MediaAsset *target = m_workspace.chooser().target() ? m_workspace.fcpDoc().assetWithID(*m_workspace.chooser().target()) : nullptr;
    QFont titleFont = Theme::font(TextStyle::title2);
    titleFont.setBold(true);
    auto *title = new ElidedLabel(this);
    title->setObjectName("chooserTitle");
    title->setFont(titleFont);
    title->setFullText(QStringLiteral("Replacement for \u201C%1\u201D").arg(target ? toQString(target->displayName()) : QString()));
    layout->addWidget(title);
    // Read after the model's constructor has filled the rows, so the text fits what the table will
    // show.
    QString explanation = m_model->rowCount() == 0
            ? QStringLiteral("No event clip at a compatible frame rate has a name that fits this clip. Pair it by hand in the tables.")
            : QStringLiteral("The clips whose names fit, best first. Timecode decides first: a camera counter name repeats on every card.");
    // Same-named clips that are not offered, and why: a blocked clip is not a missing one.
    for (const std::string &line : m_workspace.chooser().leftOut())
        explanation += "\n" + toQString(line);
    // What a candidate's timecode must cover.
    if (const auto range = target ? m_workspace.usedRangeText(*target) : std::nullopt)
        explanation += QStringLiteral("\nIts clips use %1 of its media.").arg(toQString(*range));
    QLabel *summary = makeLabel(explanation, Theme::font(TextStyle::body), this);
    summary->setObjectName("chooserSummary");
    summary->setWordWrap(true);
    setTextColour(summary, readableOn(semantic(Semantic::secondary, palette()), palette().color(QPalette::Window)));
    layout->addWidget(summary);
    // The clip's own first used frame, where its media can be read, to hold beside the candidates'.
    m_targetFrame = new QLabel(this);
    m_targetFrame->setObjectName("chooserTargetFrame");
    m_targetFrame->setAccessibleName("The frame this clip starts on");
    // Hidden until a frame is there to show.
    m_targetFrame->setVisible(false);
    layout->addWidget(m_targetFrame);
    // The place is read once; showTargetFrame() then tries it now and again on every frames
    // notification.
    m_targetFramePlace = m_workspace.chooser().targetFrame();
    showTargetFrame();
    // The subscription lives in m_frames, and only the frames field is acted on.
    m_frames = m_workspace.subscribe([this](const WorkspaceField &field) {
        if (field == WorkspaceField::frames) {
            m_model->framesArrived();
            showTargetFrame();
        }
    });

    m_table = new QTableView(this);
    m_table->setObjectName("chooserTable");
    m_table->setAccessibleName("Candidates");
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for Cancel, then Choose, in the order set at the end.
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Icons 96 by 54, in rows 60 high, fit the 54-pixel-high frames the model scales to.
    m_table->setIconSize(QSize(96, 54));
    m_table->verticalHeader()->setDefaultSectionSize(60);
    QHeaderView *header = m_table->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(ChooserTableModel::frame, QHeaderView::Fixed);
    header->resizeSection(ChooserTableModel::frame, 104);
    header->setSectionResizeMode(ChooserTableModel::candidate, QHeaderView::Interactive);
    header->resizeSection(ChooserTableModel::candidate, 170);
    header->setSectionResizeMode(ChooserTableModel::folder, QHeaderView::Interactive);
    header->resizeSection(ChooserTableModel::folder, 120);
    for (int column : { ChooserTableModel::name, ChooserTableModel::timecode, ChooserTableModel::length,
                        ChooserTableModel::format, ChooserTableModel::audio })
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Activating a row chooses it like the button does.
    connect(m_table, &QTableView::activated, this, [this] { choose(); });
    layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("chooserCancelButton");
    // Not auto-default, so Return in the sheet goes to the default Choose button rather than
    // Cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    m_choose = new QPushButton("Choose", this);
    m_choose->setObjectName("chooseButton");
    m_choose->setDefault(true);
    // Disabled without rows; choose() also returns when there is no current index.
    m_choose->setEnabled(m_model->rowCount() > 0);
    connect(m_choose, &QPushButton::clicked, this, [this] { choose(); });
    buttons->addWidget(m_choose);
    layout->addLayout(buttons);

    // The best candidate is selected and focused, so Return chooses it straight away.
    if (m_model->rowCount() > 0) {
        m_table->selectRow(0);
        m_table->setFocus(Qt::OtherFocusReason);
    }
    setTabOrder(m_table, cancel);
    setTabOrder(cancel, m_choose);
}

void ChooserSheet::showTargetFrame()
{
    // Until the workspace has the frame nothing changes and the label stays hidden; a later
    // notification tries again and replaces the pixmap each time.
    const RGBImage *image = m_targetFramePlace ? m_workspace.frameAt(*m_targetFramePlace) : nullptr;
    if (!image)
        return;
    m_targetFrame->setPixmap(QPixmap::fromImage(imageOf(*image).scaledToHeight(72, Qt::SmoothTransformation)));
    m_targetFrame->setToolTip("This clip's first frame, in its own media");
    m_targetFrame->setVisible(true);
}

void ChooserSheet::choose()
{
    // The current index, which row selection keeps on the selected row, decides the candidate.
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return;
    const std::string candidate = m_model->candidateAt(current.row()).asset.id();
    m_workspace.chooseReplacement(candidate); // closes the chooser; the window then closes this sheet
    // Accepting finishes the dialog, which the owner of the sheet connects to closing the chooser.
    accept();
}

} // namespace Quorvane
