/*
 * Shows programme rows in a list view whose model holds shared entries and whose delegate hands
 * the drawing back to the list's paintRow. Each paint first fixes the current time and the
 * programme on the air, then lets the view draw its rows against these two values, and last adds
 * the note and the focus frame of an empty list. Overlap marks live in the model as a sorted set
 * of addresses, used both for the colours and for the text given to screen readers. Keys and
 * double clicks only emit signals with a row number; nothing here changes a booking.
 */
#include "gui/preview/ProgramListBox.h"

#include "gui/controls/AccessibleEvents.h"
#include "gui/controls/Artwork.h"
#include "gui/controls/FocusRect.h"

#include "core/schedule/OnAir.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

// The rows: shared entries, null for separators. The delegate draws every row from its entry; the
// texts the model offers are what screen readers and the clipboard get of a row.
class ProgramRowModel final : public QAbstractListModel {
public:
    explicit ProgramRowModel(QObject* parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // The list is flat: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return {};
        // Two levels of null: no pointer for a row out of range, a pointer to a null entry for a
        // separator. Neither has text.
        const EntryPtr* entry = at(index.row());
        if (entry == nullptr || *entry == nullptr)
            return {};
        const QString text = ProgramListBox::rowText(**entry);
        return isOverlapping(entry->get()) ? text + u' ' + ProgramListBox::overlapWord : text;
    }

    // The entries are compared by address and not owned. Sorting makes the same set compare equal
    // in whatever order it arrives, so an unchanged set causes no repaint, and it is what the
    // binary search in isOverlapping depends on.
    void setOverlapping(std::vector<const ProgramEntry*> entries) {
        std::sort(entries.begin(), entries.end());
        if (entries == m_overlapping)
            return;
        m_overlapping = std::move(entries);
        // An empty model has no first or last index to report. Otherwise the whole range is
        // announced, since any row may have gained or lost its mark.
        if (!m_rows.empty())
            Q_EMIT dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1));
    }
    bool isOverlapping(const ProgramEntry* entry) const {
        return entry != nullptr && std::binary_search(m_overlapping.begin(), m_overlapping.end(), entry);
    }

    int append(EntryPtr entry) {
        const int row = static_cast<int>(m_rows.size());
        beginInsertRows({}, row, row);
        m_rows.push_back(std::move(entry));
        endInsertRows();
        return row;
    }

    // A model reset makes the view drop its selection and current row, so a caller that wants a
    // row selected has to choose it again afterwards. The overlap set is left as it was.
    void replace(std::vector<EntryPtr> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    // The result points into m_rows, so it holds only until rows are appended or replaced.
    const EntryPtr* at(int row) const {
        if (row < 0 || row >= static_cast<int>(m_rows.size()))
            return nullptr;
        return &m_rows[static_cast<std::size_t>(row)];
    }

private:
    std::vector<EntryPtr> m_rows;
    std::vector<const ProgramEntry*> m_overlapping; // sorted
};

class ProgramRowDelegate final : public QAbstractItemDelegate {
public:
    explicit ProgramRowDelegate(ProgramListBox& list) : QAbstractItemDelegate(&list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        m_list.paintRow(*painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0,
                        (option.state & QStyle::State_HasFocus) != 0);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Fixed rows of the list's font height; the width is the horizontal extent.
        return {qMax(1, m_list.horizontalExtent()), m_list.fontMetrics().height()};
    }

private:
    ProgramListBox& m_list;
};

namespace {

// Accepts ASCII digits only; timeColumnWidth uses it to tell a clock time from other text.
bool startsWithDigit(const QString& text) {
    return !text.isEmpty() && text.front() >= u'0' && text.front() <= u'9';
}

} // namespace

ProgramListBox::ProgramListBox(const Clock& clock, const ScreenScale& scale, QWidget* parent)
    : QListView(parent), m_clock(clock), m_scale(scale), m_model(new ProgramRowModel(this)) {
    // The 14 units here are also the width of markCell and of the gap paintRow leaves for the
    // mark; the three must change together.
    const int mark = m_scale.scaleX(14);
    m_markRule = Artwork::scaledIcon(IconId::MarkRule, mark, mark);
    m_markBooked = Artwork::scaledIcon(IconId::MarkBooked, mark, mark);
    m_markStarted = Artwork::scaledIcon(IconId::MarkStarted, mark, mark);
    // The widths ascend in steps of 8 units from 48 (48, 56, 64 and so on), the order
    // channelColumnWidth needs to find the narrowest fit first.
    for (int i = 0; i < channelWidthCount; ++i)
        m_channelWidths[static_cast<std::size_t>(i)] = m_scale.scaleX(48 + 8 * i);

    setModel(m_model);
    // The view does not take ownership of a delegate; this one is freed because its constructor
    // makes the list its parent.
    setItemDelegate(new ProgramRowDelegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row for all of them, which holds because sizeHint does not look at
    // the index.
    setUniformItemSizes(true);
    // With scrolling by item the vertical scroll bar's value is a row number, which setTopIndex
    // relies on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The empty part of the list has the rows' colour.
    QPalette palette = viewport()->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, background);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);

    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT rowActivated(index.row());
    });
}

ProgramListBox::~ProgramListBox() = default;

int ProgramListBox::addEntry(EntryPtr entry) {
    return m_model->append(std::move(entry));
}

void ProgramListBox::setRows(std::vector<EntryPtr> rows) {
    m_model->replace(std::move(rows));
}

// Unlike setRows, this also drops the empty note, so a note has to be set after the reset.
void ProgramListBox::resetContent() {
    m_model->replace({});
    m_emptyNote.clear();
}

int ProgramListBox::count() const {
    return m_model->rowCount();
}

const ProgramEntry* ProgramListBox::entryAt(int row) const {
    const EntryPtr* entry = m_model->at(row);
    return entry != nullptr ? entry->get() : nullptr;
}

EntryPtr ProgramListBox::sharedEntryAt(int row) const {
    const EntryPtr* entry = m_model->at(row);
    return entry != nullptr ? *entry : nullptr;
}

// Reads the selection, not the current index: after clearSelection the cursor can still stand on a
// row that is no longer selected, and then the answer is -1.
int ProgramListBox::currentSelection() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ProgramListBox::setCurrentSelection(int row) {
    if (row < 0 || row >= count()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row);
    // Has to be read before setCurrentIndex, after which the two would be equal for every row.
    const bool sameRow = currentIndex() == index;
    setCurrentIndex(index);
    // QListView announces a new current row. A command choosing the row the cursor is on already
    // changes nothing it would announce: the focused list announces it, so a screen reader reads
    // the row the command chose.
    if (sameRow && hasFocus())
        announceChange(this, QAccessible::Focus, row);
}

int ProgramListBox::topIndex() const {
    if (count() == 0)
        return 0;
    const QModelIndex top = indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : 0;
}

void ProgramListBox::setTopIndex(int row) {
    if (row < 0 || row >= count())
        return;
    // Rows just added may still await their layout, and the scroll bar would clamp the value to
    // its old range. Laying out first makes the new range count.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(row);
}

QRect ProgramListBox::itemRect(int row) const {
    if (row < 0 || row >= count())
        return {};
    const QRect visual = visualRect(m_model->index(row));
    // Takes only the vertical place from the view and spans the viewport's width, whatever the
    // horizontal extent or scroll position.
    return {0, visual.top(), viewport()->width(), visual.height()};
}

QRect ProgramListBox::markCell(int row) const {
    const QRect item = itemRect(row);
    if (item.isNull())
        return {};
    // The offsets repeat those of paintRow, including the sideways scroll, so that rowChanged
    // repaints exactly where the mark is drawn.
    return {item.left() + m_scale.scaleX(1) - horizontalOffset(), item.top(), m_scale.scaleX(14), item.height()};
}

void ProgramListBox::setHorizontalExtent(int width) {
    if (width == m_horizontalExtent)
        return;
    m_horizontalExtent = width;
    // The new width reaches the view through sizeHint at the next layout. setHorizontalPosition
    // forces that layout, so it can be called right after this.
    scheduleDelayedItemsLayout();
}

void ProgramListBox::setHorizontalPosition(int position) {
    executeDelayedItemsLayout();
    horizontalScrollBar()->setValue(position);
}

// Joins the non-empty parts with single spaces: a row with no channel label, time 19:58, title T
// and a single booking reads "19:58 T 已预订".
QString ProgramListBox::rowText(const ProgramEntry& entry) {
    QStringList parts;
    for (const EntryText* part : {&entry.channelLabel, &entry.timeText, &entry.title})
        if (!part->isEmpty())
            parts.append(*part);
    // The words for the marks paintRow draws: a rule's, or a single booking's (started or not).
    if (entry.isBooked())
        parts.append(entry.bookedByRule == 1 ? u"规则预订"_s : u"已预订"_s);
    return parts.join(u' ');
}

void ProgramListBox::setOverlappingEntries(std::vector<const ProgramEntry*> entries) {
    m_model->setOverlapping(std::move(entries));
}

bool ProgramListBox::isOverlapping(const ProgramEntry* entry) const {
    return m_model->isOverlapping(entry);
}

void ProgramListBox::rowChanged(int row) {
    if (row < 0 || row >= count())
        return;
    // Only the booking mark changes on screen; a screen reader hears of the new text through the
    // row's name change.
    viewport()->update(markCell(row));
    announceChange(this, QAccessible::NameChanged, row);
}

// Overrides the view's jump to the row matching typed characters: typing leaves the selection
// alone.
void ProgramListBox::keyboardSearch(const QString&) {}

void ProgramListBox::setOnAirChannel(const Channel* channel) {
    if (channel == m_onAirChannel)
        return;
    m_onAirChannel = channel;
    // Only a repaint is needed, because paintEvent works out the entry on the air anew each time.
    viewport()->update();
}

int ProgramListBox::channelColumnWidth(int labelWidth) const {
    // Picks the first width that holds the label: at a scale of 1, a label of 50 pixels gets the
    // 56 column.
    for (const int width : m_channelWidths)
        if (width >= labelWidth)
            return width;
    return m_channelWidths.front();
}

// "19:58" has five characters and gets 40 units, "19:58:30" gets 58, and text that does not start
// with a digit gets 86.
int ProgramListBox::timeColumnWidth(const QString& timeText) const {
    if (!startsWithDigit(timeText))
        return m_scale.scaleX(86);
    return timeText.size() <= 5 ? m_scale.scaleX(40) : m_scale.scaleX(58);
}

void ProgramListBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter sends both signals, Space only the toggle; the row is -1 when nothing is selected,
        // so receivers must accept that. The selection is read again for the second signal, after
        // the first one's directly connected slots have run.
        Q_EMIT rowEntered(currentSelection());
        Q_EMIT toggleRequested(currentSelection());
        break;
    case Qt::Key_Space:
        Q_EMIT toggleRequested(currentSelection());
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The rows scroll sideways by a character's width. The key never goes on to the day tabs
        // behind the list, which would choose another day.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                        (event->key() == Qt::Key_Left ? -1 : 1) * fontMetrics().averageCharWidth());
        event->accept();
        return;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void ProgramListBox::setEmptyNote(const QString& note) {
    if (note == m_emptyNote)
        return;
    m_emptyNote = note;
    viewport()->update();
}

void ProgramListBox::paintEvent(QPaintEvent* event) {
    // Read once per paint and before the base class draws, because the delegate calls paintRow
    // from there: all rows are judged against the same instant, and m_onAir is ready for them.
    m_paintNow = m_clock.nowSecs();
    // A programme lasts until the channel's next row, on whichever day that is listed.
    m_onAir = m_onAirChannel != nullptr ? ChannelAirtimes(*m_onAirChannel).at(m_paintNow).current.entry : nullptr;
    QListView::paintEvent(event);
    if (!m_emptyNote.isEmpty()) {
        const int rows = count();
        // The note goes directly below the last row, or at the top of an empty list.
        const int top = rows > 0 ? visualRect(m_model->index(rows - 1, 0)).bottom() + 1 : 0;
        // 1 + 14 + 2 units is the space paintRow reserves for the mark, so the note lines up with
        // the rows' text.
        const int left = m_scale.scaleX(1) + m_scale.scaleX(14) + m_scale.scaleX(2) - horizontalOffset();
        QPainter painter(viewport());
        painter.setPen(emptyNoteColour);
        painter.drawText(QRect(left, top, viewport()->width() - left, fontMetrics().height() + m_scale.scaleY(4)),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_emptyNote);
    }
    if (count() == 0 && hasFocus()) {
        // An empty list with the focus shows the focus frame where its first row would be.
        QPainter painter(viewport());
        drawFocusRect(painter,
                      QRect(-horizontalOffset(), 0, viewport()->width() + horizontalOffset(), fontMetrics().height()));
    }
}

void ProgramListBox::paintRow(QPainter& painter, const QRect& itemRect, int row, bool selected, bool focused) const {
    // The row spans the list's width, moved left by the horizontal scroll position.
    const int shift = horizontalOffset();
    // Adding the shift to the width keeps the right edge in place: scrolled by 30 in a viewport of
    // 400, the row runs from -30 with a width of 430 and still ends at 400.
    const QRect r(-shift, itemRect.top(), viewport()->width() + shift, itemRect.height());
    const QPalette& colours = palette();
    const QColor text = colours.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const ProgramEntry* shown = entryAt(row);
    const bool overlapping = isOverlapping(shown);
    painter.fillRect(r, selected ? colours.color(QPalette::Highlight) : overlapping ? overlapBackground : background);
    // A bar at the row's start keeps the mark in sight on the selected row too.
    if (overlapping)
        painter.fillRect(QRect(r.left(), r.top(), m_scale.scaleX(2), r.height()), overlapTime);

    if (const ProgramEntry* entry = shown) {
        int x = r.left();
        if (entry->isBooked()) {
            // A rule's booking has its own mark whatever the time. For a single booking the start
            // decides, and one starting at this very second still counts as not started.
            const QPixmap& mark = entry->bookedByRule == 1     ? m_markRule
                                  : entry->start >= m_paintNow ? m_markBooked
                                                               : m_markStarted;
            if (!mark.isNull())
                painter.drawPixmap(x + m_scale.scaleX(1), r.top(), mark);
        }
        // The mark's space is skipped on unbooked rows too, so the text columns stay aligned.
        x += m_scale.scaleX(1) + m_scale.scaleX(14) + m_scale.scaleX(2);

        painter.save();
        painter.setFont(font());
        const QFontMetrics metrics = fontMetrics();
        const int right = r.left() + r.width();
        // A column scrolled or pushed past the right edge still gets a rectangle one pixel wide,
        // and TextDontClip lets text run beyond its rectangle.
        const auto drawAt = [&](int left, const QString& value, const QColor& colour) {
            painter.setPen(colour);
            painter.drawText(QRect(left, r.top(), qMax(1, right - left), r.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, value);
        };
        const QColor columnColour = selected ? text : columnText;
        if (!entry->channelLabel.isEmpty()) {
            const int width = channelColumnWidth(metrics.horizontalAdvance(entry->channelLabel));
            drawAt(x, entry->channelLabel, columnColour);
            // Advances by the column's width, not the label's, so labels of slightly different
            // lengths leave the following times aligned.
            x += width + m_scale.scaleX(5);
        }
        if (!entry->timeText.isEmpty()) {
            const bool onAir = entry == m_onAir;
            if (onAir) {
                // The row on the air: its time on a tint, so it is found at a glance.
                const int tint = metrics.horizontalAdvance(entry->timeText) + m_scale.scaleX(4);
                // Filled before the time is drawn, or it would cover it. The tint reaches 2 units
                // beyond the text on both sides.
                painter.fillRect(QRect(x - m_scale.scaleX(2), r.top(), tint, r.height()),
                                 selected ? onAirTime : onAirBackground);
            }
            // Selection wins over both tints of the text, and an overlap wins over being on the
            // air; the on-air background stays visible in either case.
            drawAt(x, entry->timeText,
                   overlapping && !selected ? overlapTime
                   : onAir && !selected     ? onAirTime
                                            : columnColour);
            x += timeColumnWidth(entry->timeText);
        }
        // A title without a time has its own colour, except on a selected row, where it must match
        // the highlight.
        const bool plainTitle = !entry->timeText.isEmpty() || selected;
        drawAt(x, entry->title, plainTitle ? text : untimedTitle);
        painter.restore();
    }

    // Drawn last so that the fills do not cover it, and outside the entry's block so that a
    // focused separator gets a frame as well.
    if (focused)
        drawFocusRect(painter, r);
}

} // namespace qarlin::gui
