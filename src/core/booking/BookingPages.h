#pragma once

// BookingPages: the booking state a front end keeps on its pages, as the bookings file and the
// save step see it.
//
//   BookingsFile file(store);
//   file.loadBookings(BookingsFile::RulePart, catalog, pages);  // at start-up: setRules
//   file.loadBookings(BookingsFile::UserPart, catalog, pages);  // after each listing load
//   pages.rebuildBookedList(); pages.wakeReminders();
//   file.saveIfModified(true, catalog, pages);                  // on "保存"; false at exit
//
// The desktop GUI implements it with its preview page (bookingsChanged) and booking page (rules,
// pending edits of the shown rule, the rule-edit and modified marks, the booked list and the
// reminder service). PlainBookingPages is a ready-made implementation that keeps everything in
// memory, for the command line and for tests.
//
// All calls run on the thread that owns the pages (the GUI thread in the desktop program).

#include "core/booking/BookingRule.h"

namespace qarlin {

class BookingPages {
public:
    virtual ~BookingPages() = default;

    // The rules in list order.
    virtual RuleList getRules() const = 0;
    // Replaces the rule list (and shows it); the first rule becomes the shown one; clears the
    // rule-edit mark.
    virtual void setRules(RuleList rules) = 0;
    // Stores pending edits of the shown rule into it; nothing when no rule is shown.
    virtual void storeEdits() = 0;

    // Set when the user booked or cancelled a programme on the listings.
    virtual bool bookingsChanged() const = 0;
    virtual void clearBookingsChanged() = 0;
    // Set when an edit field of the shown rule changed and was not yet stored into the rule.
    virtual bool ruleEditMark() const = 0;
    virtual void clearRuleEditMark() = 0;
    // Set when rules were added, deleted, renamed, switched on or off, or edited since the last save.
    virtual bool modifiedMark() const = 0;
    virtual void clearModifiedMark() = 0;

    // Rebuilds the booked list from the current rules and listing flags.
    virtual void rebuildBookedList() = 0;
    // Lets the reminder service choose again (after the booked list changed).
    virtual void wakeReminders() = 0;
};

} // namespace qarlin
