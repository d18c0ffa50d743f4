/*
 * Mirrors the booked rows in m_rows and m_untils, which run in step, and brings them to the list
 * box by two paths. A row appended while redrawing is on and nothing is pending goes straight in;
 * other additions and the removals open a batch that show() later hands over whole. During a batch
 * m_selection and m_top move along with the removals, since the list box still holds the old rows.
 */
#include "gui/booking/BookedListBoxView.h"

#include "gui/preview/ProgramListBox.h"

#include "core/booking/BookedList.h"
#include "core/booking/BookingOverlaps.h"

#include <QLabel>

#include <algorithm>
#include <memory>

namespace qarlin::gui {

BookedListBoxView::BookedListBoxView(ProgramListBox& list, QLabel& countLabel,
                                     std::function<int(const std::vector<EntryPtr>&)> extent)
    : m_list(list), m_countLabel(countLabel), m_extent(std::move(extent)) {}

void BookedListBoxView::resetRows() {
    m_rows.clear();
    m_untils.clear();
    m_pending = false;
    m_list.resetContent();
    m_list.setOverlappingEntries({});
    if (m_redraw)
        showCount();
}

void BookedListBoxView::appendRow(const BookedProgram& row) {
    EntryPtr copy = row.toEntry();
    m_rows.push_back(copy);
    m_untils.push_back(row.until);
    // A row may go straight in only while the list box holds the same rows as m_rows.
    if (!m_pending && m_redraw) {
        m_list.addEntry(std::move(copy));
        markOverlaps();
        showCount();
        return;
    }
    beginPending();
}

void BookedListBoxView::markOverlaps() {
    std::vector<BookedSpan> spans;
    spans.reserve(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        spans.push_back({m_rows[i]->channelLabel, m_rows[i]->start, m_untils[i]});
    const std::vector<bool> marked = BookingOverlaps::marks(spans);
    std::vector<const ProgramEntry*> overlapping;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (marked[i])
            overlapping.push_back(m_rows[i].get());
    m_list.setOverlappingEntries(std::move(overlapping));
}

void BookedListBoxView::beginPending() {
    if (m_pending)
        return;
    // The list still shows what it showed before this batch: its selection and top row are the
    // starting point that the removals of the batch move.
    m_pending = true;
    m_selection = m_list.currentSelection();
    m_top = m_list.topIndex();
}

// With index 3 and count 3, a selection at 7 becomes 4 and one at 4 becomes -1; a top row at 4
// becomes 3, the first row after the gap.
void BookedListBoxView::noteRemoval(int index, int count) {
    beginPending();
    if (m_selection >= index + count)
        m_selection -= count;
    else if (m_selection >= index)
        m_selection = -1;
    if (m_top >= index + count)
        m_top -= count;
    else if (m_top > index)
        m_top = index;
}

void BookedListBoxView::removeRowAt(int index) {
    removeRows(index, 1);
}

void BookedListBoxView::removeRows(int index, int count) {
    const int size = static_cast<int>(m_rows.size());
    if (index < 0 || count <= 0 || index >= size)
        return;
    // A count past the end is cut: with 10 rows, index 8 and count 5 remove 2.
    count = std::min(count, size - index);
    m_rows.erase(m_rows.begin() + index, m_rows.begin() + index + count);
    m_untils.erase(m_untils.begin() + index, m_untils.begin() + index + count);
    noteRemoval(index, count);
    if (m_redraw)
        show();
}

void BookedListBoxView::setRedraw(bool on) {
    m_redraw = on;
    m_list.setUpdatesEnabled(on);
    if (on)
        show();
}

void BookedListBoxView::rowsAdded() {
    if (m_extent)
        m_list.setHorizontalExtent(m_extent(m_rows));
}

void BookedListBoxView::setCountText(const QString&) {
    // The list's text after a rebuild counts the same rows; the label takes its number from the
    // rows shown, so that it can never say another.
    showCount();
}

void BookedListBoxView::showCount() {
    m_countLabel.setText(BookedList::countText(static_cast<int>(m_rows.size())));
}

void BookedListBoxView::show() {
    if (!m_pending)
        return;
    m_pending = false;
    m_list.setRows(m_rows);
    markOverlaps();
    m_list.setCurrentSelection(m_selection);
    // With no rows the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (!m_rows.empty())
        m_list.setTopIndex(std::clamp(m_top, 0, static_cast<int>(m_rows.size()) - 1));
    showCount();
}

} // namespace qarlin::gui
