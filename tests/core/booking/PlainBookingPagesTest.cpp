/*
 * Checks that the rule list, the index of the shown rule and the edits staged for that rule stay
 * in step. Staged edits wait outside the list until the selection moves, a rule is added or
 * storeEdits is called, and setRules discards them. The edit mark drops when the list is replaced
 * or the selection moves, while the modified mark outlasts a new list.
 */
#include "core/booking/PlainBookingPages.h"

#include <gtest/gtest.h>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

BookingRule named(const QString& name, int use = 1) {
    return {name, {}, {}, {}, {}, use};
}

QStringList names(const PlainBookingPages& pages) {
    QStringList out;
    for (const BookingRule& rule : pages.rules())
        out << rule.name;
    return out;
}

TEST(PlainBookingPages, SetRulesShowsTheFirstAndClearsOnlyTheEditMark) {
    PlainBookingPages pages;
    // Staged while no rule is shown; the x must not turn up in rule a below.
    pages.stageEdits(u"x"_s, u"00:00"_s, u"23:59"_s, {});
    pages.markBookingsChanged();
    pages.setRules({named(u"a"_s), named(u"b"_s)});
    EXPECT_EQ(pages.currentRule(), 0);
    EXPECT_FALSE(pages.ruleEditMark());
    EXPECT_TRUE(pages.modifiedMark()); // the modified mark is cleared by a save only
    EXPECT_TRUE(pages.bookingsChanged());
    pages.storeEdits(); // the edits staged before were dropped with the old list
    EXPECT_EQ(pages.rules()[0], named(u"a"_s));

    pages.setRules({});
    EXPECT_EQ(pages.currentRule(), -1);
}

TEST(PlainBookingPages, PendingEditsReachTheShownRuleWhenTheSelectionMovesOrARuleIsAdded) {
    PlainBookingPages pages;
    pages.setRules({named(u"a"_s), named(u"b"_s, 0)});
    // The blanks around the search text are gone once it is stored, unlike those in a rule name,
    // which renameRule keeps.
    pages.stageEdits(u"  新闻 "_s, u"18:00"_s, u"19:00"_s, u"CCTV-1"_s);
    ASSERT_TRUE(pages.selectRule(1));
    EXPECT_EQ(pages.rules()[0], (BookingRule{u"a"_s, u"新闻"_s, u"18:00"_s, u"19:00"_s, u"CCTV-1"_s, 1}));
    EXPECT_FALSE(pages.ruleEditMark());

    // A range of 00:00 to 23:59 covers the whole day and is stored as two empty times.
    pages.stageEdits(u"体育"_s, u"00:00"_s, u"23:59"_s, {});
    // The edits must go into rule b before the new rule becomes the shown one, or they would land
    // in the wrong rule.
    pages.addRule(named(nextRuleName(pages.rules())));
    EXPECT_EQ(pages.rules()[1], (BookingRule{u"b"_s, u"体育"_s, {}, {}, {}, 0}));
    EXPECT_EQ(names(pages), (QStringList{u"a"_s, u"b"_s, u"预订1"_s}));
    EXPECT_EQ(pages.currentRule(), 2);
    EXPECT_FALSE(pages.selectRule(3));
}

// One removal from a list of `count` rules with `current` shown; expectCurrent is the index shown
// afterwards, -1 when the list is empty.
struct RemoveCase {
    const char* name;
    int count;
    int current;
    int remove;
    int expectCurrent;
};

void PrintTo(const RemoveCase& c, std::ostream* os) {
    *os << c.name;
}

class PlainBookingPagesRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(PlainBookingPagesRemove, SelectionFollowsTheList) {
    const RemoveCase& row = GetParam();
    PlainBookingPages pages;
    RuleList rules;
    for (int i = 0; i < row.count; ++i)
        rules.push_back(named(QString::number(i)));
    pages.setRules(rules);
    pages.selectRule(row.current);
    // Cleared so that the mark checked below can come only from removeRule.
    pages.clearModifiedMark();
    ASSERT_TRUE(pages.removeRule(row.remove));
    EXPECT_EQ(pages.currentRule(), row.expectCurrent);
    EXPECT_TRUE(pages.modifiedMark());
    EXPECT_EQ(static_cast<int>(pages.rules().size()), row.count - 1);
}

// Removing 0 while 2 is shown gives 1, the same rule at its new index; removing the shown 1 of
// three keeps 1, now the former rule 2.
const RemoveCase removeCases[] = {
    {"ShownMiddleGivesTheNext", 3, 1, 1, 1},   {"ShownLastGivesThePrevious", 3, 2, 2, 1},
    {"OnlyRuleLeavesNone", 1, 0, 0, -1},       {"EarlierRuleShiftsTheShownOne", 3, 2, 0, 1},
    {"LaterRuleKeepsTheShownOne", 3, 0, 2, 0},
};

// The row names become part of the test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, PlainBookingPagesRemove, ::testing::ValuesIn(removeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlainBookingPages, RenameAndSwitchChangeOnlyWhatTheySay) {
    PlainBookingPages pages;
    pages.setRules({{u"a"_s, u"新闻"_s, u"18:00"_s, u"19:00"_s, {}, 0}});
    // An empty name is refused, and a refused change must not raise the modified mark.
    EXPECT_FALSE(pages.renameRule(0, {}));
    EXPECT_FALSE(pages.modifiedMark());
    EXPECT_TRUE(pages.renameRule(0, u" 晚间 "_s));
    EXPECT_EQ(pages.rules()[0], (BookingRule{u" 晚间 "_s, u"新闻"_s, u"18:00"_s, u"19:00"_s, {}, 0}));
    EXPECT_TRUE(pages.setRuleUse(0, true));
    EXPECT_EQ(pages.rules()[0].use, 1);
    EXPECT_FALSE(pages.setRuleUse(1, true));
    EXPECT_FALSE(pages.removeRule(-1));
}

} // namespace
