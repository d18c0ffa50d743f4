#pragma once

// BookingRuleIndex: the active rules of a rule list, and for each distinct title the rules whose
// programme text it contains. A week repeats a few dozen titles on thousands of rows, so a pass
// over the rows tests each title against the rules once and only the time window and channel
// conditions per row.
//
//   BookingRuleIndex index(rules);       // built for one pass; the rules must outlive it
//   for (const BookingRule* rule : index.rulesForTitle(entry.title))
//       if (ruleAdmitsChannel(*rule, channel.displayName) && ruleWindowAdmits(*rule, entry)) ...

#include "core/booking/BookingRule.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace qarlin {

class BookingRuleIndex final {
public:
    // Active rules: switched on, with a programme text (an empty one books nothing).
    explicit BookingRuleIndex(const RuleList& rules);

    bool hasActiveRules() const { return !m_active.empty(); }
    // The active rules whose programme text `title` contains, in list order. The span is valid
    // until the next call.
    std::span<const BookingRule* const> rulesForTitle(const QString& title);

private:
    struct Matches {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    std::vector<const BookingRule*> m_active;
    QHash<QString, Matches> m_titles;
    std::vector<const BookingRule*> m_matches; // every title's rules, one run per title
};

} // namespace qarlin
