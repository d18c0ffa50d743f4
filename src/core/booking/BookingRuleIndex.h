#pragma once

// BookingRuleIndex: the active rules of a rule list, and for each distinct title the rules whose
// programme text it contains. A week repeats a few dozen titles on thousands of rows, so a pass
// over the rows tests each title against the rules once and only the time window and channel
// conditions per row.
//
//   BookingRuleIndex index(rules, texts); // built for one pass; the rules and texts must outlive it
//   for (const BookingRule* rule : index.rulesForTitle(entry.title).rules)
//       if (ruleAdmitsChannel(*rule, channel.displayName) && ruleWindowAdmits(*rule, entry)) ...

#include "core/booking/BookedTexts.h"
#include "core/booking/BookingRule.h"

#include <QStringView>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace qarlin {

class BookingRuleIndex final {
public:
    // Active rules: switched on, with a programme text (an empty one books nothing). Each distinct
    // title is copied once, into `titles`.
    BookingRuleIndex(const RuleList& rules, BookedTexts& titles);

    bool hasActiveRules() const { return !m_active.empty(); }

    struct TitleRules {
        QStringView title; // the copy of the title in the index's texts
        std::span<const BookingRule* const> rules;
    };
    // The active rules whose programme text `title` contains, in list order (valid until the
    // next call), and a copy of the title that rows made for it can share.
    TitleRules rulesForTitle(QStringView title);

private:
    struct Matches {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    std::vector<const BookingRule*> m_active;
    BookedTexts& m_texts;
    // Keyed by the copies in m_texts.
    std::unordered_map<QStringView, Matches, TitleViewHash, TitleViewEqual> m_titles;
    std::vector<const BookingRule*> m_matches; // every title's rules, one run per title
};

} // namespace qarlin
