// A booking made in the window reaches "tv.qdx", whatever happens between the change and the save.
#include "FrameFixture.h"

#include "gui/booking/BookingPage.h"
#include "gui/controls/PageTabControl.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"

#include "core/schedule/WeekModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;

namespace {

// Makes bookings in a running window through keys, clicks and scripted dialogs, then reads the
// stored files back as bytes to see what was written. The tests put something between a booking
// and its save: page switches, updates, unapplied rule edits, a new week or a failing save. A save
// comes from Ctrl+S, from the window's exit or from the delay, which a test fires by hand instead
// of waiting. The helpers need a started window, and bookWithKeys returns the element to look for
// in the file.
class BookingsSave : public FrameFixture {
public:
    void buildStarted() {
        installWeek();
        build();
        ASSERT_TRUE(qarlin::test::showActive(frame()));
        startAndSettle();
    }

    // The list is looked up again at each call, so it follows the selected tab and a window built
    // anew. A reference kept across either may be the wrong list.
    ProgramListBox& shownList() {
        PreviewPage& page = frame().previewPage();
        return *page.programList(page.selectedTab());
    }

    // Books a future row of the shown list as the user does, with Return on the list; the
    // "tv.qdx" form of the booking.
    QByteArray bookWithKeys(int skip = 0) {
        const int row = selectFutureRow(skip);
        EXPECT_GE(row, 0);
        // EXPECT_GE does not leave the function, and ASSERT cannot be used in one that returns a
        // value. The empty result keeps a row of -1 from being used, and callers can test for it.
        if (row < 0)
            return {};
        ProgramListBox& list = shownList();
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Return);
        settle();
        const ProgramEntry* entry = list.entryAt(row);
        EXPECT_EQ(entry->booked, 1);
        // The file counts weekdays from Monday as 0, so a Sunday booking carries weekday="6". The
        // tab number has to be converted first.
        const int day = WeekModel::dayIndex(frame().previewPage().selectedTab());
        return "<program weekday=\"" + QByteArray::number(day) + "\" time=\"" +
               entry->timeText.left(8).toString().toUtf8() + "\"/>";
    }

    void clickTab(int tab) {
        PageTabControl& tabs = frame().pageTabs();
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(tab).center());
        settle();
        ASSERT_EQ(tabs.currentIndex(), tab);
    }

    void update(FrameDialogs::UpdateOutcome outcome) {
        dialogs.scripted = outcome;
        // The count of finished runs is taken before the command, so a run that ends quickly is
        // still seen as the next one. The scripted dialog outcome must also be in place by then.
        const int runs = finishedRuns;
        frame().runCommand(Command::UpdateListings);
        ASSERT_TRUE(waitForUpdates(runs + 1));
    }

    void pressCtrlS() {
        // The key goes where a user's key press would go, to the focused widget, and to the window
        // itself when nothing has the focus.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused != nullptr ? focused : &frame(), Qt::Key_S, Qt::ControlModifier);
    }

    QByteArray savedFile() const { return qarlin::test::readFile(data.filePath(u"tv.qdx"_s)); }

    // Types into the rule's program field on the booking page as an input method commits Chinese.
    void typeProgram(const QString& text) {
        QLineEdit* edit = frame().bookingPage().programEdit();
        edit->setFocus();
        // With the old text selected, the committed string replaces it instead of being inserted
        // into it.
        edit->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
    }
    void clickButton(BookingPage::Button which) {
        QPushButton* button = frame().bookingPage().button(which);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    int bookedRows() { return frame().bookingPage().bookedListBox()->count(); }
};

// A file holding one rule that books nothing of the sample week.
QByteArray oneRuleFile(const QString& program) {
    // The week element holds no bookings, so a booking found in a later save was made by the test.
    return (u"<tv><user><week date=\"2011-4-11\"/></user><fixed><bookoption><name>晚间</name><program>"_s + program +
            u"</program><from></from><to></to><channel></channel><use>yes</use></bookoption></fixed></tv>"_s)
        .toUtf8();
}

QByteArray programElement(const QString& program) {
    // Matching the element with both tags means the whole program text must be equal; a longer
    // text that merely contains the word does not count.
    return (u"<program>"_s + program + u"</program>"_s).toUtf8();
}

// ---- every change reaches the file ---------------------------------------------------------------

struct BetweenCase {
    // Becomes part of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Called with the fixture from outside the class, which is why the helpers of BookingsSave are
    // public.
    std::function<void(BookingsSave&)> between;
};

enum class SaveBy { CtrlS, Exit };

struct SaveCase {
    const char* name;
    SaveBy by;
};

// GoogleTest finds this overload by the argument's type and prints the name; without it a failure
// would show the struct's raw bytes.
void PrintTo(const BetweenCase& c, std::ostream* os) {
    *os << c.name;
}

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

class BookingsSaveBetween : public BookingsSave,
                            public ::testing::WithParamInterface<std::tuple<BetweenCase, SaveCase>> {};

TEST_P(BookingsSaveBetween, TheBookingIsInTheFileAndOnItsRow) {
    const auto& [between, save] = GetParam();
    buildStarted();
    const QByteArray booking = bookWithKeys();
    ASSERT_FALSE(booking.isEmpty());

    // None of the table's cases books or cancels anything, so exactly one row must remain whatever
    // was done here.
    between.between(*this);
    EXPECT_EQ(frame().bookingPage().bookedListBox()->count(), 1) << "no step dropped the booking in memory";

    if (save.by == SaveBy::CtrlS) {
        pressCtrlS();
    } else {
        dialogs.exitAnswers = {QDialog::Accepted};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        settle();
        EXPECT_FALSE(frame().isVisible());
        // The window is gone before the file is read, so the check below sees the file as the
        // complete exit leaves it.
        destroy();
    }
    EXPECT_TRUE(savedFile().contains(booking)) << savedFile().toStdString();
}

const BetweenCase betweenCases[] = {
    {"SwitchToTheBookingPageAndBack",
     [](BookingsSave& t) {
         t.clickTab(1);
         t.clickTab(0);
     }},
    {"UpdateWithReload",
     [](BookingsSave& t) {
         t.update({QDialog::Accepted, 1});
     }},
    {"SwitchThenCancelledUpdate",
     [](BookingsSave& t) {
         t.clickTab(1);
         t.clickTab(0);
         t.update({QDialog::Rejected, 0});
     }},
    {"FailedUpdateOnTheBookingPage",
     [](BookingsSave& t) {
         t.clickTab(1);
         t.update({QDialog::Accepted, 0});
         t.clickTab(0);
     }},
    {"UpdatesOnBothPages",
     [](BookingsSave& t) {
         t.clickTab(1);
         t.update({QDialog::Accepted, 1});
         t.clickTab(0);
         t.update({QDialog::Accepted, 1});
     }},
};

// Five cases times two ways to save give ten tests, with names such as UpdateWithReload_CtrlS.
INSTANTIATE_TEST_SUITE_P(
    Table, BookingsSaveBetween,
    ::testing::Combine(::testing::ValuesIn(betweenCases),
                       ::testing::Values(SaveCase{"CtrlS", SaveBy::CtrlS}, SaveCase{"Exit", SaveBy::Exit})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

// ---- saved without being asked -------------------------------------------------------------------

TEST_F(BookingsSave, ABookingIsSavedWhenTheDelayIsDueWithTheRulesAsLastApplied) {
    writeBookings(oneRuleFile(u"不会出现的节目"_s));
    buildStarted();
    // Loading a file with a rule is no change, so the delay must still be idle; this makes the
    // armed state below the booking's doing.
    EXPECT_FALSE(saveDelay.isArmed());
    const QByteArray first = bookWithKeys();
    EXPECT_TRUE(saveDelay.isArmed()) << "the change arms the delay";
    EXPECT_FALSE(savedFile().contains(first)) << "nothing is written before the delay is due";

    // A rule added but not applied, its program half typed, then a second booking.
    clickTab(1);
    clickButton(BookingPage::Button::Add);
    typeProgram(u"足球"_s);
    clickTab(0);
    const QByteArray second = bookWithKeys(1);
    // One rule came from the file and one from the Add button. The page holds both, while the save
    // below may store just the first.
    ASSERT_EQ(frame().bookingPage().getRules().size(), 2u);

    // The spy starts after the page switches, so a model reset they caused is not counted against
    // the save.
    QSignalSpy rebuilt(frame().bookingPage().bookedListBox()->model(), &QAbstractItemModel::modelReset);
    ASSERT_TRUE(saveDelay.fire());
    const QByteArray saved = savedFile();
    EXPECT_TRUE(saved.contains(first) && saved.contains(second)) << saved.toStdString();
    EXPECT_TRUE(saved.contains(programElement(u"不会出现的节目"_s))) << "the rule as last applied";
    EXPECT_FALSE(saved.contains(programElement(u"足球"_s))) << "no half-typed edit is stored";
    EXPECT_EQ(saved.count("<bookoption>"), 1) << "the rule not applied yet is not in it";
    EXPECT_EQ(rebuilt.count(), 0) << "the booked list was not rebuilt";
    EXPECT_EQ(frame().bookingPage().programEdit()->text(), u"足球"_s);
    EXPECT_TRUE(frame().bookingPage().ruleEditMark());
    EXPECT_TRUE(frame().bookingPage().modifiedMark());
    EXPECT_TRUE(frame().previewPage().bookingsChanged()) << "the booked list still wants its refresh";
    EXPECT_FALSE(saveDelay.isArmed());

    // The second booking was made on the listings, so the booked list takes it in at this switch
    // and not at the save before it.
    clickTab(1);
    EXPECT_EQ(bookedRows(), 2) << "the page switch refreshed the user rows";
    // Exit keeps its meaning: every rule, with the edit stored.
    destroy();
    const QByteArray atExit = savedFile();
    EXPECT_EQ(atExit.count("<bookoption>"), 2) << atExit.toStdString();
    EXPECT_TRUE(atExit.contains(programElement(u"足球"_s)));
    EXPECT_TRUE(atExit.contains(first) && atExit.contains(second));
}

TEST_F(BookingsSave, AppliedRulesAreSavedWhenTheDelayIsDue) {
    writeBookings(oneRuleFile(u"不会出现的节目"_s));
    buildStarted();
    clickTab(1);
    typeProgram(u"新闻"_s);
    EXPECT_FALSE(saveDelay.isArmed()) << "typing alone changes no booking";
    clickButton(BookingPage::Button::Apply);
    // The rule from the file matches no programme, so rows appearing here come from the newly
    // typed word.
    EXPECT_GT(bookedRows(), 0);
    ASSERT_TRUE(saveDelay.fire());
    EXPECT_TRUE(savedFile().contains(programElement(u"新闻"_s))) << savedFile().toStdString();

    // Nothing new since: a due delay writes nothing.
    QFile::remove(data.filePath(u"tv.qdx"_s));
    // No change is left to arm the delay, so the test arms it itself. With the file removed
    // beforehand, any write would show as the file existing again.
    saveDelay.arm();
    ASSERT_TRUE(saveDelay.fire());
    EXPECT_FALSE(QFile::exists(data.filePath(u"tv.qdx"_s)));
}

TEST_F(BookingsSave, ASaveCommandLeavesNoDelayArmed) {
    buildStarted();
    bookWithKeys();
    // Without this check the test would also pass if the booking had never armed the delay.
    ASSERT_TRUE(saveDelay.isArmed());
    pressCtrlS();
    EXPECT_FALSE(saveDelay.isArmed());
}

// ---- the week key changing under the running program ----------------------------------------------

TEST_F(BookingsSave, BookingsStayFiledUnderTheWeekOfTheirRowsAfterTheWeeksTurn) {
    clock.setLocal(u"2011-04-17 20:00"_s); // Sunday evening of the week of 2011-4-11
    buildStarted();
    const QByteArray sundayBooking = bookWithKeys();
    ASSERT_TRUE(sundayBooking.contains("weekday=\"6\"")) << sundayBooking.toStdString();

    // Monday has begun; the new week is not installed, so an update keeps last week's rows.
    clock.setLocal(u"2011-04-18 00:30"_s);
    // The clock already says Monday when the save runs, so the key 2011-4-11 can come from the
    // loaded rows but not from today's date.
    ASSERT_TRUE(saveDelay.fire());
    EXPECT_TRUE(savedFile().contains("<week date=\"2011-4-11\">")) << savedFile().toStdString();
    EXPECT_TRUE(savedFile().contains(sundayBooking));
    update({QDialog::Accepted, 1});
    ProgramListBox& list = shownList();
    int row = 0;
    // By now the rows of last week lie in the past, so the search asks for a bookable, unbooked
    // row rather than a future one. A row may have no entry, hence the null test before the
    // others.
    while (row < list.count() &&
           (list.entryAt(row) == nullptr || !list.entryAt(row)->isBookable() || list.entryAt(row)->booked != 0))
        ++row;
    ASSERT_LT(row, list.count());
    list.setCurrentSelection(row);
    frame().previewPage().book();
    pressCtrlS();
    EXPECT_TRUE(savedFile().contains("<week date=\"2011-4-11\">")) << savedFile().toStdString();
    EXPECT_TRUE(savedFile().contains(sundayBooking)) << "last week's booking stays under its key";
    // The space after "<program " matters: it matches booking elements, which have attributes, and
    // not a rule's plain "<program>". Two are expected, Sunday's and the one just made.
    EXPECT_EQ(savedFile().count("<program "), 2);

    // The new week installed and loaded: its bookings go under its key; last week's are not its.
    installWeek(QDate(2011, 4, 18));
    update({QDialog::Accepted, 1});
    const QByteArray monday = bookWithKeys();
    ASSERT_FALSE(monday.isEmpty());
    pressCtrlS();
    EXPECT_TRUE(savedFile().contains("<week date=\"2011-4-18\">")) << savedFile().toStdString();
    // Just Monday's booking is left in the file, since the two of last week do not belong to the
    // new key.
    EXPECT_EQ(savedFile().count("<program "), 1);
}

// ---- rows of the next week ------------------------------------------------------------------------

// Only the next week is installed, so the window shows it from its Monday: its rows take their
// marks from "tv.next.qdx" and save them there; tv.qdx keeps the current week's bookings and the
// rules as they were.
TEST_F(BookingsSave, NextWeeksRowsShowAndSaveTheBookingsOfTheirOwnWeek) {
    // The first window serves to learn the channel's name and three bookable times from the sample
    // data. It is destroyed before the booking files are written, so that the second window loads
    // them at its start.
    installWeek(QDate(2011, 4, 18));
    build();
    ASSERT_TRUE(qarlin::test::showActive(frame()));
    startAndSettle();
    ASSERT_EQ(frame().previewPage().selectedTab(), WeekModel::tabIndex(0));
    const QString channel = frame().previewPage().currentChannel()->displayName;
    std::vector<int> rows;
    // Runs parallel to rows: times[i] is the stored time of the row rows[i].
    std::vector<QByteArray> times;
    for (int row = 0; row < shownList().count() && rows.size() < 3; ++row)
        if (shownList().entryAt(row) != nullptr && shownList().entryAt(row)->isBookable()) {
            rows.push_back(row);
            times.push_back(shownList().entryAt(row)->timeText.left(8).toString().toUtf8());
        }
    ASSERT_EQ(rows.size(), 3u);
    destroy();

    const QByteArray channelOpen = "<channel name=\"" + channel.toUtf8() + "\">";
    const auto program = [&](std::size_t i) -> QByteArray {
        // The weekday is 0 for all three because the rows were taken from the Monday tab.
        return "<program weekday=\"0\" time=\"" + times[i] + "\"/>";
    };
    // Both files name the same channel and weekday and differ in week and time. If the weeks were
    // mixed up, row 0 would show the mark that belongs to tv.qdx.
    const QByteArray tvQdx = "<tv><user><week date=\"2011-4-11\">" + channelOpen + program(0) +
                             "</channel></week></user><fixed><bookoption><name>晚间</name><program>不会出现的节目"
                             "</program><from/><to/><channel/><use>yes</use></bookoption></fixed></tv>";
    writeBookings(tvQdx);
    data.write(u"tv.next.qdx"_s, "<tv><user><week date=\"2011-4-18\">" + channelOpen + program(1) +
                                     "</channel></week></user><fixed/></tv>");

    // The counter belongs to the fixture and outlives the first window, so it is set back before
    // the second one starts.
    finishedRuns = 0;
    build();
    ASSERT_TRUE(qarlin::test::showActive(frame()));
    startAndSettle();
    EXPECT_EQ(shownList().entryAt(rows[0])->booked, 0) << "this week's booking is no mark of next week's row";
    EXPECT_EQ(shownList().entryAt(rows[1])->booked, 1);
    EXPECT_EQ(bookedRows(), 1);

    shownList().setCurrentSelection(rows[2]);
    shownList().setFocus();
    QTest::keyClick(&shownList(), Qt::Key_Return);
    settle();
    ASSERT_EQ(shownList().entryAt(rows[2])->booked, 1);
    pressCtrlS();
    // The whole file is compared: the loaded booking, then the new one, under next week's key, and
    // an empty fixed element because the rules stay in tv.qdx.
    EXPECT_EQ(qarlin::test::readFile(data.filePath(u"tv.next.qdx"_s)), "<tv><user><week date=\"2011-4-18\">" +
                                                                           channelOpen + program(1) + program(2) +
                                                                           "</channel></week></user><fixed/></tv>");
    // Equality with the bytes written above shows that neither the current week's booking nor the
    // rule was changed by the save.
    EXPECT_EQ(savedFile(), tvQdx);
    EXPECT_EQ(bookedRows(), 2);
}

// ---- a save that fails before a reload ---------------------------------------------------------------

TEST_F(BookingsSave, BookingsASaveCouldNotWriteAreCarriedAcrossTheReload) {
    buildStarted();
    const QByteArray saved = bookWithKeys();
    pressCtrlS();
    // Made after the successful save, so this booking exists in memory alone when the update
    // reloads the rows.
    const QByteArray unsaved = bookWithKeys(1);
    // A folder where the save's temporary file goes: every save fails.
    ASSERT_TRUE(QDir(data.path()).mkpath(u"tv.qdx.new/held"_s));

    update({QDialog::Accepted, 1});
    EXPECT_FALSE(savedFile().contains(unsaved));
    // One row comes back from the file and one has to be carried over from memory; a plain reload
    // would leave 1.
    EXPECT_EQ(bookedRows(), 2) << "the file's booking and the one it could not take";
    EXPECT_TRUE(saveDelay.isArmed()) << "the save is tried again";

    // With the folder gone the temporary file can be created again, so the next save shows that
    // the carried booking is stored as well as displayed.
    ASSERT_TRUE(QDir(data.filePath(u"tv.qdx.new"_s)).removeRecursively());
    pressCtrlS();
    EXPECT_TRUE(savedFile().contains(saved) && savedFile().contains(unsaved)) << savedFile().toStdString();
}

} // namespace
