/*
 * Tests a rule against a listing entry by combining three independent conditions: title, channel
 * and time window. The overloads differ only in the channel test, where a catalog channel can also
 * be admitted as a favourite. The remaining functions fill a rule from edit fields and pick a name
 * for a new one.
 */
#include "core/booking/BookingRule.h"

#include "core/platform/TextScan.h"

namespace qarlin {

namespace {} // namespace

// Compares plain names, so a rule for favouriteChannels gets no special treatment here; that needs
// the Channel overload.
bool ruleAdmitsChannel(const BookingRule& rule, QStringView channelName) {
    return rule.channel.isEmpty() || rule.channel == channelName;
}

bool ruleAdmitsChannel(const BookingRule& rule, const Channel& channel) {
    if (rule.channel == favouriteChannels)
        return channel.favourite;
    return ruleAdmitsChannel(rule, channel.displayName);
}

bool matchRule(const BookingRule& rule, const ProgramEntry& entry, const Channel& channel) {
    return ruleTitleAdmits(rule, entry.title) && ruleWindowAndChannelAdmit(rule, entry, channel);
}

bool ruleWindowAndChannelAdmit(const BookingRule& rule, const ProgramEntry& entry, const Channel& channel) {
    return ruleAdmitsChannel(rule, channel) && ruleWindowAdmits(rule, entry);
}

bool matchRule(const BookingRule& rule, const ProgramEntry& entry, QStringView channelName) {
    // The title first: it rules out nearly every entry, and the other tests then run on few.
    return ruleTitleAdmits(rule, entry.title) && ruleWindowAndChannelAdmit(rule, entry, channelName);
}

// Every title contains an empty text, so callers must leave out rules without a programme text
// themselves.
bool ruleTitleAdmits(const BookingRule& rule, QStringView title) {
    return title.contains(rule.program);
}

bool ruleWindowAndChannelAdmit(const BookingRule& rule, const ProgramEntry& entry, QStringView channelName) {
    return ruleAdmitsChannel(rule, channelName) && ruleWindowAdmits(rule, entry);
}

bool ruleWindowAdmits(const BookingRule& rule, const ProgramEntry& entry) {
    if (rule.from == rule.to)
        return true;
    // Seconds are cut off so that "23:59:30" still falls within a window ending at "23:59". Text
    // order equals time order only while hours have two digits.
    const QStringView time = QStringView(entry.timeText).left(5);
    return time.compare(rule.from) >= 0 && time.compare(rule.to) <= 0;
}

void storeRuleFields(BookingRule& rule, const QString& program, const QString& from, const QString& to,
                     const QString& channel) {
    rule.program = trimBlanks(program).toString();
    if (from == u"00:00" && to == u"23:59") {
        rule.from.clear();
        rule.to.clear();
    } else {
        rule.from = from;
        rule.to = to;
    }
    rule.channel = channel;
}

QString nextRuleName(const RuleList& rules) {
    // With 预订1 and 预订3 present the result is 预订2. The loop ends because a finite list cannot take
    // every number.
    for (int n = 1;; ++n) {
        const QString name = u"预订" + QString::number(n);
        bool taken = false;
        for (const BookingRule& rule : rules)
            taken = taken || rule.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return name;
    }
}

} // namespace qarlin
