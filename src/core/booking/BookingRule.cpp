#include "core/booking/BookingRule.h"

namespace qarlin {

namespace {

bool isTrimmed(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

bool ruleAdmitsChannel(const BookingRule& rule, QStringView channelName) {
    return rule.channel.isEmpty() || rule.channel == channelName;
}

bool matchRule(const BookingRule& rule, const ProgramEntry& entry, QStringView channelName) {
    // The title first: it rules out nearly every entry, and the other tests then run on few.
    return ruleTitleAdmits(rule, entry.title) && ruleWindowAndChannelAdmit(rule, entry, channelName);
}

bool ruleTitleAdmits(const BookingRule& rule, QStringView title) {
    return title.contains(rule.program);
}

bool ruleWindowAndChannelAdmit(const BookingRule& rule, const ProgramEntry& entry, QStringView channelName) {
    return ruleAdmitsChannel(rule, channelName) && ruleWindowAdmits(rule, entry);
}

bool ruleWindowAdmits(const BookingRule& rule, const ProgramEntry& entry) {
    if (rule.from == rule.to)
        return true;
    const QStringView time = QStringView(entry.timeText).left(5);
    return time.compare(rule.from) >= 0 && time.compare(rule.to) <= 0;
}

void storeRuleFields(BookingRule& rule, const QString& program, const QString& from, const QString& to,
                     const QString& channel) {
    rule.program = trimBlanks(program);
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
