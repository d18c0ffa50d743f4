// The real guide of the shared real data (../shared/realdata/SOURCES.md: 953 channels, repeated
// names and duplicate programmes), when it is there: QARLIN_REALDATA_DIR names another place.
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/OnAir.h"
#include "core/schedule/ScheduleStore.h"
#include "core/schedule/WeekDetails.h"
#include "core/xmltv/ChannelMapper.h"
#include "core/xmltv/XmltvImport.h"

#include "support/ManualClock.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace qarlin;
using qarlin::test::ManualClock;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;

namespace {

QString realGuide() {
    return qarlin::test::realDataPath(u"xmltv/epg-880824.xml.gz"_s);
}

// Takes the guide through the whole chain: read, map, install as listings in a temporary folder,
// then load into a fresh catalog. The later expectations therefore cover what survives storage,
// not just what the reader saw.
TEST(RealGuide, CatalogChannelsShowWhatTheGuideHasOnTheAir) {
    if (!QFile::exists(realGuide()))
        GTEST_SKIP() << realGuide().toStdString() << " is not there";
    ManualClock clock("Asia/Shanghai", u"2026-07-15 12:00"_s);
    // Used for mapping and import only; the installed rows are loaded into a separate catalog
    // below.
    const ChannelCatalog guideCatalog;
    const ChannelMapper mapper(guideCatalog);
    XmltvImport import(guideCatalog, mapper, clock.timeZone());
    ASSERT_TRUE(import.readFile(realGuide())) << import.errorText().toStdString();

    QStringList fed;
    for (const ImportReport::Feed& feed : import.report().fed)
        fed.append(feed.catalogName);
    for (const QString& channel :
         {u"CCTV-1"_s, u"CCTV-2"_s, u"CCTV-5"_s, u"CCTV-12"_s, u"湖南卫视"_s, u"天津卫视"_s, u"重庆卫视"_s,
          u"湖北卫视"_s, u"青海卫视"_s, u"旅游卫视"_s, u"西藏卫视"_s, u"新疆卫视"_s})
        EXPECT_TRUE(fed.contains(channel)) << channel.toStdString();
    EXPECT_GE(fed.size(), 60);
    // Weeks are named by their Monday, without zero padding and oldest first.
    EXPECT_EQ(import.report().weeks, (QStringList{u"2026-7-6"_s, u"2026-7-13"_s}));

    const TempDataFolder data;
    const ScheduleStore store(data.path(), clock);
    ASSERT_TRUE(import.install(store)) << import.errorText().toStdString();
    ChannelCatalog catalog;
    // The clock stands at Wednesday 15 July, so the rows checked next come from the week of 13
    // July.
    ListingLoader(store, clock.timeZone()).loadAllListings(catalog);

    // This local name hides qarlin::OnAir for the rest of the test, which is why the later calls
    // spell out the namespace.
    struct OnAir {
        const char16_t* channel;
        const char16_t* at;
        const char16_t* title; // as the guide gives it (zgrep of the file)
    };
    for (const OnAir& expected : {OnAir{u"CCTV-1", u"2026-07-15 19:40", u"焦点访谈"},
                                  OnAir{u"CCTV-1", u"2026-07-15 20:00", u"前情提要-种墨园-28/34"},
                                  OnAir{u"江苏电视台", u"2026-07-14 21:00", u"千香(24)"},
                                  OnAir{u"江苏电视台", u"2026-07-14 21:10", u"一站到底少年季"}}) {
        const std::int64_t at = clock.localSecs(QString::fromUtf16(expected.at));
        const ProgramEntry* onAir = nullptr;
        // Picks the row with the latest start not after the wanted moment, skipping rows whose
        // start is 0. For 19:40 that is the 19:38 row, because the next one begins at 19:58. Stops
        // play no part here, and on equal starts the later row wins.
        for (const DayList& day : catalog.findChannel(expected.channel)->days)
            for (const DayRow& entry : day)
                if (entry->start != 0 && entry->start <= at && (onAir == nullptr || entry->start >= onAir->start))
                    onAir = entry.get();
        ASSERT_NE(onAir, nullptr) << QString::fromUtf16(expected.at).toStdString();
        EXPECT_EQ(onAir->title, QString::fromUtf16(expected.title)) << QString::fromUtf16(expected.at).toStdString();
    }

    // The guide's descriptions, found by channel, day and start (zgrep of the file); markup
    // escaped twice in the guide stays escaped once.
    struct Described {
        const char16_t* channel;
        // Counts from 0 for Monday, so 2 is Wednesday 15 July.
        int dayIndex;
        // The row's own start time, not a moment within it: the programme on the air at 20:00 is
        // found under 19:58.
        const char16_t* time;
        const char16_t* descriptionStart;
    };
    // The last case is the guide's own text saying that there is no description; it is kept like
    // any other description.
    for (const Described& expected : {Described{u"CCTV-1", 2, u"19:58", u"在北京工作的林依然，因母亲患病"},
                                      Described{u"CCTV-1", 2, u"19:38", u"《焦点访谈》诞生至今"},
                                      Described{u"CCTV-1", 2, u"01:02", u"《生活圈》是全新的&quot;融媒体&quot;"},
                                      Described{u"CCTV-1", 2, u"02:50", u"暂无节目描述"}}) {
        const Channel& channel = *catalog.findChannel(expected.channel);
        // Has to stop the test on failure, because the next statement dereferences details.
        ASSERT_TRUE(channel.details);
        const std::optional<ProgramDetails> details =
            channel.details->find(expected.channel, expected.dayIndex, expected.time);
        const QString where = QString::fromUtf16(expected.time);
        ASSERT_TRUE(details.has_value()) << where.toStdString(); // every programme has its stop
        ASSERT_TRUE(details->duration.has_value()) << where.toStdString();
        EXPECT_TRUE(details->description.startsWith(QString::fromUtf16(expected.descriptionStart)))
            << where.toStdString() << ": " << details->description.left(40).toStdString();
    }

    // The guide has no CCTV-1 row after Thursday's 23:12, which it stops at 23:59:59: on Friday
    // evening nothing of it is on the air.
    ManualClock friday("Asia/Shanghai", u"2026-07-10 20:00"_s);
    // Same folder as before, but the clock now stands in the week of 6 July, so the loader fills
    // this catalog from the other installed week.
    const ScheduleStore fridayStore(data.path(), friday);
    ChannelCatalog fridayCatalog;
    ListingLoader(fridayStore, friday.timeZone()).loadAllListings(fridayCatalog);
    const Channel& cctv1 = *fridayCatalog.findChannel(u"CCTV-1");
    // Unlike the search by start above, this lookup respects stops: a row that began earlier but
    // has ended must not count as current.
    EXPECT_FALSE(qarlin::OnAir::at(cctv1, friday.localSecs(u"2026-07-10 20:00"_s)).current);
    // 23:30 lies between the start at 23:12 and the stop at 23:59:59, so the row is current and
    // until() must give the guide's stop.
    const qarlin::OnAir lateThursday = qarlin::OnAir::at(cctv1, friday.localSecs(u"2026-07-09 23:30"_s));
    ASSERT_TRUE(lateThursday.current);
    EXPECT_EQ(lateThursday.current.entry->title, u"山水间的家Ⅳ(10)"_s);
    EXPECT_EQ(lateThursday.until(), friday.localSecs(u"2026-07-09 23:59:59"_s));
    const std::optional<ProgramDetails> stopOnly = cctv1.details->find(u"CCTV-1", 3, u"23:12");
    ASSERT_TRUE(stopOnly.has_value());
    // In seconds: from 23:12:00 to 23:59:59 is 47 minutes and 59 seconds, or 2879.
    EXPECT_EQ(stopOnly->duration, 47 * 60 + 59);
    // An entry is kept even without a description, because it still carries the duration.
    EXPECT_TRUE(stopOnly->description.isEmpty());
}

} // namespace
