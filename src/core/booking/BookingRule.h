#pragma once

// BookingRule: one booking rule, and the match of a rule against a listing entry.
//
//   BookingRule rule{u"预订1"_s, u"新闻"_s, u"18:00"_s, u"23:59"_s, {}, 1};
//   if (matchRule(rule, entry, channel.displayName)) ...
//
// All texts are compared as UTF-16 code units, case-sensitively.

#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ProgramEntry.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace qarlin {

struct BookingRule {
    QString name;         // display name in the rule list, e.g. 预订1; need not be unique
    QString program;      // matched as a substring of titles; empty books nothing
    QString from;         // "HH:MM" or empty
    QString to;           // "HH:MM" or empty; from == to (both empty included) means the whole day
    QString channel;      // one channel's display name, favouriteChannels, or empty for every channel
    std::int32_t use = 1; // 1 switched on, 0 kept but inactive

    bool operator==(const BookingRule&) const = default;
};

using RuleList = std::vector<BookingRule>;

// The rule channel that stands for the user's favourite channels (shown in the channel combo
// after "[指定频道]"). No channel can be called so: a user channel's name never starts with '['.
inline const QString favouriteChannels = QStringLiteral("[收藏频道]");

// The title contains `program`; the first five characters of `timeText` lie within [from, to]
// as text unless from == to (no wrap past midnight); the channel is empty or equals `channelName`.
// `use` and an empty `program` are the rule pass's business, not the match's.
// A pass over many rows tests the title once per distinct title (see BookingRuleIndex) and the
// rest per row: matchRule is exactly ruleTitleAdmits && ruleWindowAndChannelAdmit.
bool matchRule(const BookingRule& rule, const ProgramEntry& entry, QStringView channelName);
// Only the title condition: the title contains `program`.
bool ruleTitleAdmits(const BookingRule& rule, QStringView title);
// The conditions besides the title: the time window and the channel.
bool ruleWindowAndChannelAdmit(const BookingRule& rule, const ProgramEntry& entry, QStringView channelName);
// Only the time window condition.
bool ruleWindowAdmits(const BookingRule& rule, const ProgramEntry& entry);
// Whether the rule's channel condition admits the channel.
bool ruleAdmitsChannel(const BookingRule& rule, QStringView channelName);
// The same for a channel of the catalog, which favouriteChannels admits when it is a favourite.
// Every pass over the catalog's channels uses these.
bool ruleAdmitsChannel(const BookingRule& rule, const Channel& channel);
bool matchRule(const BookingRule& rule, const ProgramEntry& entry, const Channel& channel);
bool ruleWindowAndChannelAdmit(const BookingRule& rule, const ProgramEntry& entry, const Channel& channel);

// The booking page's "store the edit fields into the rule": `program` trimmed of blanks, tabs and
// line breaks; the window "00:00"–"23:59" stored as empty texts (the whole day); `channel` as given
// (empty for "no channel"). `name` and `use` are left alone.
void storeRuleFields(BookingRule& rule, const QString& program, const QString& from, const QString& to,
                     const QString& channel);

// The name of a new rule: 预订1, 预订2, … — the smallest number whose name no rule has yet
// (compared ignoring letter case).
QString nextRuleName(const RuleList& rules);

} // namespace qarlin
