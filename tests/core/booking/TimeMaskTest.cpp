/*
 * Feeds characters, input-method results and key presses to TimeMask and checks the text, caret,
 * beeps and flags that come back. Text and selection travel in an EditState: each call takes one
 * and returns the next inside its result, so the caller has to carry it from input to input. A
 * table drives most of the cases; two further tests cover the limits as texts and the colon added
 * after a forwarded character.
 */
#include "core/booking/TimeMask.h"

#include <gtest/gtest.h>

#include <Qt>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

// One row: start from `text` with the selection [selStart, selEnd), feed the inputs in order
// and compare the edit afterwards. Inputs: every character of `typed` is one typed character;
// `ime` (when set) is one input-method result; `key` (when set) is one key press.
struct MaskCase {
    const char* name;
    const char16_t* text;
    // Equal values mean a plain caret. With a selection, input starts at selStart and replaces one
    // character, not the whole range: 1 typed over all of 23:59 gives 13:59.
    int selStart;
    int selEnd;
    // A limit is compared digit by digit. With 47, a tens digit of 4 allows units up to 7; with a
    // minute limit of 45, a tens digit of 3 leaves the units free, so 39 passes and 46 stops at
    // 40.
    int hourLimit;   // 0 keeps the default "47"
    int minuteLimit; // 0 keeps the default "59"
    // Control characters are fed this way too: \b moves the caret left without erasing, and \x16
    // is handed on to the edit.
    const char16_t* typed;
    // A null pointer skips this input, while an empty string is still passed on and must change
    // nothing. Of a longer result only the first character is used.
    const char16_t* ime;
    int key;
    const char16_t* expectText;
    int expectCaret;
    // Sum over all inputs of the row. A digit refused by a limit stays silent; a letter, a blank,
    // a full-width digit or typing at the end of a full text beeps.
    int expectBeeps;
    // This flag and the next describe only the last input: in the row typing 24, the 2 is accepted
    // and the refused 4 decides the value.
    bool lastAccepted;
    // Set when the edit itself has to handle the input, as with an arrow key; the mask then leaves
    // text and caret alone.
    bool lastForward;
};

// GoogleTest finds this overload by the argument type and prints the row name in messages instead
// of the raw bytes of the struct.
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.name;
}

class TimeMaskTable : public ::testing::TestWithParam<MaskCase> {};

// Characters overwrite in place, and the colon is filled in on the way. From 00:00, typing 19
// gives 10:00 with the caret at 1, then 19:00 with the caret at 3, past the colon. From 1234 with
// the caret at 2, typing 5 first puts the colon over the 3 and then the 5 over the 4, giving 12:5.
// Only the typed digit is tested, so a 2 typed at the start of 19:00 is accepted and leaves 29:00.
TEST_P(TimeMaskTable, TypingGivesTheExpectedText) {
    const MaskCase& row = GetParam();
    TimeMask mask;
    if (row.hourLimit)
        mask.setHourLimit(row.hourLimit);
    if (row.minuteLimit)
        mask.setMinuteLimit(row.minuteLimit);

    EditState state{QString::fromUtf16(row.text), row.selStart, row.selEnd};
    TimeMaskResult last{state};
    int beeps = 0;
    // Each result becomes the state for the next input; without this, every character would be
    // typed into the starting text.
    auto feed = [&](const TimeMaskResult& result) {
        last = result;
        state = result.state;
        beeps += result.beep ? 1 : 0;
    };
    for (const char16_t* c = row.typed; *c; ++c)
        feed(mask.typeChar(state, QChar(*c)));
    if (row.ime)
        feed(mask.inputMethodResult(state, QStringView(row.ime)));
    if (row.key)
        feed(mask.pressKey(state, row.key));

    EXPECT_EQ(state.text, QString::fromUtf16(row.expectText));
    // The selection is dropped even when the input is refused: 7 typed over the selected minutes
    // of 23:59 leaves a bare caret at 3.
    EXPECT_FALSE(state.hasSelection());
    EXPECT_EQ(state.caret(), row.expectCaret);
    EXPECT_EQ(beeps, row.expectBeeps);
    EXPECT_EQ(last.accepted, row.lastAccepted);
    EXPECT_EQ(last.forward, row.lastForward);
}

// clang-format off
const MaskCase maskCases[] = {
    // name                              text      sel    limits  typed     ime     key              text      caret beeps acc    fwd
    {"FullTimeLeftToRight",              u"00:00", 0, 0, 23, 59, u"2359",  nullptr, 0,               u"23:59", 5,    0,    true,  false},
    {"ColonTypedAfterSecondHourDigit",   u"00:00", 0, 0, 23, 59, u"19",    nullptr, 0,               u"19:00", 3,    0,    true,  false},
    {"HourTwentyFourRejectedSilently",   u"00:00", 0, 0, 23, 59, u"24",    nullptr, 0,               u"20:00", 1,    0,    false, false},
    {"FirstHourDigitAboveLimit",         u"00:00", 0, 0, 23, 59, u"3",     nullptr, 0,               u"00:00", 0,    0,    false, false},
    {"DefaultHourLimitAdmits47",         u"00:00", 0, 0, 0,  0,  u"47",    nullptr, 0,               u"47:00", 3,    0,    true,  false},
    {"DefaultHourLimitRejects48",        u"00:00", 0, 0, 0,  0,  u"48",    nullptr, 0,               u"40:00", 1,    0,    false, false},
    {"MinuteTensSixRejectedSilently",    u"12:00", 3, 3, 23, 59, u"6",     nullptr, 0,               u"12:00", 3,    0,    false, false},
    {"MinuteUnitsFreeBelowLimitTens",    u"12:00", 3, 3, 23, 45, u"39",    nullptr, 0,               u"12:39", 5,    0,    true,  false},
    {"MinuteUnitsBoundAtLimitTens",      u"12:00", 3, 3, 23, 45, u"46",    nullptr, 0,               u"12:40", 4,    0,    false, false},
    {"LetterBeeps",                      u"12:00", 1, 1, 23, 59, u"a",     nullptr, 0,               u"12:00", 1,    1,    false, false},
    {"BlankBeeps",                       u"12:00", 0, 0, 23, 59, u" ",     nullptr, 0,               u"12:00", 0,    1,    false, false},
    {"TabCountsAsPrintableAndBeeps",     u"12:00", 0, 0, 23, 59, u"\t",    nullptr, 0,               u"12:00", 0,    1,    false, false},
    {"WideCharacterBeeps",               u"12:00", 4, 4, 23, 59, u"五",    nullptr, 0,               u"12:00", 4,    1,    false, false},
    {"FullWidthDigitBeeps",              u"12:00", 0, 0, 23, 59, u"１",    nullptr, 0,               u"12:00", 0,    1,    false, false},
    {"TypingAtTheEndBeeps",              u"23:59", 5, 5, 23, 59, u"1",     nullptr, 0,               u"23:59", 5,    1,    false, false},
    {"CaretOnColonTypesItFirst",         u"1234",  2, 2, 23, 59, u"5",     nullptr, 0,               u"12:5",  4,    0,    true,  false},
    {"ColonStaysWhenDigitRejected",      u"1234",  2, 2, 23, 59, u"x",     nullptr, 0,               u"12:4",  3,    1,    false, false},
    {"SecondHourDigitTestedOnlyWhenTyped", u"19:00", 0, 0, 23, 59, u"2",   nullptr, 0,               u"29:00", 1,    0,    true,  false},
    {"SelectAllReplacesFirstCharOnly",   u"23:59", 0, 5, 23, 59, u"1",     nullptr, 0,               u"13:59", 1,    0,    true,  false},
    {"RejectedDigitStillDropsSelection", u"23:59", 3, 5, 23, 59, u"7",     nullptr, 0,               u"23:59", 3,    0,    false, false},
    {"GrowsShortTextUpToFive",           u"",      0, 0, 23, 59, u"0830",  nullptr, 0,               u"08:30", 5,    0,    true,  false},
    {"NeverGrowsPastFive",               u"",      0, 0, 23, 59, u"08309", nullptr, 0,               u"08:30", 5,    1,    false, false},
    {"BackspaceMovesLeftOnly",           u"12:34", 4, 4, 23, 59, u"\b\b",  nullptr, 0,               u"12:34", 2,    0,    true,  false},
    {"BackspaceAtStartBeeps",            u"12:34", 0, 0, 23, 59, u"\b",    nullptr, 0,               u"12:34", 0,    1,    false, false},
    {"BackspaceThenRetype",              u"12:34", 5, 5, 23, 59, u"\b8",   nullptr, 0,               u"12:38", 5,    0,    true,  false},
    {"ImeResultPutsFirstCharOnly",       u"00:00", 0, 0, 23, 59, u"",      u"12",   0,               u"10:00", 1,    0,    true,  false},
    {"ImeResultLetterBeeps",             u"00:00", 0, 0, 23, 59, u"",      u"ab",   0,               u"00:00", 0,    1,    false, false},
    {"ImeEmptyResultDoesNothing",        u"00:00", 2, 2, 23, 59, u"",      u"",     0,               u"00:00", 2,    0,    false, false},
    {"DeleteKeySwallowed",               u"12:34", 1, 1, 23, 59, u"",      nullptr, Qt::Key_Delete,  u"12:34", 1,    0,    false, false},
    {"InsertKeySwallowed",               u"12:34", 1, 1, 23, 59, u"",      nullptr, Qt::Key_Insert,  u"12:34", 1,    0,    false, false},
    {"ArrowKeyForwarded",                u"12:34", 1, 1, 23, 59, u"",      nullptr, Qt::Key_Left,    u"12:34", 1,    0,    true,  true},
    {"PasteCharacterForwarded",          u"12:34", 1, 1, 23, 59, u"\x16",  nullptr, 0,               u"12:34", 1,    0,    true,  true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, TimeMaskTable, ::testing::ValuesIn(maskCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimeMask, LimitsAreDecimalTexts) {
    TimeMask mask;
    EXPECT_EQ(mask.hourLimit(), u"47"_s);
    EXPECT_EQ(mask.minuteLimit(), u"59"_s);
    mask.setHourLimit(23);
    // Kept as the text 5 without a leading zero, so its only character bounds the tens digit: 5
    // means fifty here, not five minutes.
    mask.setMinuteLimit(5);
    EXPECT_EQ(mask.hourLimit(), u"23"_s);
    EXPECT_EQ(mask.minuteLimit(), u"5"_s);
    // A one-digit limit has no second character: any units digit after its tens digit is refused.
    EXPECT_FALSE(mask.typeChar(EditState::at(u"12:50"_s, 4), u'0').accepted);
    // The tens digit 4 is below the limit's 5, so the units digit is not compared and 9 passes.
    EXPECT_TRUE(mask.typeChar(EditState::at(u"12:40"_s, 4), u'9').accepted);
}

// After the edit handled a forwarded character itself, the colon is typed when the caret stands before it.
TEST(TimeMask, ForwardedCharacterCompletesColon) {
    const TimeMask mask;
    // The colon overwrites the character at index 2, here the 3, and the caret moves past it; the
    // length stays five.
    EXPECT_EQ(mask.afterForwarded(EditState::at(u"12345"_s, 2)), EditState::at(u"12:45"_s, 3));
    EXPECT_EQ(mask.afterForwarded(EditState::at(u"12345"_s, 1)), EditState::at(u"12345"_s, 1));
    // With the caret at the end of a two-character text there is nothing to overwrite, so the
    // colon is appended.
    EXPECT_EQ(mask.afterForwarded(EditState::at(u"12"_s, 2)), EditState::at(u"12:"_s, 3));
}

} // namespace
