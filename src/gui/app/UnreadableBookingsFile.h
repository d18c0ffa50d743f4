#pragma once

#include "core/booking/BookingsFile.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace qarlin {
class Clock;
}

namespace qarlin::gui {

class MessageBoxes;

// Keeps a bookings file the program could not read. Before anything is saved over it, it is
// moved aside beside itself as "tv.qdx.unreadable-<local time>", and the user is told in one
// message box which file it was, what was wrong with it and where it went. When it cannot be
// moved, nothing is saved over it, and the user is told that once.
//
//   UnreadableBookingsFile unreadable(bookingsFile, clock, boxes);
//   if (unreadable.clearTheWay(frame))   // before every save, and after every load
//       ... write "tv.qdx" ...
class UnreadableBookingsFile final {
public:
    UnreadableBookingsFile(const BookingsFile& file, const Clock& clock, MessageBoxes& boxes);

    // True when "tv.qdx" may be written: it is missing or readable, or the unreadable one was
    // moved aside just now. With `owner` null no box is shown (the program is on its way out): a
    // line in the log says what happened instead.
    bool clearTheWay(QWidget* owner);

    // What was wrong, as the message box says it ("文件不完整，在第250个字节处中断").
    static QString problemText(const BookingsFile::ReadProblem& problem);
    // "tv.qdx.unreadable-20110413-120000" for the local time of `ms` in the clock's zone.
    static QString asideName(const Clock& clock, std::int64_t ms);

private:
    // The name beside the file for it to go to: one nothing stands at yet.
    QString freeAsideName() const;
    void tell(QWidget* owner, const QString& text);

    const BookingsFile& m_file;
    const Clock& m_clock;
    MessageBoxes& m_boxes;
    bool m_toldNotMoved = false;
};

} // namespace qarlin::gui
