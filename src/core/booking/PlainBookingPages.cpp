/*
 * Keeps the rules, the index of the shown rule, its staged edits and the change marks in memory.
 * Staged edits belong to the rule at m_current, so code that moves the index first stores them or
 * drops them. Changing a rule sets the modified mark, which a later save reads and clears. The
 * list and the reminder service are optional, and calls meant for an absent one do nothing.
 */
#include "core/booking/PlainBookingPages.h"

#include "core/booking/ReminderService.h"

namespace qarlin {

PlainBookingPages::PlainBookingPages(BookedList* list, ReminderService* reminders)
    : m_list(list), m_reminders(reminders) {}

void PlainBookingPages::setRules(RuleList rules) {
    m_rules = std::move(rules);
    // -1 means that no rule is shown. The modified mark is left as it was, since replacing the
    // whole list is not counted as a user change.
    m_current = m_rules.empty() ? -1 : 0;
    m_edits.reset();
    m_ruleEdit = false;
}

void PlainBookingPages::storeEdits() {
    if (m_current < 0 || m_current >= static_cast<int>(m_rules.size()) || !m_edits)
        return;
    storeRuleFields(m_rules[static_cast<std::size_t>(m_current)], m_edits->program, m_edits->from, m_edits->to,
                    m_edits->channel);
    // Dropping the edits makes a second call harmless. The marks stay set, so the caller decides
    // when to clear them.
    m_edits.reset();
}

void PlainBookingPages::rebuildBookedList() {
    if (m_list)
        m_list->rebuildBookedList(m_rules);
}

void PlainBookingPages::wakeReminders() {
    if (m_reminders)
        m_reminders->wakeReminders();
}

void PlainBookingPages::refreshUserRows() {
    if (m_list)
        m_list->refreshUserRows();
    wakeReminders();
}

void PlainBookingPages::addRule(BookingRule rule) {
    // Must run before m_current moves to the new rule, or the staged fields would be written into
    // that one.
    if (m_ruleEdit && m_current >= 0)
        storeEdits();
    m_rules.push_back(std::move(rule));
    m_current = static_cast<int>(m_rules.size()) - 1;
    m_edits.reset();
    m_ruleEdit = false;
    m_modified = true;
}

bool PlainBookingPages::removeRule(int index) {
    if (index < 0 || index >= static_cast<int>(m_rules.size()))
        return false;
    m_rules.erase(m_rules.begin() + index);
    // Edits staged for the removed rule go with it. Removing the only rule leaves m_current at -1.
    if (index == m_current) {
        // The rule at the same place is shown next, or the one before when the last went.
        m_edits.reset();
        m_ruleEdit = false;
        if (m_current >= static_cast<int>(m_rules.size()))
            m_current = static_cast<int>(m_rules.size()) - 1;
    } else if (index < m_current) {
        // Keeps the same rule shown after the shift: with rule 2 shown, removing rule 0 makes it
        // rule 1, and its staged edits stay valid.
        --m_current;
    }
    m_modified = true;
    return true;
}

bool PlainBookingPages::renameRule(int index, const QString& name) {
    if (index < 0 || index >= static_cast<int>(m_rules.size()) || name.isEmpty())
        return false;
    // Edits pending for the shown rule are kept: they are stored before the mark is cleared.
    if (index == m_current && m_ruleEdit)
        storeEdits();
    m_rules[static_cast<std::size_t>(index)].name = name;
    if (index == m_current)
        m_ruleEdit = false;
    m_modified = true;
    return true;
}

bool PlainBookingPages::setRuleUse(int index, bool on) {
    if (index < 0 || index >= static_cast<int>(m_rules.size()))
        return false;
    // Staged edits are not touched, so switching a rule on or off does not commit half-typed
    // fields.
    m_rules[static_cast<std::size_t>(index)].use = on ? 1 : 0;
    m_modified = true;
    return true;
}

bool PlainBookingPages::selectRule(int index) {
    if (index < 0 || index >= static_cast<int>(m_rules.size()))
        return false;
    // Stores into the old index before it changes. Selecting alone does not set the modified mark;
    // stageEdits already did if there was anything to store.
    if (m_ruleEdit)
        storeEdits();
    m_current = index;
    m_edits.reset();
    m_ruleEdit = false;
    return true;
}

void PlainBookingPages::stageEdits(QString program, QString from, QString to, QString channel) {
    // Replaces all four fields at once, so an empty string here overrides an earlier staged value.
    m_edits = Edits{std::move(program), std::move(from), std::move(to), std::move(channel)};
    m_ruleEdit = true;
    m_modified = true;
}

} // namespace qarlin
