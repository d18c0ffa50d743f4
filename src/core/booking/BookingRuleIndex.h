#pragma once

// BookingRuleIndex: the active rules of a rule list, and for each distinct title the rules whose
// programme text it contains. A week repeats a few dozen titles on thousands of rows, so a pass
// over the rows tests each title against the rules once and only the time window and channel
// conditions per row.
//
//   BookingRuleIndex index(rules);       // built for one pass; the rules must outlive it
//   for (const BookingRule* rule : index.rulesForTitle(entry.title).rules)
//       if (ruleAdmitsChannel(*rule, channel.displayName) && ruleWindowAdmits(*rule, entry)) ...

#include "core/booking/BookingRule.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace qarlin {

// Hash and equality for maps keyed by QString that are looked up by view, so a title is copied
// only the first time it is seen.
struct TitleViewHash {
    using is_transparent = void;
    std::size_t operator()(QStringView text) const noexcept { return qHash(text); }
};
struct TitleViewEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

class BookingRuleIndex final {
public:
    // Active rules: switched on, with a programme text (an empty one books nothing).
    explicit BookingRuleIndex(const RuleList& rules);

    bool hasActiveRules() const { return !m_active.empty(); }

    struct TitleRules {
        const QString* title = nullptr; // the index's copy of the title, while the index lives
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
    std::unordered_map<QString, Matches, TitleViewHash, TitleViewEqual> m_titles;
    std::vector<const BookingRule*> m_matches; // every title's rules, one run per title
};

} // namespace qarlin
