/*
 * Drives a booking page as a user would, with clicks, keys and input method text, and checks its
 * rules, fields, marks, booked list, file, layout and painting. Edits wait in the fields until a
 * store moves them into the shown rule; applying then rebuilds the booked list and sets the wake
 * event. No test here calls initialise(), so no reminder thread consumes that event and the tests
 * can read it; they reset it by waiting on it for zero milliseconds. Suites with a table derive
 * from the common fixture, while the last suite builds its page at two scales.
 */
#include "BookingPageFixture.h"

#include "core/schedule/ChannelList.h"

#include "gui/booking/TimeEdit.h"
#include "gui/controls/CheckListBoxEx.h"
#include "gui/controls/ContainerWindow.h"
#include "gui/preview/ProgramListBox.h"

#include "core/booking/BookingsFile.h"
#include "gui/probe/WidgetProbe.h"

#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;
using namespace qarlin::test;

namespace qarlin {
// Readable rules in failure messages.
void PrintTo(const BookingRule& r, std::ostream* out) {
    *out << r.name.toStdString() << "/" << r.program.toStdString() << "/" << r.from.toStdString() << "-"
         << r.to.toStdString() << "/" << r.channel.toStdString() << "/" << r.use;
}
} // namespace qarlin

namespace {

// With a name alone this gives a switched-on rule with all other fields empty, which is exactly
// what the Add button is expected to create.
BookingRule rule(const QString& name, const QString& program = {}, const QString& from = {}, const QString& to = {},
                 const QString& channel = {}, int use = 1) {
    return BookingRule{name, program, from, to, channel, use};
}

// Reads the widget, while ruleNames reads the stored rules. Tests compare both where the two must
// stay in step.
QStringList itemTexts(const CheckListBoxEx& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

QStringList ruleNames(const RuleList& rules) {
    QStringList names;
    for (const BookingRule& r : rules)
        names << r.name;
    return names;
}

// The time text already contains the weekday, so a row reads like "CCTV-1 周三 19:00 新闻联播".
QStringList bookedTitles(const ProgramListBox& list) {
    QStringList titles;
    for (int i = 0; i < list.count(); ++i)
        titles << list.entryAt(i)->channelLabel + u' ' + list.entryAt(i)->timeText + u' ' + list.entryAt(i)->title;
    return titles;
}

// The widgets belong to a page over the small fixture week, with the clock at Wednesday 12:00. Day
// indexes count from Monday as 0, so 2 is Wednesday and 3 is Thursday.
class BookingPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(world.loaded, WeekUsed::Current);
        // The window must be active, or the focus and key press checks below would have no effect
        // to look at.
        ASSERT_TRUE(showActive(page));
    }

    // The user's own ways in: a click on a rule's text, typing into a field.
    void clickRule(int row) {
        const QRect r = page.ruleList()->visualRect(page.ruleList()->model()->index(row, 0));
        // The click lands 4 pixels inside the right edge, well away from the tick box, which would
        // switch the rule instead of selecting it.
        QTest::mouseClick(page.ruleList()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
    }
    // Chinese comes from the input method: its result replaces the selected text.
    void typeProgram(const QString& text) {
        page.programEdit()->setFocus();
        page.programEdit()->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(text);
        // sendEvent delivers at once, so the field already holds the new text when this returns.
        QApplication::sendEvent(page.programEdit(), &commit);
    }
    // Typing starts at position 0 and goes over the time shown: "1800" typed on 01:00 leaves
    // 18:00, with no colon typed.
    void typeTime(TimeEdit* edit, const QString& digits) {
        edit->setFocus();
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, digits);
    }
    void chooseChannel(const QString& name) {
        const int index = page.channelCombo()->findText(name, Qt::MatchExactly);
        ASSERT_GE(index, 0);
        page.channelCombo()->setCurrentIndex(index);
        // QComboBox emits activated() only for a choice made by the user, not for
        // setCurrentIndex(), so the signal is sent by hand to make this count as one.
        Q_EMIT page.channelCombo()->activated(index);
    }
    void click(BookingPage::Button which) {
        QTest::mouseClick(page.button(which), Qt::LeftButton, {}, page.button(which)->rect().center());
    }
    struct Fields {
        QString program, from, to, channel;
        bool operator==(const Fields&) const = default;
    };
    // Reads what the widgets show, which may differ from the stored rule while an edit is pending
    // or an unknown channel is shown.
    Fields fields() const {
        return {page.programEdit()->text(), page.fromEdit()->text(), page.toEdit()->text(),
                page.channelCombo()->currentText()};
    }

    BookingPageWorld world;
    // Bound to the page the world owns, so it must be declared after the world, and it dangles
    // once world.page is reset.
    BookingPage& page = *world.page;
};

// ---- the page as created --------------------------------------------------------------------

TEST_F(BookingPageTest, StartsEmptyWithTheDefaultFieldsAndEveryChannelInCatalogOrder) {
    EXPECT_EQ(page.objectName(), u"BookingPage"_s);
    EXPECT_EQ(page.ruleList()->count(), 0);
    EXPECT_EQ(page.currentRule(), -1);
    // An empty rule shows the whole day, 00:00 to 23:59, and the first combo entry, which stands
    // for no particular channel.
    EXPECT_EQ(fields(), (Fields{{}, u"00:00"_s, u"23:59"_s, u"[指定频道]"_s}));
    EXPECT_EQ(page.countLabel()->text(), u"(共0个节目)"_s);
    // Two fixed entries come before the 93 channels of the catalog. All channels are offered, not
    // just the three that have listings in the fixture week.
    ASSERT_EQ(page.channelCombo()->count(), 2 + 93);
    EXPECT_EQ(page.channelCombo()->itemText(1), u"[收藏频道]"_s);
    QStringList names;
    world.catalog.forEachChannel([&](const Channel& c) { names << c.displayName; });
    for (int i = 0; i < 93; ++i)
        EXPECT_EQ(page.channelCombo()->itemText(i + 2), names[i]);
    // Tab order: rules, fields, channel, the four buttons, the booked list.
    const std::vector<QWidget*> order{page.ruleList(),
                                      page.programEdit(),
                                      page.fromEdit(),
                                      page.toEdit(),
                                      page.channelCombo(),
                                      page.button(BookingPage::Button::Add),
                                      page.button(BookingPage::Button::Delete),
                                      page.button(BookingPage::Button::Rename),
                                      page.button(BookingPage::Button::Apply),
                                      page.bookedListBox()};
    // Follows Qt's circular focus chain and skips widgets that Tab would pass over: those without
    // tab focus, hidden or disabled. If no other stop exists, the starting widget comes back.
    const auto nextTabStop = [](QWidget* from) {
        for (QWidget* next = from->nextInFocusChain(); next != from; next = next->nextInFocusChain())
            if ((next->focusPolicy() & Qt::TabFocus) != 0 && next->isVisible() && next->isEnabled())
                return next;
        return from;
    };
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_EQ(nextTabStop(order[i - 1]), order[i]) << i;
    EXPECT_EQ(page.button(BookingPage::Button::Add)->text(), u"添加"_s);
    EXPECT_EQ(page.button(BookingPage::Button::Apply)->text(), u"应用"_s);
    EXPECT_EQ(page.findChild<QWidget*>(u"control1009"_s), page.bookedListBox());
    EXPECT_EQ(page.bookedContainer()->child(), page.bookedListBox());
}

TEST_F(BookingPageTest, FocusGivenToThePageGoesToTheRuleList) {
    // The focus is first put somewhere else, so that finding it on the rule list proves the page
    // passed it on.
    page.button(BookingPage::Button::Apply)->setFocus();
    page.setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(page.ruleList()->hasFocus());
}

// ---- setRules and showing a rule -------------------------------------------------------------

TEST_F(BookingPageTest, SetRulesFillsTheListWithTheUseMarksAndShowsTheFirstRule) {
    page.setRules({rule(u"晚间"_s, u"新闻"_s, u"18:00"_s, u"22:00"_s, u"CCTV-2"_s, 1),
                   rule(u"体育"_s, u"体育"_s, {}, {}, {}, 0)});
    EXPECT_EQ(itemTexts(*page.ruleList()), (QStringList{u"晚间"_s, u"体育"_s}));
    EXPECT_EQ(page.ruleList()->check(0), 1);
    EXPECT_EQ(page.ruleList()->check(1), 0);
    EXPECT_EQ(page.ruleList()->selectedRow(), 0);
    EXPECT_EQ(page.currentRule(), 0);
    EXPECT_EQ(fields(), (Fields{u"新闻"_s, u"18:00"_s, u"22:00"_s, u"CCTV-2"_s}));
    // Filling the fields from a rule must raise neither mark; otherwise just looking at a rule
    // would cause a store or a save.
    EXPECT_FALSE(page.ruleEditMark());
    EXPECT_FALSE(page.modifiedMark()) << "showing a rule is no edit";

    page.setRules({});
    EXPECT_EQ(page.currentRule(), -1);
    EXPECT_EQ(fields(), (Fields{{}, u"00:00"_s, u"23:59"_s, u"[指定频道]"_s}));
    // With no current rule the index is -1, and the call must neither write anywhere nor create a
    // rule from the default fields.
    page.storeEdits(); // nothing to store into
    EXPECT_TRUE(page.getRules().empty());
}

struct ChannelShownCase {
    std::string name;
    QString ruleChannel;
    QString shown;
};

class BookingPageChannelShown : public BookingPageTest, public ::testing::WithParamInterface<ChannelShownCase> {};

// Rule a is shown first and puts CCTV-10 in the combo, so each case starts from a known entry. An
// unknown name finds no match and leaves that entry standing.
TEST_P(BookingPageChannelShown, TheFirstEntryBeginningWithTheNameIgnoringCase) {
    page.setRules({rule(u"a"_s, u"x"_s, {}, {}, u"CCTV-10"_s), rule(u"b"_s, u"y"_s, {}, {}, GetParam().ruleChannel)});
    clickRule(1);
    EXPECT_EQ(page.channelCombo()->currentText(), GetParam().shown);
}

// CCTV-1 is also the beginning of CCTV-10, but it comes earlier in the catalog and wins. An empty
// name begins every entry, so the first one, "[指定频道]", is expected.
INSTANTIATE_TEST_SUITE_P(
    Table, BookingPageChannelShown,
    ::testing::Values(ChannelShownCase{"Exact", u"CCTV-5"_s, u"CCTV-5"_s},
                      ChannelShownCase{"IgnoringCase", u"cctv-2"_s, u"CCTV-2"_s},
                      ChannelShownCase{"PrefixTakesTheFirstInCatalogOrder", u"CCTV-1"_s, u"CCTV-1"_s},
                      ChannelShownCase{"EmptyIsAnyChannel", QString(), u"[指定频道]"_s},
                      ChannelShownCase{"UnknownKeepsThePreviousEntry", u"无此频道"_s, u"CCTV-10"_s}),
    [](const auto& info) { return info.param.name; });

// The combo cannot show a channel it does not know and still displays CCTV-10 from rule a. Storing
// that text would silently change the rule, so the rule's own channel is kept until the user picks
// an entry.
TEST_F(BookingPageTest, AnUnknownChannelFromTheFileSurvivesAStoreUntilTheUserChoosesOne) {
    page.setRules({rule(u"a"_s, u"x"_s, {}, {}, u"CCTV-10"_s), rule(u"b"_s, u"y"_s, {}, {}, u"无此频道"_s)});
    clickRule(1);
    typeProgram(u"新闻"_s);
    // Leaving rule b stores its pending edit; this is the moment at which the wrong channel could
    // get in.
    clickRule(0);
    EXPECT_EQ(page.getRules()[1].channel, u"无此频道"_s) << "not the channel the combo kept from rule a";
    EXPECT_EQ(page.getRules()[1].program, u"新闻"_s);
    clickRule(1);
    chooseChannel(u"CCTV-5"_s);
    page.storeEdits();
    EXPECT_EQ(page.getRules()[1].channel, u"CCTV-5"_s);
}

// ---- storing the fields ------------------------------------------------------------------------

struct StoreCase {
    std::string name;
    QString program, from, to, channel; // typed; from/to as digits
    BookingRule stored;
};

class BookingPageStore : public BookingPageTest, public ::testing::WithParamInterface<StoreCase> {};

// The old program, times and channel differ from all the values to be stored, so a field that was
// not written would show. The name and the switched-off state are not fields here and must come
// through unchanged.
TEST_P(BookingPageStore, StoreEditsWritesTheFieldsIntoTheShownRule) {
    const StoreCase& c = GetParam();
    page.setRules({rule(u"预订1"_s, u"旧"_s, u"01:00"_s, u"02:00"_s, u"CCTV-1"_s, 0)});
    typeProgram(c.program);
    typeTime(page.fromEdit(), c.from);
    typeTime(page.toEdit(), c.to);
    chooseChannel(c.channel);
    EXPECT_TRUE(page.ruleEditMark());
    EXPECT_TRUE(page.modifiedMark());
    page.storeEdits();
    EXPECT_EQ(page.getRules()[0], c.stored);
}

// A window of 00:00 to 23:59 is stored as two empty times and "[指定频道]" as an empty channel, the
// reverse of how they are shown. One minute less, 23:58, and both times are kept. Only outer
// blanks of the program are trimmed; the one between the words stays.
INSTANTIATE_TEST_SUITE_P(
    Table, BookingPageStore,
    ::testing::Values(StoreCase{"WholeDayIsStoredEmpty", u"新闻"_s, u"0000"_s, u"2359"_s, u"[指定频道]"_s,
                                rule(u"预订1"_s, u"新闻"_s, {}, {}, {}, 0)},
                      StoreCase{"OneMinuteShortIsAWindow", u"新闻"_s, u"0000"_s, u"2358"_s, u"CCTV-5"_s,
                                rule(u"预订1"_s, u"新闻"_s, u"00:00"_s, u"23:58"_s, u"CCTV-5"_s, 0)},
                      StoreCase{"ProgramIsTrimmed", u"  体育 新闻\t "_s, u"1800"_s, u"2000"_s, u"CCTV-2"_s,
                                rule(u"预订1"_s, u"体育 新闻"_s, u"18:00"_s, u"20:00"_s, u"CCTV-2"_s, 0)}),
    [](const auto& info) { return info.param.name; });

// The store must happen before the fields are refilled, and must go to the rule being left.
// Otherwise the new text would be lost or land in the rule just selected.
TEST_F(BookingPageTest, SelectingAnotherRuleStoresTheEditsIntoTheFormerOneOnly) {
    page.setRules({rule(u"a"_s, u"新闻"_s), rule(u"b"_s, u"电影"_s, u"20:00"_s, u"23:00"_s)});
    typeProgram(u"联播"_s);
    clickRule(1);
    EXPECT_EQ(page.getRules()[0].program, u"联播"_s);
    EXPECT_EQ(page.currentRule(), 1);
    EXPECT_EQ(fields(), (Fields{u"电影"_s, u"20:00"_s, u"23:00"_s, u"[指定频道]"_s}));
    EXPECT_FALSE(page.ruleEditMark());

    // Without an edit, a selection change stores nothing.
    world.page->clearModifiedMark();
    // Rule b was shown but not touched, so leaving it must not raise the modified mark, which was
    // cleared just before.
    clickRule(0);
    EXPECT_EQ(page.getRules()[1].program, u"电影"_s);
    EXPECT_FALSE(page.modifiedMark());
}

TEST_F(BookingPageTest, TickingARuleSwitchesItAndMarksTheRulesModified) {
    page.setRules({rule(u"a"_s, u"新闻"_s), rule(u"b"_s, u"电影"_s, {}, {}, {}, 0)});
    // Row 1 is ticked while row 0 is selected, and then row 0 itself. This covers switching on and
    // off, and rules both with and without the selection.
    QTest::mouseClick(page.ruleList()->viewport(), Qt::LeftButton, {}, page.ruleList()->markRect(1).center());
    QTest::mouseClick(page.ruleList()->viewport(), Qt::LeftButton, {}, page.ruleList()->markRect(0).center());
    EXPECT_EQ(page.getRules()[0].use, 0);
    EXPECT_EQ(page.getRules()[1].use, 1);
    EXPECT_TRUE(page.modifiedMark());
    EXPECT_EQ(page.ruleList()->selectedRow(), 0) << "the tap on a box selects nothing";
    EXPECT_EQ(page.bookedListBox()->count(), 0) << "nothing is rebuilt before apply";
}

// ---- add, delete, rename -----------------------------------------------------------------------

struct AddCase {
    std::string name;
    QStringList existing;
    QString added;
};

class BookingPageAdd : public BookingPageTest, public ::testing::WithParamInterface<AddCase> {};

// The existing rules are switched off and have every field filled, so a new rule that copied
// anything from its neighbour would fail the comparison with a blank one.
TEST_P(BookingPageAdd, GivesTheSmallestUnusedNameTickedSelectedAndBlank) {
    RuleList rules;
    for (const QString& name : GetParam().existing)
        rules.push_back(rule(name, u"x"_s, u"10:00"_s, u"11:00"_s, u"CCTV-1"_s, 0));
    page.setRules(rules);
    click(BookingPage::Button::Add);

    const int last = page.ruleList()->count() - 1;
    // One rule was added, so the index of the last row equals the former count. The new rule is
    // appended even when its number fills a gap.
    ASSERT_EQ(last, GetParam().existing.size());
    EXPECT_EQ(page.ruleList()->item(last)->text(), GetParam().added);
    EXPECT_EQ(page.ruleList()->check(last), 1);
    EXPECT_EQ(page.ruleList()->selectedRow(), last);
    EXPECT_EQ(page.currentRule(), last);
    EXPECT_EQ(page.getRules().back(), rule(GetParam().added));
    EXPECT_EQ(fields(), (Fields{{}, u"00:00"_s, u"23:59"_s, u"[指定频道]"_s}));
    EXPECT_TRUE(page.programEdit()->hasFocus());
    // The new rule's fields agree with what is stored, so no edit is pending, yet the list of
    // rules as a whole has changed and needs a save.
    EXPECT_FALSE(page.ruleEditMark());
    EXPECT_TRUE(page.modifiedMark());
}

// Names are compared whole: "预订12" uses up neither 1 nor 2. With 1 and 3 taken, 2 is given before
// 4.
INSTANTIATE_TEST_SUITE_P(Table, BookingPageAdd,
                         ::testing::Values(AddCase{"First", {}, u"预订1"_s},
                                           AddCase{"Next", {u"预订1"_s, u"预订2"_s}, u"预订3"_s},
                                           AddCase{"Gap", {u"预订1"_s, u"预订3"_s}, u"预订2"_s},
                                           AddCase{"OtherNamesDoNotCount", {u"新闻"_s, u"预订12"_s}, u"预订1"_s}),
                         [](const auto& info) { return info.param.name; });

// Three adds give 1, 2, 3. Deleting the second leaves 1, 3, and the last add reuses number 2 at
// the end, giving 1, 3, 2. The text typed into the first rule before that add must be found in it
// afterwards.
TEST_F(BookingPageTest, AddStoresThePendingEditsOfTheShownRuleFirst) {
    click(BookingPage::Button::Add);
    click(BookingPage::Button::Add);
    click(BookingPage::Button::Add);
    EXPECT_EQ(ruleNames(page.getRules()), (QStringList{u"预订1"_s, u"预订2"_s, u"预订3"_s}));
    clickRule(1);
    typeProgram(u"新闻"_s);
    click(BookingPage::Button::Delete); // 预订2 with a pending edit: asks
    // No answer was scripted, and the box then counts as confirmed, so the rule is gone from here
    // on.
    EXPECT_EQ(world.boxes.shown.size(), 1);
    clickRule(0);
    typeProgram(u"电影"_s);
    click(BookingPage::Button::Add);
    EXPECT_EQ(ruleNames(page.getRules()), (QStringList{u"预订1"_s, u"预订3"_s, u"预订2"_s}));
    EXPECT_EQ(page.getRules()[0].program, u"电影"_s);
}

struct DeleteCase {
    std::string name;
    BookingRule shown;
    bool editPending;
    // Whether this holds a value and what the value is are two things: false means a box was shown
    // and cancelled.
    std::optional<bool> answer; // the box's answer; none: no box may be shown
    bool deleted;
};

class BookingPageDelete : public BookingPageTest, public ::testing::WithParamInterface<DeleteCase> {};

// The rule in question stands between two others, so the test can see both neighbours survive and
// which of them becomes current.
TEST_P(BookingPageDelete, AsksForEveryRuleButABlankOneNotBeingEdited) {
    const DeleteCase& c = GetParam();
    page.setRules({rule(u"a"_s, u"x"_s), c.shown, rule(u"c"_s, u"z"_s)});
    clickRule(1);
    if (c.editPending)
        typeProgram(u"新"_s);
    // Clears the mark that typing may have raised, so a mark seen at the end comes from the
    // deletion. The edit itself stays pending, and a rule that is blank in storage but being
    // edited must still ask.
    world.page->clearModifiedMark();
    // Tests for the presence of an answer, not its value, so the cancel case with its false is
    // queued as well.
    if (c.answer)
        world.boxes.showAnswers.push_back(*c.answer);

    click(BookingPage::Button::Delete);

    if (c.answer) {
        ASSERT_EQ(world.boxes.shown.size(), 1);
        EXPECT_EQ(world.boxes.shown[0].text, u"确实要删除\""_s + c.shown.name + u"\"吗？"_s);
        EXPECT_EQ(world.boxes.shown[0].caption, u"提示"_s);
        EXPECT_EQ(world.boxes.shown[0].icon, MessageBoxes::Icon::Information);
        EXPECT_EQ(world.boxes.shown[0].buttons, MessageBoxes::Buttons::OkCancel);
    } else {
        EXPECT_TRUE(world.boxes.shown.isEmpty());
    }
    if (c.deleted) {
        EXPECT_EQ(ruleNames(page.getRules()), (QStringList{u"a"_s, u"c"_s}));
        EXPECT_EQ(itemTexts(*page.ruleList()), (QStringList{u"a"_s, u"c"_s}));
        // After the middle row goes, the index stays 1 but now means rule c, so the fields have to
        // be refilled with its "z".
        EXPECT_EQ(page.ruleList()->selectedRow(), 1) << "the rule after it moves up into the selection";
        EXPECT_EQ(page.currentRule(), 1);
        EXPECT_EQ(page.programEdit()->text(), u"z"_s);
        EXPECT_FALSE(page.ruleEditMark());
        EXPECT_TRUE(page.modifiedMark());
    } else {
        EXPECT_EQ(page.getRules().size(), 3u);
        EXPECT_EQ(page.ruleList()->count(), 3);
        // A cancelled deletion is no change and must not lead to a save.
        EXPECT_FALSE(page.modifiedMark());
    }
}

// Any one of program, channel or time is enough to make a rule worth asking about. The name alone
// is not, since Add gives one to every new rule.
INSTANTIATE_TEST_SUITE_P(
    Table, BookingPageDelete,
    ::testing::Values(DeleteCase{"BlankRuleGoesWithoutAsking", rule(u"b"_s), false, std::nullopt, true},
                      DeleteCase{"RuleWithAProgramAsks", rule(u"b"_s, u"新闻"_s), false, true, true},
                      DeleteCase{"RuleWithOnlyAChannelAsks", rule(u"b"_s, {}, {}, {}, u"CCTV-1"_s), false, true, true},
                      DeleteCase{"RuleWithOnlyATimeAsks", rule(u"b"_s, {}, u"10:00"_s), false, true, true},
                      DeleteCase{"BlankRuleBeingEditedAsks", rule(u"b"_s), true, true, true},
                      DeleteCase{"CancelKeepsTheRule", rule(u"b"_s, u"新闻"_s), false, false, false}),
    [](const auto& info) { return info.param.name; });

// With no rule after the deleted one, the selection moves back from 1 to 0. Once the list is
// empty, both the selection and the current rule are -1 and the fields show their defaults.
TEST_F(BookingPageTest, DeletingTheLastRuleSelectsTheOneBeforeAndTheOnlyRuleLeavesNothingSelected) {
    page.setRules({rule(u"a"_s, u"x"_s), rule(u"b"_s)});
    clickRule(1);
    click(BookingPage::Button::Delete);
    EXPECT_EQ(page.ruleList()->selectedRow(), 0);
    EXPECT_EQ(page.programEdit()->text(), u"x"_s);
    click(BookingPage::Button::Delete); // "a" has a program: the scripted box answers OK
    EXPECT_EQ(page.ruleList()->count(), 0);
    EXPECT_EQ(page.ruleList()->selectedRow(), -1);
    EXPECT_EQ(page.currentRule(), -1);
    EXPECT_EQ(fields(), (Fields{{}, u"00:00"_s, u"23:59"_s, u"[指定频道]"_s}));
    click(BookingPage::Button::Delete); // nothing selected: nothing happens
    // Of the three presses only the one on rule a asked: rule b was blank, and the last press
    // found nothing selected.
    EXPECT_EQ(world.boxes.shown.size(), 1);
}

struct RenameCase {
    std::string name;
    // No value means the box was cancelled, an empty string that it was confirmed without a name.
    // Both leave the rule as it was.
    std::optional<QString> answer;
    QString nameAfter;
};

class BookingPageRename : public BookingPageTest, public ::testing::WithParamInterface<RenameCase> {};

// The rule is switched off beforehand because a renamed row that was built afresh could easily
// come back ticked.
TEST_P(BookingPageRename, TakesANonEmptyAnswerAndKeepsTheCheckMark) {
    page.setRules({rule(u"a"_s, u"x"_s), rule(u"旧名"_s, u"新闻"_s, {}, {}, {}, 0)});
    clickRule(1);
    world.page->clearModifiedMark();
    world.boxes.textAnswers.push_back(GetParam().answer);

    click(BookingPage::Button::Rename);

    ASSERT_EQ(world.boxes.asked.size(), 1);
    EXPECT_EQ(world.boxes.asked[0].caption, u"改名"_s);
    EXPECT_EQ(world.boxes.asked[0].prompt, u"输入新名称:"_s);
    EXPECT_EQ(world.boxes.asked[0].initial, u"旧名"_s);
    EXPECT_EQ(page.getRules()[1].name, GetParam().nameAfter);
    EXPECT_EQ(page.ruleList()->item(1)->text(), GetParam().nameAfter);
    EXPECT_EQ(page.ruleList()->check(1), 0) << "a switched-off rule stays switched off";
    EXPECT_EQ(page.ruleList()->selectedRow(), 1);
    // The mark follows from whether the name really changed, so a cancelled or empty answer causes
    // no save.
    EXPECT_EQ(page.modifiedMark(), GetParam().nameAfter != u"旧名"_s);
}

// The new name is taken as typed, with its trailing blank, unlike the program text, which is
// trimmed. Two rules may share a name, so a name cannot be used to identify a rule.
INSTANTIATE_TEST_SUITE_P(Table, BookingPageRename,
                         ::testing::Values(RenameCase{"Ok", u"晚间 新闻 "_s, u"晚间 新闻 "_s},
                                           RenameCase{"SameNameAsAnotherIsAllowed", u"a"_s, u"a"_s},
                                           RenameCase{"EmptyIsIgnored", QString(), u"旧名"_s},
                                           RenameCase{"CancelChangesNothing", std::nullopt, u"旧名"_s}),
                         [](const auto& info) { return info.param.name; });

// The typed program must survive the renaming: afterwards it is stored in the renamed rule and no
// edit is pending any more.
TEST_F(BookingPageTest, RenameKeepsTheEditsPendingForTheRule) {
    page.setRules({rule(u"a"_s, u"x"_s)});
    typeProgram(u"新闻"_s);
    world.boxes.textAnswers.push_back(u"b"_s);
    click(BookingPage::Button::Rename);
    EXPECT_FALSE(page.ruleEditMark());
    EXPECT_EQ(page.getRules()[0], rule(u"b"_s, u"新闻"_s));
}

// ---- apply and the booked list -----------------------------------------------------------------

TEST_F(BookingPageTest, ApplyRebuildsWithThePageDisabledAndWakesTheReminders) {
    page.setRules({rule(u"联播"_s, u"新闻联播"_s)});
    // The shorter word makes the store visible in the result: "新闻联播" would find two future rows,
    // "新闻" finds four.
    typeProgram(u"新闻"_s);
    struct Seen {
        bool enabled;
        QString count;
    };
    std::vector<Seen> duringRebuild;
    QObject watcher; // goes before the vector does
    // The slot runs directly inside the model's reset, so it sees the page in the middle of the
    // rebuild. Looking only after the click would find it enabled again, with the final count.
    QObject::connect(page.bookedListBox()->model(), &QAbstractItemModel::modelReset, &watcher, [&] {
        duringRebuild.push_back({page.isEnabled(), page.countLabel()->text()});
    });
    ASSERT_FALSE(world.wake.isSet());

    click(BookingPage::Button::Apply);

    // Without this check the loop below would pass on an empty vector and prove nothing.
    ASSERT_FALSE(duringRebuild.empty());
    for (const Seen& seen : duringRebuild) {
        EXPECT_FALSE(seen.enabled);
        EXPECT_EQ(seen.count, u"正在检索节目..."_s);
    }
    EXPECT_TRUE(page.isEnabled());
    EXPECT_EQ(page.getRules()[0].program, u"新闻"_s) << "the pending edit was stored first";
    EXPECT_FALSE(page.ruleEditMark());
    // Storing clears the mark of the shown rule, but the rules still differ from the file, so the
    // page's own mark has to remain.
    EXPECT_TRUE(page.modifiedMark()) << "until the next save";
    // Future rows only (Wednesday 08:00 has passed), in catalog order, rule rows first.
    EXPECT_EQ(bookedTitles(*page.bookedListBox()),
              (QStringList{u"CCTV-1 周三 19:00 新闻联播"_s, u"CCTV-1 周四 19:00 新闻联播"_s,
                           u"CCTV-2 周五 19:00 晚间新闻"_s, u"CCTV-5 周三 21:00 体育新闻"_s}));
    EXPECT_EQ(page.countLabel()->text(), u"(共4个节目)"_s);
    EXPECT_TRUE(world.wake.isSet());
    // Disabling the page takes the focus from the button inside it, so the page has to give it
    // back afterwards.
    EXPECT_TRUE(page.button(BookingPage::Button::Apply)->hasFocus());
}

TEST_F(BookingPageTest, EnterInAFieldPressesApplyAndEnterInTheBookedListDoesNot) {
    page.setRules({rule(u"新闻"_s, u"新闻"_s)});
    for (QLineEdit* field :
         {page.programEdit(), static_cast<QLineEdit*>(page.fromEdit()), static_cast<QLineEdit*>(page.toEdit())}) {
        // The list is emptied and the wake event consumed before each field, so four rows and a
        // set event can only come from this key press.
        world.bookedList.clearBookedList();
        world.wake.waitFor(std::chrono::milliseconds(0));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(page.bookedListBox()->count(), 4) << field->objectName().toStdString();
        EXPECT_TRUE(world.wake.isSet());
        EXPECT_TRUE(field->hasFocus()) << "the focus stays in the field";
    }

    world.wake.waitFor(std::chrono::milliseconds(0));
    // Applying would write a new count into the label, so a marker text that survives shows that
    // no rebuild took place.
    page.countLabel()->setText(u"unchanged"_s);
    page.bookedListBox()->setFocus();
    page.bookedListBox()->setCurrentSelection(0);
    QTest::keyClick(page.bookedListBox(), Qt::Key_Return);
    QTest::keyClick(page.bookedListBox(), Qt::Key_Space);
    // Lets anything queued by the two keys run before the checks, so a delayed reaction would be
    // caught too.
    QApplication::processEvents();
    EXPECT_EQ(page.countLabel()->text(), u"unchanged"_s);
    EXPECT_FALSE(world.wake.isSet());
    // Space and Return must not switch off the booking of the selected row either.
    EXPECT_EQ(page.bookedListBox()->entryAt(0)->bookedByRule, 1);
}

// Rows found by rules come first and hand-made bookings after them. A refresh exchanges only the
// second group, so the rule row for CCTV-5 keeps its place.
TEST_F(BookingPageTest, RefreshUserRowsReplacesOnlyTheUserRowsAndWakes) {
    page.setRules({rule(u"体育"_s, u"体育"_s)});
    world.entry(u"CCTV-2"_s, 2, u"经济半小时"_s)->booked = 1;
    page.applyRules();
    EXPECT_EQ(bookedTitles(*page.bookedListBox()),
              (QStringList{u"CCTV-5 周三 21:00 体育新闻"_s, u"CCTV-2 周三 20:00 经济半小时"_s}));
    world.wake.waitFor(std::chrono::milliseconds(0));

    // The user books on the listings page: one more, one cancelled.
    world.entry(u"CCTV-2"_s, 2, u"经济半小时"_s)->booked = 0;
    // Thursday is booked before Wednesday on purpose: the rows must appear in the order of the
    // listings, not in the order of booking.
    world.entry(u"CCTV-1"_s, 3, u"新闻联播"_s)->booked = 1;
    world.entry(u"CCTV-1"_s, 2, u"焦点访谈"_s)->booked = 1;
    page.refreshUserRows();

    EXPECT_EQ(bookedTitles(*page.bookedListBox()),
              (QStringList{u"CCTV-5 周三 21:00 体育新闻"_s, u"CCTV-1 周三 19:38 焦点访谈"_s,
                           u"CCTV-1 周四 19:00 新闻联播"_s}));
    EXPECT_EQ(page.countLabel()->text(), u"(共3个节目)"_s) << "the count follows the rows shown";
    EXPECT_TRUE(world.wake.isSet());
}

TEST_F(BookingPageTest, FavouritesRuleFollowsTheFavourites) {
    ChannelList channels(world.catalog, {u"CCTV-2"_s});
    // The favourites entry is stored as its own text, whereas "[指定频道]" is stored as an empty
    // channel.
    page.setRules({rule(u"收藏"_s, u"新闻"_s, {}, {}, u"[收藏频道]"_s)});
    page.applyRules();
    EXPECT_EQ(bookedTitles(*page.bookedListBox()), QStringList{u"CCTV-2 周五 19:00 晚间新闻"_s});
    EXPECT_EQ(fields().channel, u"[收藏频道]"_s) << "the combo shows the stored channel text";
    world.wake.waitFor(std::chrono::milliseconds(0));

    // Swapping the favourites moves the rule from the 晚间新闻 of CCTV-2 to the 体育新闻 of CCTV-5,
    // although the rule itself did not change.
    channels.setFavourite(*world.catalog.findChannel(u"CCTV-5"), true);
    channels.setFavourite(*world.catalog.findChannel(u"CCTV-2"), false);
    page.reapplyFavouriteRules();
    EXPECT_EQ(bookedTitles(*page.bookedListBox()), QStringList{u"CCTV-5 周三 21:00 体育新闻"_s});
    EXPECT_TRUE(world.wake.isSet());
}

TEST_F(BookingPageTest, PurgeDropsPastRowsAndTheSelectionStaysOnItsRow) {
    page.setRules({rule(u"新闻"_s, u"新闻"_s)});
    page.applyRules();
    ASSERT_EQ(page.bookedListBox()->count(), 4);
    page.bookedListBox()->setCurrentSelection(3); // CCTV-5 周三 21:00

    // The programme of 19:00 still runs until 19:38, but a row is past once its start has gone by.
    // Its removal above the selected row shifts the selection from 3 to 2, still on CCTV-5.
    world.clock.setLocal(u"2011-04-13 19:30"_s);
    world.bookedList.purgePastRows();
    EXPECT_EQ(bookedTitles(*page.bookedListBox()),
              (QStringList{u"CCTV-1 周四 19:00 新闻联播"_s, u"CCTV-2 周五 19:00 晚间新闻"_s,
                           u"CCTV-5 周三 21:00 体育新闻"_s}));
    EXPECT_EQ(page.bookedListBox()->currentSelection(), 2);
    EXPECT_EQ(page.countLabel()->text(), u"(共3个节目)"_s);

    // CCTV-5 on Wednesday 21:00 is now past and goes together with the selection. The row starting
    // at exactly 19:00 stays, so the comparison must be strict.
    world.clock.setLocal(u"2011-04-14 19:00"_s); // a start equal to now stays
    world.bookedList.purgePastRows();
    EXPECT_EQ(bookedTitles(*page.bookedListBox()),
              (QStringList{u"CCTV-1 周四 19:00 新闻联播"_s, u"CCTV-2 周五 19:00 晚间新闻"_s}));
    EXPECT_EQ(page.bookedListBox()->currentSelection(), -1) << "the selected row went";
    EXPECT_EQ(page.countLabel()->text(), u"(共2个节目)"_s);
}

struct StepCase {
    std::string name;
    // Either 0 or 4, because the one rule used here finds four rows; the assert in the test
    // catches any other number.
    int rows;      // booked rows shown
    int selection; // before, -1 none
    bool next;
    int after;
};

class BookingPageSteps : public BookingPageTest, public ::testing::WithParamInterface<StepCase> {};

// In an empty list both directions must leave the selection at -1, since there is no row to wrap
// round to.
TEST_P(BookingPageSteps, PreviousAndNextBookingWrapAroundTheList) {
    const StepCase& c = GetParam();
    if (c.rows > 0) {
        page.setRules({rule(u"新闻"_s, u"新闻"_s)});
        page.applyRules();
    }
    ASSERT_EQ(page.bookedListBox()->count(), c.rows);
    page.bookedListBox()->setCurrentSelection(c.selection);
    if (c.next)
        page.selectNextBooking();
    else
        page.selectPreviousBooking();
    EXPECT_EQ(page.bookedListBox()->currentSelection(), c.after);
}

// Having no selection counts as standing outside the list: next enters at row 0, previous at row
// 3. From row 3, next wraps to 0, and from row 0, previous wraps to 3.
INSTANTIATE_TEST_SUITE_P(Table, BookingPageSteps,
                         ::testing::Values(StepCase{"NextFromNoneIsTheFirst", 4, -1, true, 0},
                                           StepCase{"NextMovesOn", 4, 1, true, 2},
                                           StepCase{"NextFromTheLastIsTheFirst", 4, 3, true, 0},
                                           StepCase{"PreviousFromNoneIsTheLast", 4, -1, false, 3},
                                           StepCase{"PreviousFromTheFirstIsTheLast", 4, 0, false, 3},
                                           StepCase{"PreviousMovesBack", 4, 2, false, 1},
                                           StepCase{"NextInAnEmptyListSelectsNothing", 0, -1, true, -1},
                                           StepCase{"PreviousInAnEmptyListSelectsNothing", 0, -1, false, -1}),
                         [](const auto& info) { return info.param.name; });

// The width of a row depends on its title and on the column its channel label needs, so the
// longest title alone need not give the widest row. The fixed parts are scaled one by one and then
// added, as rounding their sum could give another result.
TEST_F(BookingPageTest, TheBookedListCanBeScrolledOverItsWidestRow) {
    page.setRules({rule(u"新闻"_s, u"新闻"_s)});
    page.applyRules();
    const ScreenScale& s = page.screenScale();
    const QFontMetrics metrics = page.bookedListBox()->fontMetrics();
    int widest = 0;
    for (int i = 0; i < page.bookedListBox()->count(); ++i) {
        const ProgramEntry* row = page.bookedListBox()->entryAt(i);
        widest = std::max(widest,
                          metrics.horizontalAdvance(row->title) +
                              page.bookedListBox()->channelColumnWidth(metrics.horizontalAdvance(row->channelLabel)));
    }
    EXPECT_EQ(page.bookedListBox()->horizontalExtent(),
              widest + s.scaleX(1) + s.scaleX(14) + s.scaleX(2) + s.scaleX(5) + s.scaleX(86));
}

TEST_F(BookingPageTest, TheBookingsFileSavesPendingEditsAndLoadsTheRulesBack) {
    const BookingsFile file(world.store);
    page.setRules({rule(u"晚间"_s, u"新闻"_s), rule(u"体育"_s, u"体育"_s, {}, {}, u"CCTV-5"_s, 0)});
    clickRule(1);
    typeProgram(u"足球"_s);
    // Stands for hand bookings made on the listings page. The save has to clear both of these
    // marks along with those of the page.
    world.flag.changed = true;
    world.flag.unsaved = true;

    // The edit typed above is still only in the field, so the save must store it into the rule
    // before writing.
    EXPECT_EQ(file.saveIfModified(true, world.catalog, page), BookingsFile::SaveOutcome::Saved);
    EXPECT_FALSE(page.ruleEditMark());
    EXPECT_FALSE(page.modifiedMark());
    EXPECT_FALSE(world.flag.unsaved) << "the listings' unsaved mark is cleared through the page";
    EXPECT_FALSE(world.flag.changed) << "the rebuild brought the user rows up to date";
    // Four rows come from the rule for "新闻"; the other rule is switched off and adds none.
    EXPECT_EQ(page.countLabel()->text(), u"(共4个节目)"_s) << "the save with refresh rebuilt the list";
    // With all marks down a second call must not write the file again.
    EXPECT_EQ(file.saveIfModified(true, world.catalog, page), BookingsFile::SaveOutcome::NothingToSave);

    // A second world has its own folder, catalog and page, so what is read back can come only from
    // the copied file.
    BookingPageWorld other;
    ASSERT_TRUE(QFile::copy(file.filePath(), BookingsFile(other.store).filePath()));
    // Only the rules are loaded here; the bookings made by hand are a separate part of the file.
    ASSERT_TRUE(BookingsFile(other.store).loadBookings(BookingsFile::RulePart, other.catalog, *other.page));
    EXPECT_EQ(other.page->getRules(),
              (RuleList{rule(u"晚间"_s, u"新闻"_s), rule(u"体育"_s, u"足球"_s, {}, {}, u"CCTV-5"_s, 0)}));
    EXPECT_EQ(itemTexts(*other.page->ruleList()), (QStringList{u"晚间"_s, u"体育"_s}));
    EXPECT_EQ(other.page->ruleList()->check(1), 0);
}

// ---- layout and painting, at both scales --------------------------------------------------------

class BookingPageAtScale : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_TRUE(showActive(page)); }

    // Members are built in the order they are declared: the scale must exist before the world that
    // takes it, and the world before the reference to its page.
    ScreenScale scale{GetParam(), GetParam()};
    BookingPageWorld world{scale};
    BookingPage& page = *world.page;
};

// Most controls are placed in dialog units, which follow the page's font, but the rule list and
// the container's margins in scaled pixels. The two can grow differently, so they are checked by
// different means.
TEST_P(BookingPageAtScale, LaidOutFromDialogUnitsOfThePageFont) {
    const DialogUnits& du = page.dialogUnits();
    EXPECT_EQ(page.size(), QSize(du.x(156), du.y(161)));
    EXPECT_EQ(page.programEdit()->geometry(), du.rect(61, 11, 92, 13));
    EXPECT_EQ(page.fromEdit()->geometry(), du.rect(75, 27, 28, 12));
    EXPECT_EQ(page.toEdit()->geometry(), du.rect(125, 27, 28, 12));
    // The buttons are 22 units wide at a step of 23, which puts them at 61, 84, 107 and 130. The
    // loop relies on the values 0 to 3 of the enum being in that order.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page.button(static_cast<BookingPage::Button>(i))->geometry(), du.rect(61 + 23 * i, 58, 22, 13));
    EXPECT_EQ(page.ruleList()->geometry(),
              QRect(scale.scaleX(2), scale.scaleY(17), scale.scaleX(85), scale.scaleY(88)));
    const QRect container = page.bookedContainer()->geometry();
    EXPECT_EQ(container.left(), scale.scaleX(1));
    EXPECT_EQ(container.width(), page.width() - scale.scaleX(2));
    // QRect::bottom() is the last row inside the rectangle, hence the 1 added to get the edge.
    EXPECT_EQ(container.bottom() + 1, page.height() - scale.scaleY(1));
    EXPECT_GE(container.top(), scale.scaleY(127));
    // Nothing overlaps the booked list: its labels and the buttons lie above it.
    EXPECT_LT(page.countLabel()->geometry().bottom(), container.top());
    EXPECT_LT(page.findChild<QLabel*>(u"control1026"_s)->geometry().bottom(), container.top());
    EXPECT_LT(page.button(BookingPage::Button::Add)->geometry().bottom(), page.countLabel()->geometry().top());
}

TEST_P(BookingPageAtScale, ResizingKeepsTheFieldsAtTheRightEdgeAndStretchesTheRuleList) {
    std::map<QWidget*, QRect> before;
    // The old positions are kept by widget, so each one can be compared with where it stood before
    // the resize. Only direct children count, as their positions are relative to the page.
    for (QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        before[w] = w->geometry();
    // Width and height grow by different amounts, so a control that followed the wrong direction
    // would be noticed.
    const QSize grown = page.size() + QSize(scale.scaleX(100), scale.scaleY(60));
    page.resize(grown);
    QApplication::processEvents();

    const QStringList rightAnchored{u"control1007"_s, u"control1022"_s, u"control1013"_s, u"control1023"_s,
                                    u"control1017"_s, u"control1024"_s, u"control1015"_s, u"control1014"_s,
                                    u"control1020"_s, u"control1021"_s, u"control1008"_s, u"control1018"_s};
    for (const QString& name : rightAnchored) {
        QWidget* w = page.findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        // These controls move right by the full growth and not down at all, and keep their size.
        EXPECT_EQ(w->geometry(), before[w].translated(scale.scaleX(100), 0)) << name.toStdString();
    }
    for (const QString& name : {u"control1025"_s, u"control1026"_s}) {
        QWidget* w = page.findChild<QWidget*>(name);
        EXPECT_EQ(w->geometry(), before[w]) << name.toStdString();
    }
    // The programme field's label stays above its field.
    const auto* programLabel = page.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    for (QLabel* label : page.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->text() == u"节目名称:"_s)
            programLabel = label;
    // The search starts from an arbitrary label and replaces it when the text matches, so this
    // check tells whether the right one was found.
    ASSERT_EQ(programLabel->text(), u"节目名称:"_s);
    EXPECT_EQ(programLabel->geometry().left(), page.programEdit()->geometry().left());
    // The rule list takes up the extra width, as the fields to its right move away by the same
    // amount; its height stays.
    EXPECT_EQ(page.ruleList()->geometry(), before[page.ruleList()].adjusted(0, 0, scale.scaleX(100), 0));
    const QRect container = page.bookedContainer()->geometry();
    EXPECT_EQ(container.top(), before[page.bookedContainer()].top());
    EXPECT_EQ(container.width(), grown.width() - scale.scaleX(2));
    // The top stays where it was, so all of the extra height goes to the booked list.
    EXPECT_EQ(container.height(), grown.height() - container.top() - scale.scaleY(1));
    // One pixel is left free on each side for the container's frame. It is a plain 1 at both
    // scales, unlike the frame round the rule list.
    EXPECT_EQ(page.bookedListBox()->geometry(), QRect(1, 1, container.width() - 2, container.height() - 2));
}

TEST_P(BookingPageAtScale, PaintsTheUpperAreaTheRuleListFrameAndLeavesTheRestDefault) {
    const QImage image = renderWidget(page);
    const QColor peach = BookingPage::upperColor;
    const QColor frame = BookingPage::frameColor;
    const QColor window = page.palette().color(QPalette::Window);
    const QRect add = page.button(BookingPage::Button::Add)->geometry();
    // The last row of the upper colour; the next row down must already have the window's colour,
    // so the edge is tested from both sides.
    const int fillBottom = add.bottom() + scale.scaleY(2); // last peach row

    // The upper area down to 2 px below the buttons, between the controls.
    EXPECT_EQ(pixelAt(image, page.width() - 2, 2), peach);
    EXPECT_EQ(pixelAt(image, page.width() - 2, fillBottom), peach);
    EXPECT_EQ(pixelAt(image, page.width() - 2, fillBottom + 1), window);
    EXPECT_EQ(pixelAt(image, page.programEdit()->geometry().left() - 2, add.center().y()), peach);
    // The labels of the upper area stand on it; the two over the booked list on the default.
    const QRect rulesLabel = page.findChild<QLabel*>(u"control1025"_s)->geometry();
    EXPECT_EQ(strongestInk(image, rulesLabel, peach) != peach, true) << "the label is drawn";
    EXPECT_EQ(pixelAt(image, rulesLabel.right(), rulesLabel.top()), peach);
    const QRect bookedLabel = page.findChild<QLabel*>(u"control1026"_s)->geometry();
    EXPECT_EQ(pixelAt(image, bookedLabel.right(), bookedLabel.top()), window);
    EXPECT_TRUE(hasInk(image, page.countLabel()->geometry(), window));

    // The frame: one (scaled) pixel just outside the rule list, on all four sides.
    const QRect list = page.ruleList()->geometry();
    const int pen = scale.scaleX(1);
    // The frame grows with the scale, so each of its pixels is sampled outwards from the list, and
    // the one just beyond it must be the upper colour again.
    for (int i = 1; i <= pen; ++i) {
        EXPECT_EQ(pixelAt(image, list.left() - i, list.center().y()), frame) << i;
        EXPECT_EQ(pixelAt(image, list.right() + i, list.center().y()), frame) << i;
        EXPECT_EQ(pixelAt(image, list.center().x(), list.top() - i), frame) << i;
        EXPECT_EQ(pixelAt(image, list.center().x(), list.bottom() + i), frame) << i;
    }
    EXPECT_EQ(pixelAt(image, list.left() - pen - 1, list.center().y()), peach);
    EXPECT_EQ(pixelAt(image, list.right() + pen + 1, list.center().y()), peach);

    // The buttons' corners show the upper colour; the container its frame around the yellow list.
    const QPoint corner = add.topLeft();
    EXPECT_EQ(pixelAt(image, corner.x(), corner.y()), peach);
    const QRect container = page.bookedContainer()->geometry();
    EXPECT_EQ(pixelAt(image, container.left(), container.center().y()), ContainerWindow::frameColor);
    EXPECT_EQ(pixelAt(image, container.center().x(), container.bottom()), ContainerWindow::frameColor);
    // No rule was applied, so the booked list is empty and no row can cover its centre.
    EXPECT_EQ(pixelAt(image, container.center().x(), container.center().y()), ProgramListBox::background);
}

// The number is put into the test name because GoogleTest allows only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Dpi, BookingPageAtScale, ::testing::Values(96, 192),
                         [](const auto& info) { return "Dpi" + std::to_string(info.param); });

} // namespace
