#pragma once

#include "core/booking/BookedListView.h"
#include "core/schedule/ProgramEntry.h"

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;

namespace qarlin::gui {

class ProgramListBox;

// Shows the core's booked list in a programme list box and its count in a label. Every row is
// shown from a copy of its own, so a row the list removes can never be painted afterwards. While
// redrawing is off, changes are collected and shown in one step when it is turned back on; the
// selected row follows the removals (a removed selected row leaves no selection). Rows whose
// programmes share air time with another row's are marked in the list box (BookingOverlaps). The
// label counts the rows the list shows, after every change that reaches the list, not only after
// a rebuild: refreshed user rows and purged past rows are counted too.
class BookedListBoxView final : public BookedListView {
public:
    // `extent` gives the horizontal extent for the rows shown (called after each pass that added
    // rows).
    BookedListBoxView(ProgramListBox& list, QLabel& countLabel,
                      std::function<int(const std::vector<EntryPtr>&)> extent = {});

    void resetRows() override;
    void appendRow(const BookedProgram& row) override;
    void removeRowAt(int index) override;
    void removeRows(int index, int count) override;
    void setRedraw(bool on) override;
    void rowsAdded() override;
    void setCountText(const QString& text) override;

    const std::vector<EntryPtr>& rows() const { return m_rows; }

private:
    void show();
    void showCount();
    void beginPending();
    void noteRemoval(int index, int count);
    void markOverlaps();

    ProgramListBox& m_list;
    QLabel& m_countLabel;
    std::function<int(const std::vector<EntryPtr>&)> m_extent;
    std::vector<EntryPtr> m_rows;
    std::vector<std::int64_t> m_untils; // each row's end, BookedProgram::until
    bool m_redraw = true;
    // Changes not shown yet, and the selection and top row they leave.
    bool m_pending = false;
    int m_selection = -1;
    int m_top = 0;
};

} // namespace qarlin::gui
