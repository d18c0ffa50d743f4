#include "core/booking/ReminderService.h"

#include "BookingFixture.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

using namespace qarlin;
using qarlin::test::addRow;
using qarlin::test::ManualClock;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto patience = 5s; // upper bound for anything the reminder thread is expected to do

// Records what the service arms and withdraws; never fires by itself (tests fire by setting the
// wake event, as a real notification does at its instant).
class RecordingScheduler final : public NotificationScheduler {
public:
    struct Armed {
        Handle handle;
        QString due; // local "yyyy-MM-dd HH:mm:ss"
        QString title;
        QString text;
        std::vector<RemindedProgramme> programmes;
    };

    Handle arm(const QDateTime& due, const QString& title, const QString& text) override {
        return armReminder(due, title, text, {});
    }
    Handle armReminder(const QDateTime& due, const QString& title, const QString& text,
                       const std::vector<RemindedProgramme>& programmes) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        const Handle handle = m_next++;
        m_armed.push_back({handle, due.toString(u"yyyy-MM-dd HH:mm:ss"_s), title, text, programmes});
        m_zoneIds.push_back(due.timeZone().id());
        m_changed.notify_all();
        return handle;
    }
    void withdraw(Handle handle) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_withdrawn.push_back(handle);
        m_changed.notify_all();
    }

    bool waitForArms(std::size_t count) {
        return waitUntil([&] { return m_armed.size() >= count; });
    }
    bool waitForWithdrawals(std::size_t count) {
        return waitUntil([&] { return m_withdrawn.size() >= count; });
    }

    std::vector<Armed> armed() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_armed;
    }
    std::vector<Handle> withdrawn() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_withdrawn;
    }
    std::vector<QByteArray> zoneIds() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_zoneIds;
    }

private:
    bool waitUntil(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, patience, done);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Armed> m_armed;
    std::vector<Handle> m_withdrawn;
    std::vector<QByteArray> m_zoneIds;
    Handle m_next = 1;
};

class ReminderServiceTest : public ::testing::Test {
protected:
    explicit ReminderServiceTest(std::chrono::milliseconds recheck = ReminderService::defaultRecheck)
        : reminders(
              list, clock, scheduler, wake, [this] { ++purgeRequests; }, recheck) {}

    EntryPtr book(Channel& channel, int day, const QString& time, const QString& title) {
        EntryPtr entry = addRow(channel, day, time, title, clock);
        entry->booked = 1;
        return entry;
    }
    // Starts the thread and lets its first cycle pass (an empty list: it then waits until woken).
    void start() {
        ASSERT_TRUE(reminders.startReminders());
        waitForCycle(1);
        ASSERT_TRUE(scheduler.armed().empty());
    }
    // Rebuilds the list and lets the thread choose; returns when it has done so.
    void rebuildAndWake(const RuleList& rules = {}) {
        const std::uint64_t before = reminders.cycleCount();
        list.rebuildBookedList(rules);
        reminders.wakeReminders();
        waitForCycle(before + 1);
    }
    // Plays the notification at its instant: the clock reaches it and the wake event is set.
    void fireAt(const QString& localTime) {
        const std::uint64_t before = reminders.cycleCount();
        clock.setLocal(localTime);
        wake.set();
        waitForCycle(before + 1);
    }
    void waitForCycle(std::uint64_t cycle) {
        const auto until = std::chrono::steady_clock::now() + patience;
        while (reminders.cycleCount() < cycle && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        ASSERT_GE(reminders.cycleCount(), cycle) << "the reminder thread did not run a cycle";
    }

    ManualClock clock{"Asia/Shanghai", u"2011-04-11 18:00"_s}; // Monday
    ChannelCatalog catalog;
    Channel& cctv1 = *catalog.findChannel(u"CCTV-1");
    Channel& cctv2 = *catalog.findChannel(u"CCTV-2");
    BookedList list{catalog, clock};
    WakeEvent wake;
    RecordingScheduler scheduler;
    std::atomic<int> purgeRequests{0};
    ReminderService reminders;
};

TEST_F(ReminderServiceTest, ArmsTheBookingAnHourAheadAndMovesOnAfterItFired) {
    book(cctv1, 0, u"19:00"_s, u"新闻联播"_s);
    book(cctv2, 0, u"20:00"_s, u"经济半小时"_s);
    start();

    rebuildAndWake();
    ASSERT_EQ(scheduler.armed().size(), 1u);
    const RecordingScheduler::Armed first = scheduler.armed()[0];
    EXPECT_EQ(first.due, u"2011-04-11 19:00:00"_s);
    EXPECT_EQ(first.title, u"卡林"_s);
    EXPECT_EQ(first.text, u"CCTV-1 周一 19:00 新闻联播"_s);
    EXPECT_EQ(scheduler.zoneIds()[0], QByteArray("Asia/Shanghai"));
    EXPECT_EQ(purgeRequests.load(), 1);

    // At 19:00 the notification fires: it is withdrawn and the next booking is armed, not the
    // one that just fired (its start is now, distance 0, but it was the last chosen row).
    fireAt(u"2011-04-11 19:00"_s);
    EXPECT_EQ(scheduler.withdrawn(), std::vector<NotificationScheduler::Handle>{first.handle});
    ASSERT_EQ(scheduler.armed().size(), 2u);
    EXPECT_EQ(scheduler.armed()[1].text, u"CCTV-2 周一 20:00 经济半小时"_s);
    EXPECT_EQ(purgeRequests.load(), 2);
}

// Reminders due at the same moment come as one notification that counts and names them; the
// thread then goes on to the next moment, or waits without limit when none is left.
struct GroupRow {
    const char16_t* channel;
    const char16_t* time; // Monday
    const char16_t* title;
    bool byHand; // else booked by the rules of the case
};

struct GroupCase {
    const char* name;
    int leadMinutes;
    const char16_t* now;
    std::vector<GroupRow> rows;
    RuleList rules;
    // What is armed, in turn, each fired at its due time: local due time and text.
    std::vector<std::pair<const char16_t*, const char16_t*>> armed;
};

void PrintTo(const GroupCase& c, std::ostream* os) {
    *os << c.name;
}

class ReminderGroups : public ReminderServiceTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(ReminderGroups, OneNotificationPerMoment) {
    const GroupCase& c = GetParam();
    for (const GroupRow& row : c.rows) {
        const EntryPtr entry = addRow(*catalog.findChannel(QStringView(row.channel)), 0, QString::fromUtf16(row.time),
                                      QString::fromUtf16(row.title), clock);
        entry->booked = row.byHand ? 1 : 0;
    }
    reminders.setLeadMinutes(c.leadMinutes);
    start();
    clock.setLocal(QString::fromUtf16(c.now));
    rebuildAndWake(c.rules);
    for (std::size_t i = 0; i < c.armed.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(scheduler.waitForArms(i + 1));
        const RecordingScheduler::Armed armed = scheduler.armed()[i];
        EXPECT_EQ(armed.due, QString::fromUtf16(c.armed[i].first) + u":00"_s);
        EXPECT_EQ(armed.text, QString::fromUtf16(c.armed[i].second));
        fireAt(QString::fromUtf16(c.armed[i].first));
    }
    // Everything has come: the thread settles into a wait without limit with nothing more armed.
    const auto until = std::chrono::steady_clock::now() + patience;
    while (wake.waitersWithoutLimit() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(wake.waitersWithoutLimit(), 1);
    EXPECT_EQ(scheduler.armed().size(), c.armed.size());
}

const RuleList newsEverywhere{{u"新闻"_s, u"新闻"_s, {}, {}, {}, 1}};

const GroupCase groupCases[] = {
    {"TwoChannelsAtOnce",
     0,
     u"2011-04-11 18:00",
     {{u"CCTV-2", u"19:00", u"经济半小时", true}, {u"CCTV-1", u"19:00", u"新闻联播", true}},
     {},
     {{u"2011-04-11 19:00", u"2个预订节目开始：CCTV-1 新闻联播、CCTV-2 经济半小时"}}},
    {"ARuleOverManyChannelsNamesTheFirstThree",
     0,
     u"2011-04-11 18:00",
     {{u"CCTV-1", u"19:00", u"新闻联播", false},
      {u"CCTV-2", u"19:00", u"经济新闻", false},
      {u"CCTV-3", u"19:00", u"文艺新闻", false},
      {u"CCTV-5", u"19:00", u"体育新闻", false},
      {u"CCTV-6", u"19:00", u"电影新闻", false},
      {u"CCTV-7", u"19:30", u"军事新闻", false}},
     newsEverywhere,
     {{u"2011-04-11 19:00", u"5个预订节目开始：CCTV-1 新闻联播、CCTV-2 经济新闻、CCTV-3 文艺新闻等"},
      {u"2011-04-11 19:30", u"CCTV-7 周一 19:30 军事新闻"}}},
    // Two rules and a hand booking make three rows of one programme: it is one programme.
    {"OneProgrammeBookedThrice",
     0,
     u"2011-04-11 18:00",
     {{u"CCTV-1", u"19:00", u"新闻联播", true}},
     {{u"联播"_s, u"联播"_s, {}, {}, {}, 1}, {u"新闻"_s, u"新闻"_s, {}, {}, {}, 1}},
     {{u"2011-04-11 19:00", u"CCTV-1 周一 19:00 新闻联播"}}},
    {"TogetherWithALead",
     10,
     u"2011-04-11 18:00",
     {{u"CCTV-1", u"19:00", u"新闻联播", true}, {u"CCTV-2", u"19:00", u"经济半小时", true}},
     {},
     {{u"2011-04-11 18:50", u"2个预订节目开始：CCTV-1 新闻联播、CCTV-2 经济半小时（19:00 开始）"}}},
    // Booked with less than the lead left, both are due at once, though they start apart.
    {"DueAtOnceThoughStartingApart",
     10,
     u"2011-04-11 18:55",
     {{u"CCTV-1", u"19:00", u"新闻联播", true}, {u"CCTV-2", u"19:03", u"经济半小时", true}},
     {},
     {{u"2011-04-11 18:55", u"2个预订节目开始：CCTV-1 新闻联播、CCTV-2 经济半小时（19:00、19:03 开始）"}}},
    {"StartsApartComeApart",
     0,
     u"2011-04-11 18:00",
     {{u"CCTV-1", u"19:00", u"新闻联播", true}, {u"CCTV-2", u"19:01", u"经济半小时", true}},
     {},
     {{u"2011-04-11 19:00", u"CCTV-1 周一 19:00 新闻联播"}, {u"2011-04-11 19:01", u"CCTV-2 周一 19:01 经济半小时"}}},
};

INSTANTIATE_TEST_SUITE_P(Table, ReminderGroups, ::testing::ValuesIn(groupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where a booked start lies relative to now decides whether it is armed.
struct DistanceCase {
    const char* name;
    std::int64_t secondsAhead;
    bool armed;
};

void PrintTo(const DistanceCase& c, std::ostream* os) {
    *os << c.name;
}

class ReminderLookAhead : public ReminderServiceTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(ReminderLookAhead, ArmsOnlyStartsFromNowToJustUnderSevenDays) {
    // A user row whose start is set directly, so any distance can be tried.
    start();
    const EntryPtr entry = book(cctv1, 0, u"19:00"_s, u"新闻联播"_s);
    list.rebuildBookedList({});
    ASSERT_EQ(list.count(), 1);
    clock.setNowMs((entry->start - GetParam().secondsAhead) * 1000);

    reminders.wakeReminders();
    waitForCycle(2);
    EXPECT_EQ(!scheduler.armed().empty(), GetParam().armed);
}

const DistanceCase distanceCases[] = {
    {"StartsNow", 0, true},
    {"StartedASecondAgo", -1, false},
    {"InAnHour", 3600, true},
    {"JustUnderSevenDays", 604799, true},
    {"ExactlySevenDays", 604800, false},
    {"EightDays", 8 * 86400, false},
};

INSTANTIATE_TEST_SUITE_P(Table, ReminderLookAhead, ::testing::ValuesIn(distanceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReminderServiceTest, NewRulesReplaceTheArmedNotification) {
    addRow(cctv1, 0, u"19:00"_s, u"新闻联播"_s, clock);
    addRow(cctv2, 0, u"18:30"_s, u"经济新闻"_s, clock);
    start();
    rebuildAndWake({{u"预订1"_s, u"联播"_s, {}, {}, {}, 1}});
    ASSERT_EQ(scheduler.armed().size(), 1u);
    EXPECT_EQ(scheduler.armed()[0].due, u"2011-04-11 19:00:00"_s);

    rebuildAndWake({{u"预订1"_s, u"新闻"_s, {}, {}, {}, 1}});
    EXPECT_EQ(scheduler.withdrawn(), std::vector<NotificationScheduler::Handle>{scheduler.armed()[0].handle});
    ASSERT_EQ(scheduler.armed().size(), 2u);
    EXPECT_EQ(scheduler.armed()[1].text, u"CCTV-2 周一 18:30 经济新闻"_s);
}

// A row whose reminder came is not chosen again while it exists; rows made by a rebuild are new
// rows, even where they land in memory the old rows used.
TEST_F(ReminderServiceTest, RebuiltRowsAreNewRowsForTheReminder) {
    book(cctv1, 0, u"19:00"_s, u"新闻联播"_s);
    book(cctv1, 0, u"19:30"_s, u"焦点访谈"_s);
    start();
    rebuildAndWake();
    fireAt(u"2011-04-11 19:00"_s);
    ASSERT_EQ(scheduler.armed().size(), 2u);
    EXPECT_EQ(scheduler.armed()[1].text, u"CCTV-1 周一 19:30 焦点访谈"_s);

    rebuildAndWake(); // 19:00 has begun and drops out; 19:30 is made again, very likely at a freed address
    ASSERT_EQ(list.count(), 1);
    ASSERT_EQ(scheduler.armed().size(), 3u);
    EXPECT_EQ(scheduler.armed()[2].text, u"CCTV-1 周一 19:30 焦点访谈"_s);
}

// Waking the thread before the armed start (the list changed without touching that row) must not
// lose its reminder: the row is chosen again.
TEST_F(ReminderServiceTest, WakeBeforeTheStartKeepsTheReminderOfAnUnchangedRow) {
    addRow(cctv1, 0, u"19:00"_s, u"新闻联播"_s, clock);
    start();
    rebuildAndWake({{u"预订1"_s, u"新闻"_s, {}, {}, {}, 1}});
    ASSERT_EQ(scheduler.armed().size(), 1u);

    book(cctv2, 0, u"20:00"_s, u"经济半小时"_s); // a hand booking; only the user rows are refreshed
    const std::uint64_t before = reminders.cycleCount();
    list.refreshUserRows();
    reminders.wakeReminders();
    waitForCycle(before + 1);

    EXPECT_EQ(scheduler.withdrawn().size(), 1u);
    ASSERT_EQ(scheduler.armed().size(), 2u);
    EXPECT_EQ(scheduler.armed()[1].text, u"CCTV-1 周一 19:00 新闻联播"_s);
}

TEST_F(ReminderServiceTest, StopWithdrawsTheArmedNotificationAndClearsTheList) {
    book(cctv1, 0, u"19:00"_s, u"新闻联播"_s);
    start();
    rebuildAndWake();
    ASSERT_EQ(scheduler.armed().size(), 1u);

    reminders.stopReminders();
    EXPECT_FALSE(reminders.isRunning());
    EXPECT_EQ(scheduler.withdrawn(), std::vector<NotificationScheduler::Handle>{scheduler.armed()[0].handle});
    EXPECT_EQ(list.count(), 0);

    // Stopping again, or without a thread, only clears.
    reminders.stopReminders();
    EXPECT_EQ(scheduler.withdrawn().size(), 1u);
}

// The reminder thread reads rows under the lock while this thread rebuilds and refreshes the list
// again and again, and a third thread reads snapshots outside the lock meanwhile: every text read
// is whole, and the reminder ends on the row the last rebuild made.
TEST_F(ReminderServiceTest, RowsReadWhileTheListIsRebuiltStayWhole) {
    addRow(cctv1, 0, u"19:00"_s, u"新闻联播"_s, clock);
    book(cctv2, 0, u"20:00"_s, u"经济半小时"_s);
    start();
    const QString news = u"CCTV-1 周一 19:00 新闻联播"_s;
    const QString economy = u"CCTV-2 周一 20:00 经济半小时"_s;
    std::atomic<bool> done{false};
    std::atomic<int> snapshots{0};
    std::atomic<int> broken{0};
    std::thread reader([&] {
        while (!done || snapshots == 0) {
            const BookedSnapshot rows = list.snapshot();
            for (const BookedProgram& row : rows) {
                const QString text = ReminderService::reminderText(row);
                if (text != news && text != economy)
                    ++broken;
            }
            ++snapshots;
        }
    });
    const RuleList rules{{u"预订1"_s, u"新闻"_s, {}, {}, {}, 1}};
    for (int round = 0; round < 300; ++round) {
        list.rebuildBookedList(round % 2 == 0 ? rules : RuleList{});
        list.refreshUserRows();
        reminders.wakeReminders();
    }
    done = true;
    reader.join();
    EXPECT_EQ(broken, 0);

    rebuildAndWake(rules);
    // A cycle woken inside the loop may have ended just after this rebuild; the one it woke next
    // arms the earliest row of the last rebuild.
    const auto lastArmed = [&] {
        const std::vector<RecordingScheduler::Armed> armed = scheduler.armed();
        return armed.empty() ? QString() : armed.back().text;
    };
    const auto until = std::chrono::steady_clock::now() + patience;
    while (lastArmed() != news && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(lastArmed(), news);
}

// With a lead time the notification is due that much before the start and says when the
// programme begins; where less than the lead is left it is due at once.
struct LeadCase {
    const char* name;
    int leadMinutes;
    const char16_t* now; // local time when the list is rebuilt
    const char16_t* due;
    const char16_t* text;
};

void PrintTo(const LeadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReminderLead : public ReminderServiceTest, public ::testing::WithParamInterface<LeadCase> {};

TEST_P(ReminderLead, ArmsTheLeadBeforeTheStart) {
    book(cctv1, 0, u"19:00"_s, u"新闻联播"_s);
    reminders.setLeadMinutes(GetParam().leadMinutes);
    start();
    clock.setLocal(QString::fromUtf16(GetParam().now));
    rebuildAndWake();
    ASSERT_EQ(scheduler.armed().size(), 1u);
    EXPECT_EQ(scheduler.armed()[0].due, QString::fromUtf16(GetParam().due));
    EXPECT_EQ(scheduler.armed()[0].text, QString::fromUtf16(GetParam().text));
}

const LeadCase leadCases[] = {
    {"None", 0, u"2011-04-11 18:00", u"2011-04-11 19:00:00", u"CCTV-1 周一 19:00 新闻联播"},
    {"TenMinutes", 10, u"2011-04-11 18:00", u"2011-04-11 18:50:00", u"CCTV-1 周一 19:00 新闻联播（19:00 开始）"},
    {"AnHour", 60, u"2011-04-11 17:00", u"2011-04-11 18:00:00", u"CCTV-1 周一 19:00 新闻联播（19:00 开始）"},
    {"OverAnHourIsAnHour", 90, u"2011-04-11 17:00", u"2011-04-11 18:00:00",
     u"CCTV-1 周一 19:00 新闻联播（19:00 开始）"},
    {"LessThanTheLeadLeft", 10, u"2011-04-11 18:55", u"2011-04-11 18:55:00",
     u"CCTV-1 周一 19:00 新闻联播（19:00 开始）"},
};

INSTANTIATE_TEST_SUITE_P(Table, ReminderLead, ::testing::ValuesIn(leadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A reminder that came before its start is done with: the next one is armed, not the same again
// although its start still lies ahead.
TEST_F(ReminderServiceTest, ALeadReminderComesOnceAndTheNextFollows) {
    book(cctv1, 0, u"19:00"_s, u"新闻联播"_s);
    book(cctv2, 0, u"20:00"_s, u"经济半小时"_s);
    reminders.setLeadMinutes(10);
    start();
    rebuildAndWake();
    ASSERT_EQ(scheduler.armed().size(), 1u);
    EXPECT_EQ(scheduler.armed()[0].due, u"2011-04-11 18:50:00"_s);

    fireAt(u"2011-04-11 18:50"_s);
    ASSERT_EQ(scheduler.armed().size(), 2u);
    EXPECT_EQ(scheduler.armed()[1].due, u"2011-04-11 19:50:00"_s);
    EXPECT_EQ(scheduler.armed()[1].text, u"CCTV-2 周一 20:00 经济半小时（20:00 开始）"_s);
}

class ReminderWallClock : public ReminderServiceTest {
protected:
    ReminderWallClock() : ReminderServiceTest(10ms) {}
};

// Without the notification firing, the thread still wakes at the due instant by the clock —
// however long the process slept — and never before it.
TEST_F(ReminderWallClock, WaitEndsAtTheDueInstantByTheClock) {
    book(cctv1, 0, u"19:00"_s, u"新闻联播"_s);
    book(cctv2, 0, u"20:00"_s, u"经济半小时"_s);
    start();
    rebuildAndWake();
    ASSERT_EQ(scheduler.armed().size(), 1u);

    clock.setLocal(u"2011-04-11 18:59:59"_s);
    // Ten re-checks: each one reads the clock once.
    const std::int64_t reads = clock.reads();
    const auto until = std::chrono::steady_clock::now() + patience;
    while (clock.reads() < reads + 10 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    ASSERT_GE(clock.reads(), reads + 10) << "the reminder thread did not re-check the clock";
    EXPECT_TRUE(scheduler.withdrawn().empty()) << "woke before the due instant";

    clock.setLocal(u"2011-04-11 19:00"_s); // a jump such as after a suspend
    ASSERT_TRUE(scheduler.waitForWithdrawals(1));
    ASSERT_TRUE(scheduler.waitForArms(2));
    EXPECT_EQ(scheduler.armed()[1].due, u"2011-04-11 20:00:00"_s);
}

// With a record, what began while nothing reminded is caught up from the listings. CCTV-1 runs
// 19:00 A, 19:20 B, 19:45 C, 20:30 D on Monday; CCTV-2 19:10 E, 21:00 F.
class ReminderCatchUp : public ReminderServiceTest {
protected:
    explicit ReminderCatchUp(std::chrono::milliseconds recheck = ReminderService::defaultRecheck)
        : ReminderServiceTest(recheck) {
        for (const auto& [channel, time, title] : {std::tuple{&cctv1, u"19:00", u"A"},
                                                   {&cctv1, u"19:20", u"B"},
                                                   {&cctv1, u"19:45", u"C"},
                                                   {&cctv1, u"20:30", u"D"},
                                                   {&cctv2, u"19:10", u"E"},
                                                   {&cctv2, u"21:00", u"F"}})
            rows[QString::fromUtf16(title)] =
                addRow(*channel, 0, QString::fromUtf16(time), QString::fromUtf16(title), clock);
        reminders.keepRecord(record, [this] { ++catchUpRequests; });
    }
    // The thread ends before the record it notes into goes.
    ~ReminderCatchUp() override { reminders.stopReminders(); }
    // The program starts on Monday at `now`: the list built, the thread started and the owner's
    // catch-up run; returns the texts armed by then.
    std::vector<QString> startAt(const char16_t* now, const RuleList& rules = {}) {
        clock.setLocal(u"2011-04-11 "_s + QString::fromUtf16(now));
        list.rebuildBookedList(rules);
        startAndCatchUp(reminders, catalog, rules);
        return texts();
    }
    // The thread waits for the first catch-up; after it, it makes its first choice.
    static void startAndCatchUp(ReminderService& service, const ChannelCatalog& catalog, const RuleList& rules) {
        ASSERT_TRUE(service.startReminders());
        waitForCycles(service, 1);
        service.catchUp(catalog, rules);
        waitForCycles(service, 2);
    }
    static void waitForCycles(const ReminderService& service, std::uint64_t cycles) {
        const auto until = std::chrono::steady_clock::now() + patience;
        while (service.cycleCount() < cycles && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        ASSERT_GE(service.cycleCount(), cycles) << "the reminder thread did not run a cycle";
    }
    std::vector<QString> texts() const {
        std::vector<QString> all;
        for (const RecordingScheduler::Armed& armed : scheduler.armed())
            all.push_back(armed.due.mid(11, 5) + u' ' + armed.text);
        return all;
    }

    test::TempDataFolder data;
    ReminderRecord record{data.path()};
    std::map<QString, EntryPtr> rows;
    std::atomic<int> catchUpRequests{0};
};

struct CatchUpCase {
    const char* name;
    std::vector<const char16_t*> booked; // by hand, by title
    RuleList rules;
    std::optional<const char16_t*> through; // the record's instant, Monday
    const char16_t* now;                    // Monday
    std::vector<const char16_t*> armed;     // "HH:mm text" in turn
};

void PrintTo(const CatchUpCase& c, std::ostream* os) {
    *os << c.name;
}

class ReminderCatchUpTable : public ReminderCatchUp, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(ReminderCatchUpTable, RemindsOfWhatIsOnTheAirAndNamesWhatWasMissed) {
    const CatchUpCase& c = GetParam();
    for (const char16_t* title : c.booked)
        rows.at(QString::fromUtf16(title))->booked = 1;
    if (c.through) {
        record.advanceTo(clock.localSecs(u"2011-04-11 "_s + QString::fromUtf16(*c.through)));
        ASSERT_TRUE(record.save());
    }
    std::vector<QString> expected;
    for (const char16_t* text : c.armed)
        expected.push_back(QString::fromUtf16(text));
    EXPECT_EQ(startAt(c.now, c.rules), expected);
}

const CatchUpCase catchUpCases[] = {
    // The programme that began before the start is still on: reminded at once, the later one at its start.
    {"OnTheAirAtTheStart",
     {u"B", u"C"},
     {},
     std::nullopt,
     u"19:30",
     {u"19:30 CCTV-1 周一 19:20 B（已开始10分钟）", u"19:45 CCTV-1 周一 19:45 C"}},
    // A lasts until B begins; what is on comes in one notification, what has ended in another.
    {"EndedOnesInOneNotification",
     {u"A", u"B", u"E"},
     {},
     std::nullopt,
     u"19:40",
     {u"19:40 2个预订节目已开始：CCTV-2 E（已开始30分钟）、CCTV-1 B（已开始20分钟）",
      u"19:40 错过了1个预订节目：CCTV-1 周一 19:00 A"}},
    {"JustBegun", {u"C"}, {}, std::nullopt, u"19:45:30", {u"19:45 CCTV-1 周一 19:45 C（刚刚开始）"}},
    // Only what began since the record's instant: before it the reminders were running.
    {"LooksBackOnlyToTheRecord", {u"A", u"B"}, {}, u"19:10", u"19:30", {u"19:30 CCTV-1 周一 19:20 B（已开始10分钟）"}},
    {"NothingSinceTheRecord", {u"A", u"B"}, {}, u"19:25", u"19:30", {}},
    // Rule bookings of started programmes are no longer marked: the rules are run over them.
    {"RuleBookings",
     {},
     {{u"预订1"_s, u"B"_s, {}, {}, {}, 1}, {u"预订2"_s, u"E"_s, {}, {}, {}, 0}},
     std::nullopt,
     u"19:30",
     {u"19:30 CCTV-1 周一 19:20 B（已开始10分钟）"}},
};

INSTANTIATE_TEST_SUITE_P(Table, ReminderCatchUpTable, ::testing::ValuesIn(catchUpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Started again while a programme is on, or between a reminder that came early and its start,
// the program reminds of nothing twice.
TEST_F(ReminderCatchUp, ARestartRemindsOfNothingAgain) {
    rows.at(u"B"_s)->booked = 1;
    rows.at(u"D"_s)->booked = 1;
    reminders.setLeadMinutes(10);
    EXPECT_EQ(startAt(u"19:30"), (std::vector<QString>{u"19:30 CCTV-1 周一 19:20 B（已开始10分钟）"_s,
                                                       u"20:20 CCTV-1 周一 20:30 D（20:30 开始）"_s}));
    fireAt(u"2011-04-11 20:20"_s);
    reminders.stopReminders();

    for (const char16_t* restart : {u"20:21", u"20:25"}) {
        SCOPED_TRACE(QString::fromUtf16(restart).toStdString());
        ReminderRecord reread(data.path());
        RecordingScheduler fresh;
        BookedList freshList(catalog, clock);
        ReminderService again(freshList, clock, fresh, wake, {});
        again.keepRecord(reread, {});
        clock.setLocal(u"2011-04-11 "_s + QString::fromUtf16(restart));
        freshList.rebuildBookedList({});
        ASSERT_EQ(freshList.count(), 1); // D, still ahead
        startAndCatchUp(again, catalog, {});
        again.stopReminders();
        EXPECT_TRUE(fresh.armed().empty()) << fresh.armed().front().text.toStdString();
    }
}

// After a suspend the clock stands far ahead of the time waited: the thread asks the owner to
// catch up, reminds of nothing meanwhile, and goes on from the catch-up without a gap.
TEST_F(ReminderCatchUp, AClockJumpIsCaughtUpAndTheRemindersGoOn) {
    for (const char16_t* title : {u"A", u"B", u"E", u"F"})
        rows.at(QString::fromUtf16(title))->booked = 1;
    EXPECT_EQ(startAt(u"18:00"), std::vector<QString>{u"19:00 CCTV-1 周一 19:00 A"_s});
    // A reminder that comes on time is no jump.
    fireAt(u"2011-04-11 19:00"_s);
    EXPECT_EQ(catchUpRequests.load(), 0);
    ASSERT_EQ(scheduler.armed().size(), 2u);
    EXPECT_EQ(scheduler.armed()[1].text, u"CCTV-2 周一 19:10 E"_s);

    // Suspended before 19:10, woken at 20:40: E (armed) is shown late as it stood, B began and
    // ended meanwhile, F is still ahead.
    const std::uint64_t before = reminders.cycleCount();
    clock.setLocal(u"2011-04-11 20:40"_s);
    wake.set();
    waitForCycle(before + 1);
    const auto until = std::chrono::steady_clock::now() + patience;
    while (catchUpRequests == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(catchUpRequests.load(), 1);
    EXPECT_EQ(scheduler.armed().size(), 2u) << "reminded before the catch-up";

    const StartedBookings started = reminders.catchUp(catalog, {});
    EXPECT_TRUE(started.onAir.empty());
    ASSERT_TRUE(scheduler.waitForArms(4));
    EXPECT_EQ(texts()[2], u"20:40 错过了1个预订节目：CCTV-1 周一 19:20 B"_s);
    EXPECT_EQ(texts()[3], u"21:00 CCTV-2 周一 21:00 F"_s);
    EXPECT_EQ(catchUpRequests.load(), 1);
}

// "稍后提醒" on a reminder: again five minutes on while the programme is on the air, never once
// it has ended by then (a channel's last row has no known end).
struct SnoozeCase {
    const char* name;
    const char16_t* booked;   // title
    const char16_t* remindAt; // when its reminder comes: its start, less the lead
    const char16_t* snoozeAt; // when the user chooses 稍后提醒
    const char16_t* expected; // "HH:mm text" armed again, or null: not put off
    int leadMinutes = 0;
};

void PrintTo(const SnoozeCase& c, std::ostream* os) {
    *os << c.name;
}

class ReminderSnooze : public ReminderCatchUp, public ::testing::WithParamInterface<SnoozeCase> {};

TEST_P(ReminderSnooze, RemindsAgainInFiveMinutesWhileOnTheAir) {
    const SnoozeCase& c = GetParam();
    rows.at(QString::fromUtf16(c.booked))->booked = 1;
    reminders.setLeadMinutes(c.leadMinutes);
    ASSERT_EQ(startAt(u"18:00").size(), 1u);
    fireAt(u"2011-04-11 "_s + QString::fromUtf16(c.remindAt));
    const std::vector<RemindedProgramme> about = scheduler.armed().back().programmes;
    ASSERT_EQ(about.size(), 1u);
    EXPECT_EQ(about[0].title, QString::fromUtf16(c.booked));

    clock.setLocal(u"2011-04-11 "_s + QString::fromUtf16(c.snoozeAt));
    const std::size_t armedBefore = scheduler.armed().size();
    const std::vector<RemindedProgramme> snoozed = reminders.snooze(about);
    if (c.expected == nullptr) {
        EXPECT_TRUE(snoozed.empty());
        rebuildAndWake(); // the thread has chosen again, and found nothing
        EXPECT_EQ(scheduler.armed().size(), armedBefore);
        EXPECT_TRUE(ReminderRecord(data.path()).pendingSnoozes().empty());
        return;
    }
    EXPECT_EQ(snoozed, about);
    ASSERT_TRUE(scheduler.waitForArms(armedBefore + 1));
    EXPECT_EQ(texts().back(), QString::fromUtf16(c.expected));
    // The snoozed reminder offers its actions again.
    EXPECT_EQ(scheduler.armed().back().programmes, about);
}

const SnoozeCase snoozeCases[] = {
    {"OnTheAir", u"B", u"19:20", u"19:22", u"19:27 CCTV-1 周一 19:20 B（已开始7分钟）"},
    {"EndsJustAfter", u"B", u"19:20", u"19:39:59", u"19:44 CCTV-1 周一 19:20 B（已开始24分钟）"},
    {"EndsAtTheNewInstant", u"B", u"19:20", u"19:40", nullptr},
    {"EndsBefore", u"B", u"19:20", u"19:43", nullptr},
    {"LastRowOfTheChannel", u"F", u"21:00", u"23:00", u"23:05 CCTV-2 周一 21:00 F（已开始125分钟）"},
    // A reminder that came a lead ahead and is put off to before the start says when it begins.
    {"BeforeItsStart", u"B", u"19:10", u"19:11", u"19:16 CCTV-1 周一 19:20 B（19:20 开始）", 10},
    {"ToItsStart", u"B", u"19:10", u"19:15", u"19:20 CCTV-1 周一 19:20 B（刚刚开始）", 10},
};

INSTANTIATE_TEST_SUITE_P(Table, ReminderSnooze, ::testing::ValuesIn(snoozeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A snooze is kept in the record: a program started before it is due reminds of it then, one
// started after it is due (the programme still on) at once, and once it came no restart shows it
// again; after the programme's end it is not shown at all. The catch-up's reminder can be
// snoozed too.
TEST_F(ReminderCatchUp, ASnoozeComesOnceWhicheverProgramRuns) {
    rows.at(u"B"_s)->booked = 1;
    ASSERT_EQ(startAt(u"19:21"), std::vector<QString>{u"19:21 CCTV-1 周一 19:20 B（已开始1分钟）"_s});
    clock.setLocal(u"2011-04-11 19:22"_s);
    ASSERT_EQ(reminders.snooze(scheduler.armed().back().programmes).size(), 1u);
    reminders.stopReminders();
    const QByteArray snoozed = test::readFile(record.filePath());

    struct Restart {
        const char16_t* at;
        std::vector<QString> armed;
        bool comes;         // the test lets its instant come in that run
        bool putBackRecord; // the next run starts from the record as it was before this one
    };
    const Restart restarts[] = {
        {u"19:46", {}, false, true},
        {u"19:25", {u"19:27 CCTV-1 周一 19:20 B（已开始7分钟）"_s}, false, false},
        {u"19:30", {u"19:30 CCTV-1 周一 19:20 B（已开始10分钟）"_s}, true, false},
        {u"19:31", {}, false, false},
    };
    for (const Restart& restart : restarts) {
        SCOPED_TRACE(QString::fromUtf16(restart.at).toStdString());
        clock.setLocal(u"2011-04-11 "_s + QString::fromUtf16(restart.at));
        ReminderRecord reread(data.path());
        RecordingScheduler fresh;
        BookedList freshList(catalog, clock);
        // A wake event of its own: the last run's stop left the shared one set.
        WakeEvent freshWake;
        ReminderService again(freshList, clock, fresh, freshWake, {});
        again.keepRecord(reread, {});
        freshList.rebuildBookedList({});
        startAndCatchUp(again, catalog, {});
        std::vector<QString> armed;
        for (const RecordingScheduler::Armed& a : fresh.armed())
            armed.push_back(a.due.mid(11, 5) + u' ' + a.text);
        EXPECT_EQ(armed, restart.armed);
        if (restart.comes) {
            const std::uint64_t before = again.cycleCount();
            freshWake.set();
            waitForCycles(again, before + 1);
        }
        again.stopReminders();
        if (restart.putBackRecord)
            data.write(ReminderRecord::fileName.toString(), snoozed);
    }
}

// remind, standing down while the desktop program reminds, notes a snooze chosen on its own
// notification: the running thread finds it at its next re-check, whether it waits for a row or
// for nothing, and reminds of it at its instant.
class ReminderOtherProgramsSnooze : public ReminderCatchUp, public ::testing::WithParamInterface<bool> {
protected:
    ReminderOtherProgramsSnooze() : ReminderCatchUp(5ms) {}
};

TEST_P(ReminderOtherProgramsSnooze, IsChosenAtTheNextRecheck) {
    const bool rowArmed = GetParam();
    rows.at(u"B"_s)->booked = 1;
    rows.at(u"C"_s)->booked = rowArmed;
    std::vector<QString> expected{u"19:21 CCTV-1 周一 19:20 B（已开始1分钟）"_s};
    if (rowArmed)
        expected.push_back(u"19:45 CCTV-1 周一 19:45 C"_s);
    ASSERT_EQ(startAt(u"19:21"), expected);

    ReminderRecord remind(data.path());
    remind.load();
    remind.addSnooze(clock.localSecs(u"2011-04-11 19:27"_s), scheduler.armed().front().programmes.at(0));
    ASSERT_TRUE(remind.save());
    ASSERT_TRUE(scheduler.waitForArms(expected.size() + 1));
    EXPECT_EQ(texts().back(), u"19:27 CCTV-1 周一 19:20 B（已开始7分钟）"_s);
}

INSTANTIATE_TEST_SUITE_P(Waiting, ReminderOtherProgramsSnooze, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "ForARow" : "ForNothing"); });

TEST(WakeEvent, IsAnAutoResetEvent) {
    WakeEvent event;
    EXPECT_FALSE(event.waitFor(1ms));
    event.set();
    event.set();
    EXPECT_TRUE(event.isSet());
    EXPECT_TRUE(event.waitFor(0ms)); // a set before the wait is not lost
    EXPECT_FALSE(event.isSet());     // and several sets count once
    EXPECT_FALSE(event.waitFor(1ms));

    std::thread setter([&] { event.set(); });
    event.wait();
    setter.join();
    EXPECT_FALSE(event.isSet());
}

} // namespace
