/*
 * Tests a title against the active rules when it is first seen, and answers later rows with that
 * title from the stored run.
 */
#include "core/booking/BookingRuleIndex.h"

namespace qarlin {

BookingRuleIndex::BookingRuleIndex(const RuleList& rules, BookedTexts& titles) : m_texts(titles) {
    for (const BookingRule& rule : rules)
        if (rule.use != 0 && !rule.program.isEmpty())
            m_active.push_back(&rule);
}

BookingRuleIndex::TitleRules BookingRuleIndex::rulesForTitle(QStringView title) {
    if (m_active.empty())
        return {};
    auto found = m_titles.find(title);
    if (found == m_titles.end()) {
        // The run is kept as an index because m_matches may move its elements when a later title
        // adds to it.
        Matches matches{static_cast<std::uint32_t>(m_matches.size()), 0};
        for (const BookingRule* rule : m_active)
            if (ruleTitleAdmits(*rule, title)) {
                m_matches.push_back(rule);
                ++matches.count;
            }
        found = m_titles.emplace(m_texts.add(title), matches).first;
    }
    return {found->first,
            std::span<const BookingRule* const>(m_matches).subspan(found->second.first, found->second.count)};
}

} // namespace qarlin
