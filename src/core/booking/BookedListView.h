#pragma once

// BookedListView: what shows the booked list. The list mirrors every change to it, so item i of
// the view always shows row i.
//
//   class MyList : public BookedListView {
//       void resetRows() override { items.clear(); }
//       void appendRow(const BookedProgram& row) override { items.push_back(&row); }
//       void removeRowAt(int index) override { items.erase(items.begin() + index); }
//   };
//
// A row reference given to appendRow stays valid until that row is removed or the view reset.
// Calls come from the thread that changes the list (the GUI thread), some while the booked-list
// lock is held: a view must not wait for another thread in them.

#include "core/booking/BookedProgram.h"

#include <QString>

namespace qarlin {

class BookedListView {
public:
    virtual ~BookedListView() = default;

    virtual void resetRows() = 0;
    virtual void appendRow(const BookedProgram& row) = 0;
    virtual void removeRowAt(int index) = 0;
    // Removes `count` items starting at `index`.
    virtual void removeRows(int index, int count) {
        for (int i = 0; i < count; ++i)
            removeRowAt(index);
    }

    // Redrawing off around a batch of changes, and back on after it.
    virtual void setRedraw(bool /*on*/) {}
    // After a pass that added rows (the list box recomputes its horizontal extent).
    virtual void rowsAdded() {}
    // The count label, "(共%d个节目)", after a full rebuild.
    virtual void setCountText(const QString& /*text*/) {}
};

} // namespace qarlin
