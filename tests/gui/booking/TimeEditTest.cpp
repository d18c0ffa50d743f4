/*
 * Replays keyboard, paste and input-method input on a shown TimeEdit and checks the text, caret,
 * beep count and value that come out. A table holds the scenarios: each row gives a start text and
 * caret, a list of inputs to send in order, and the expected outcome, and one parameterized test
 * plays them all. Beeps are counted through the callback passed to the constructor, so no sound is
 * needed. Two further tests cover when textEdited is emitted and which hours are accepted when no
 * limit has been set.
 */
#include "gui/booking/TimeEdit.h"

#include "gui/probe/WidgetProbe.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <variant>

using namespace Qt::StringLiterals;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

// What the user does to the field.
struct Type {
    QString text; // typed key by key
};
// The modifiers let a case send a shortcut; the paste cases use Ctrl+V.
struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
// The replay sends the string twice, first as a preedit and then as a commit, and expects only the
// commit to reach the text.
struct Compose {
    QString result; // an input-method result
};
// Carries no data and is handled by the final else of the replay loop, so another alternative in
// Input needs its own branch ahead of that else.
struct SelectAll {};
using Input = std::variant<Type, Press, Compose, SelectAll>;

struct TypingCase {
    std::string name;
    QString initial;
    // Counted in gaps between characters: in "12:34", 2 is just before the colon, 3 just after it
    // and 5 the end.
    int caret;
    std::vector<Input> inputs;
    QString text;
    int caretAfter;
    int beeps;
    // When empty, the clipboard is left as it was, possibly holding an earlier case's text, so a
    // case that pastes must set this.
    QString clipboard = {};
    QString value = {}; // the field's own value afterwards, when it differs from what it shows
};

// Worked example for RangeChecksReadTheValueNotAPastedText: the value is 10:00 and the paste makes
// the field show "2". Typing 5 is checked against the value's hour digit 1, and 15 is within 23,
// so it is accepted. The field then shows "25:" while the value becomes 15:00.
const TypingCase typingCases[] = {
    {"DigitsOverwriteAndTheColonTypesItself", u"00:00"_s, 0, {Type{u"2359"_s}}, u"23:59"_s, 5, 0},
    {"HourOutOfRangeIsDroppedSilently", u"00:00"_s, 0, {Type{u"24"_s}}, u"20:00"_s, 1, 0},
    {"MinuteTensAboveFiveDroppedSilently", u"12:00"_s, 3, {Type{u"6"_s}}, u"12:00"_s, 3, 0},
    {"LetterBeeps", u"12:00"_s, 1, {Type{u"a"_s}}, u"12:00"_s, 1, 1},
    {"TypingBehindTheLastDigitBeeps", u"12:34"_s, 5, {Type{u"1"_s}}, u"12:34"_s, 5, 1},
    {"DigitAtTheColonLandsAfterIt", u"00:00"_s, 2, {Type{u"3"_s}}, u"00:30"_s, 4, 0},
    {"SecondHourDigitIsOnlyCheckedWhenTyped", u"19:00"_s, 0, {Type{u"2"_s}}, u"29:00"_s, 1, 0},
    {"SelectionIsNotReplacedAsAWhole", u"23:59"_s, 5, {SelectAll{}, Type{u"1"_s}}, u"13:59"_s, 1, 0},
    {"BackspaceOnlyMovesLeft", u"12:34"_s, 4, {Press{Qt::Key_Backspace}, Press{Qt::Key_Backspace}}, u"12:34"_s, 2, 0},
    {"BackspaceAtTheStartBeeps", u"12:34"_s, 0, {Press{Qt::Key_Backspace}}, u"12:34"_s, 0, 1},
    {"BackspaceOnASelectionBeeps", u"12:34"_s, 5, {SelectAll{}, Press{Qt::Key_Backspace}}, u"12:34"_s, 5, 1},
    {"DeleteAndInsertRemoveNothing", u"12:34"_s, 1, {Press{Qt::Key_Delete}, Press{Qt::Key_Insert}}, u"12:34"_s, 1, 0},
    {"ArrowsMoveTheCaretAsUsual",
     u"12:34"_s,
     0,
     {Press{Qt::Key_Right}, Press{Qt::Key_Right}, Press{Qt::Key_End}},
     u"12:34"_s,
     5,
     0},
    {"InputMethodResultTypesItsFirstCharacter", u"00:00"_s, 0, {Compose{u"123"_s}}, u"10:00"_s, 1, 0},
    {"InputMethodLetterBeeps", u"00:00"_s, 0, {Compose{u"时"_s}}, u"00:00"_s, 0, 1},
    {"PasteIsNotFiltered",
     u"00:00"_s,
     0,
     {SelectAll{}, Press{Qt::Key_V, Qt::ControlModifier}},
     u"abc"_s,
     3,
     0,
     u"abc"_s,
     u"00:00"_s},
    {"PasteThatEndsBeforeTheColonGetsIt",
     u"00:00"_s,
     0,
     {SelectAll{}, Press{Qt::Key_V, Qt::ControlModifier}},
     u"12:"_s,
     3,
     0,
     u"12"_s,
     u"00:00"_s},
    // A paste changes what the field shows, not its value: the range checks read the value.
    {"RangeChecksReadTheValueNotAPastedText",
     u"10:00"_s,
     0,
     {SelectAll{}, Press{Qt::Key_V, Qt::ControlModifier}, Type{u"5"_s}},
     u"25:"_s,
     3,
     0,
     u"2"_s,
     u"15:00"_s},
    {"APastedHourDigitDoesNotLiftTheLimit",
     u"20:00"_s,
     0,
     {SelectAll{}, Press{Qt::Key_V, Qt::ControlModifier}, Type{u"5"_s}},
     u"1"_s,
     1,
     0,
     u"1"_s,
     u"20:00"_s},
    {"BackspaceBehindTheValueBeeps",
     u"00:00"_s,
     0,
     {SelectAll{}, Press{Qt::Key_V, Qt::ControlModifier}, Press{Qt::Key_Backspace}},
     u"12:345"_s,
     6,
     1,
     u"12:345"_s,
     u"00:00"_s},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const TypingCase& c, std::ostream* out) {
    *out << c.name;
}

class TimeEditTyping : public testing::TestWithParam<TypingCase> {};

// The page owns the edit. The counter is declared before the page, so it is still alive when the
// page destroys the edit and its callback.
TEST_P(TimeEditTyping, GivesTheTextAndCaretOfTheMask) {
    const TypingCase& c = GetParam();
    int beeps = 0;
    QWidget page;
    auto* edit = new TimeEdit(&page, [&] { ++beeps; });
    // Set explicitly because the table expects 24 to be refused, while the default hour limit
    // would let it through.
    edit->setHourLimit(23);
    edit->setMinuteLimit(59);
    edit->setText(c.initial);
    // Key events and focus depend on an active window, so the test stops here if the page doesn't
    // become active.
    ASSERT_TRUE(showActive(page));
    edit->setFocus();
    // Comes after setText, since setting the text of a line edit also moves its cursor.
    edit->setCursorPosition(c.caret);
    if (!c.clipboard.isEmpty())
        QGuiApplication::clipboard()->setText(c.clipboard);

    for (const Input& input : c.inputs) {
        if (const auto* type = std::get_if<Type>(&input)) {
            QTest::keyClicks(edit, type->text);
        } else if (const auto* press = std::get_if<Press>(&input)) {
            QTest::keyClick(edit, press->key, press->modifiers);
        } else if (const auto* compose = std::get_if<Compose>(&input)) {
            QInputMethodEvent preedit(compose->result, {});
            QApplication::sendEvent(edit, &preedit);
            // Compares with the initial text, so a Compose input has to come before any input in
            // the same case that changes the text.
            EXPECT_EQ(edit->text(), c.initial) << "the composition is not shown";
            QInputMethodEvent commit;
            commit.setCommitString(compose->result);
            QApplication::sendEvent(edit, &commit);
        } else {
            edit->selectAll();
        }
    }
    EXPECT_EQ(edit->text(), c.text);
    EXPECT_EQ(edit->cursorPosition(), c.caretAfter);
    EXPECT_EQ(beeps, c.beeps);
    EXPECT_EQ(edit->value(), c.value.isEmpty() ? c.text : c.value);
}

// The name becomes part of the test name, so each one must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Typing, TimeEditTyping, testing::ValuesIn(typingCases),
                         [](const auto& info) { return info.param.name; });

// Only a keystroke that alters the text may emit textEdited. Of the four keys sent, just the 9
// does: 0 over 0 merely moves the caret on, Backspace moves it back, and x is refused.
TEST(TimeEditSignals, TypingThatChangesTheTextCountsAsAnEdit) {
    QWidget page;
    auto* edit = new TimeEdit(&page, [] {});
    edit->setHourLimit(23);
    edit->setText(u"08:30"_s);
    QSignalSpy edited(edit, &QLineEdit::textEdited);
    ASSERT_TRUE(showActive(page));
    edit->setFocus();
    edit->setCursorPosition(0);

    QTest::keyClicks(edit, u"0"_s); // the same digit: nothing changes
    EXPECT_EQ(edited.size(), 0);
    QTest::keyClicks(edit, u"9"_s); // 09:30
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, u"x"_s);
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0][0].toString(), u"09:30"_s);
    EXPECT_EQ(edit->text(), u"09:30"_s);
}

// No limit setter is called here. The second pass starts again at the first digit: 4 replaces 4,
// then 8 is refused and the 7 stays.
TEST(TimeEditSignals, DefaultLimitsAllowHoursUpTo47) {
    QWidget page;
    auto* edit = new TimeEdit(&page, [] {});
    edit->setText(u"00:00"_s);
    ASSERT_TRUE(showActive(page));
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, u"4759"_s);
    EXPECT_EQ(edit->text(), u"47:59"_s);
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, u"48"_s);
    EXPECT_EQ(edit->text(), u"47:59"_s) << "4 again, then 8 is above the limit's 7";
}

} // namespace
