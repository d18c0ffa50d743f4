#pragma once

// PlainBookingPages: BookingPages kept in memory, for the command line and tests.
//
//   BookedList list(catalog, clock);
//   PlainBookingPages pages(&list);                  // optionally a ReminderService* too
//   file.loadBookings(BookingsFile::UserPart | BookingsFile::RulePart, catalog, pages);
//   pages.addRule({u"晚间"_s, u"新闻"_s, {}, {}, {}, 1});        // sets the modified mark
//   file.saveIfModified(true, catalog, pages);
//
// The shown rule is the current index (0 after setRules, the new rule after addRule). Edits
// staged with stageEdits are what the booking page's edit fields hold: they set the rule-edit
// and modified marks and reach the rule through storeEdits.

#include "core/booking/BookedList.h"
#include "core/booking/BookingPages.h"

#include <optional>

namespace qarlin {

class ReminderService;

class PlainBookingPages final : public BookingPages {
public:
    explicit PlainBookingPages(BookedList* list = nullptr, ReminderService* reminders = nullptr);

    RuleList getRules() const override { return m_rules; }
    void setRules(RuleList rules) override;
    void storeEdits() override;

    bool bookingsChanged() const override { return m_bookingsChanged; }
    void clearBookingsChanged() override { m_bookingsChanged = false; }
    bool ruleEditMark() const override { return m_ruleEdit; }
    void clearRuleEditMark() override { m_ruleEdit = false; }
    bool modifiedMark() const override { return m_modified; }
    void clearModifiedMark() override { m_modified = false; }

    void rebuildBookedList() override;
    void wakeReminders() override;

    // The user booked or cancelled a programme.
    void markBookingsChanged() { m_bookingsChanged = true; }
    // The user rows were changed by hand bookings: refresh them and wake the reminders.
    void refreshUserRows();

    const RuleList& rules() const { return m_rules; }
    int currentRule() const { return m_current; }
    // Rule changes made by the user; each sets the modified mark. False for a bad index.
    void addRule(BookingRule rule);
    bool removeRule(int index);
    bool renameRule(int index, const QString& name);
    bool setRuleUse(int index, bool on);
    bool selectRule(int index);
    // Fields typed for the shown rule: programme name, from, to, channel ("" for none).
    void stageEdits(QString program, QString from, QString to, QString channel);

private:
    struct Edits {
        QString program, from, to, channel;
    };

    BookedList* m_list;
    ReminderService* m_reminders;
    RuleList m_rules;
    int m_current = -1;
    std::optional<Edits> m_edits;
    bool m_bookingsChanged = false;
    bool m_ruleEdit = false;
    bool m_modified = false;
};

} // namespace qarlin
