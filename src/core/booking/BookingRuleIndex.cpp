#include "core/booking/BookingRuleIndex.h"

namespace qarlin {

BookingRuleIndex::BookingRuleIndex(const RuleList& rules) {
    for (const BookingRule& rule : rules)
        if (rule.use != 0 && !rule.program.isEmpty())
            m_active.push_back(&rule);
}

std::span<const BookingRule* const> BookingRuleIndex::rulesForTitle(const QString& title) {
    if (m_active.empty())
        return {};
    auto found = m_titles.constFind(title);
    if (found == m_titles.cend()) {
        Matches matches{static_cast<std::uint32_t>(m_matches.size()), 0};
        for (const BookingRule* rule : m_active)
            if (ruleTitleAdmits(*rule, title)) {
                m_matches.push_back(rule);
                ++matches.count;
            }
        found = m_titles.insert(title, matches);
    }
    return std::span<const BookingRule* const>(m_matches).subspan(found->first, found->count);
}

} // namespace qarlin
