#pragma once

// A booking page over a small week loaded through the core: three channels of the week of Monday
// 2011-04-11, now Wednesday 12:00 in Shanghai.

#include "gui/BookingsChangedFlag.h"
#include "gui/booking/BookingPage.h"
#include "gui/probe/ScriptedMessageBoxes.h"

#include "core/booking/BookedList.h"
#include "core/booking/ReminderService.h"
#include "core/platform/NotificationScheduler.h"
#include "core/platform/WakeEvent.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"

#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qarlin::gui::test {

using namespace Qt::StringLiterals;

// The listings page's marks, as plain values.
class FakeListingsFlag final : public BookingsChangedFlag {
public:
    bool changed = false;
    bool unsaved = false;
    bool bookingsChanged() const override { return changed; }
    void clearBookingsChanged() override { changed = false; }
    bool bookingsUnsaved() const override { return unsaved; }
    void clearBookingsUnsaved() override { unsaved = false; }
};

// Records what is armed and withdrawn; never fires by itself. Called from the reminder thread.
class RecordingScheduler final : public NotificationScheduler {
public:
    struct Armed {
        Handle handle;
        QString due;
        QString text;
    };

    Handle arm(const QDateTime& due, const QString&, const QString& text) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_armed.push_back({++m_last, due.toString(u"yyyy-MM-dd HH:mm"_s), text});
        return m_last;
    }
    void withdraw(Handle handle) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_withdrawn.push_back(handle);
    }
    std::vector<Armed> armed() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_armed;
    }
    std::vector<Handle> withdrawn() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_withdrawn;
    }

private:
    mutable std::mutex m_mutex;
    Handle m_last = 0;
    std::vector<Armed> m_armed;
    std::vector<Handle> m_withdrawn;
};

// The week: CCTV-1 (Monday 19:00, Wednesday 08:00 / 19:00 / 19:38, Thursday 19:00), CCTV-2
// (Wednesday 20:00, Friday 19:00) and CCTV-5 (Wednesday 21:00).
inline void writeFixtureWeek(const qarlin::test::TempDataFolder& data) {
    const QString folder = u"programs/2011-4-11/"_s;
    data.write(folder + u"01.txt"_s, QStringLiteral("2011/4/11\n星期一\n19:00 新闻联播\n星期三\n08:00 朝闻天下\n"
                                                    "19:00 新闻联播\n19:38 焦点访谈\n星期四\n19:00 新闻联播\n")
                                         .toUtf8());
    data.write(folder + u"02.txt"_s, QStringLiteral("星期三\n20:00 经济半小时\n星期五\n19:00 晚间新闻\n").toUtf8());
    data.write(folder + u"05.txt"_s, QStringLiteral("星期三\n21:00 体育新闻\n").toUtf8());
}

// Everything a booking page needs, built in the order the program builds it.
class BookingPageWorld {
public:
    explicit BookingPageWorld(const ScreenScale& scale = ScreenScale(96, 96)) {
        writeFixtureWeek(data);
        loaded = ListingLoader(store, clock.timeZone()).loadAllListings(catalog);
        page = std::make_unique<BookingPage>(catalog, bookedList, reminders, flag, boxes, scale);
    }
    ~BookingPageWorld() { page.reset(); }

    // The entry of `channel` on `day` whose title is `title`.
    EntryPtr entry(const QString& channel, int day, const QString& title) {
        for (const DayRow& e : catalog.findChannel(channel)->days[static_cast<std::size_t>(day)])
            if (e && e->title == title)
                return e;
        return nullptr;
    }

    qarlin::test::ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    qarlin::test::TempDataFolder data;
    ScheduleStore store{data.path(), clock};
    ChannelCatalog catalog;
    WeekUsed loaded = WeekUsed::Current;
    BookedList bookedList{catalog, clock};
    WakeEvent wake;
    RecordingScheduler scheduler;
    std::function<void()> onPurgeRequest;
    ReminderService reminders{bookedList, clock, scheduler, wake, [this] {
                                  if (onPurgeRequest)
                                      onPurgeRequest();
                              }};
    FakeListingsFlag flag;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<BookingPage> page;
};

} // namespace qarlin::gui::test
