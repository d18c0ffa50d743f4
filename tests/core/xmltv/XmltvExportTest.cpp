/*
 * Sends listings through a full round trip: text files are loaded into a catalog, exported as
 * XMLTV into memory and parsed again by the project's own reader. The expectations thus concern
 * programmes and channels rather than the exact XML text. A test must call load() before
 * exportAndRead(), which writes whatever the catalog holds. A last test checks the time format on
 * its own.
 */
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"
#include "core/xmltv/ListingStops.h"
#include "core/xmltv/XmltvReader.h"
#include "core/xmltv/XmltvTime.h"
#include "core/xmltv/XmltvWriter.h"

#include "CollectingSink.h"
#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QBuffer>

using namespace qarlin;
using qarlin::test::CollectingSink;
using qarlin::test::ManualClock;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;

namespace {

class XmltvExport : public ::testing::Test {
protected:
    // The folder names the week that contains the clock's date, and files 01 and 02 supply CCTV-1
    // and CCTV-2. Empty text leaves a channel without rows.
    void load(const QByteArray& cctv1, const QByteArray& cctv2) {
        m_data.write(u"programs/2026-7-13/01.txt"_s, cctv1);
        m_data.write(u"programs/2026-7-13/02.txt"_s, cctv2);
        ListingLoader(m_store, m_clock.timeZone()).loadAllListings(m_catalog);
    }
    CollectingSink exportAndRead() {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void.
        EXPECT_TRUE(XmltvWriter::write(m_catalog, m_clock.timeZone(), out));
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        CollectingSink guide;
        XmltvReader reader;
        EXPECT_TRUE(reader.read(in, guide)) << reader.errorText().toStdString();
        return guide;
    }
    std::int64_t at(const char16_t* local) const { return m_clock.localSecs(QString::fromUtf16(local)); }

    ManualClock m_clock{"Asia/Shanghai", u"2026-07-14 12:00"_s};
    TempDataFolder m_data;
    // Built from m_data and m_clock, so it must be declared after both.
    ScheduleStore m_store{m_data.path(), m_clock};
    ChannelCatalog m_catalog;
};

TEST_F(XmltvExport, ProgrammesReadBackWithStartsStopsAndTitles) {
    // 00:15 stands under Monday after 23:30, so it belongs to 14 July. The title with & and angle
    // brackets checks that escaping is undone on reading.
    load("2026/7/13\n星期一\n19:00\t新闻联播\n19:30\t焦点 & <访谈>\n23:30\t晚间新闻\n00:15\t午夜剧场\n"
         "星期二\n08:00\t朝闻天下\n",
         "星期三\n20:00\t经济半小时\n");
    const CollectingSink guide = exportAndRead();
    ASSERT_EQ(guide.channels.size(), 2U); // channels without rows are left out
    EXPECT_EQ(guide.channels[0].id, XmltvWriter::channelId(1));
    EXPECT_EQ(guide.channels[0].displayNames, QStringList{u"CCTV-1"_s});
    EXPECT_EQ(guide.channels[1].id, u"2.qarlin"_s);

    struct Row {
        const char* channel;
        const char16_t* start;
        const char16_t* stop; // nullptr: none
        const char16_t* title;
    };
    // A stop is the start of the next row in the same listed day, even past midnight: 23:30 ends
    // at 00:15. The 00:15 row does not borrow 08:00, which is listed under Tuesday.
    const std::vector<Row> expected = {
        {"1.qarlin", u"2026-07-13 19:00", u"2026-07-13 19:30", u"新闻联播"},
        {"1.qarlin", u"2026-07-13 19:30", u"2026-07-13 23:30", u"焦点 & <访谈>"},
        {"1.qarlin", u"2026-07-13 23:30", u"2026-07-14 00:15", u"晚间新闻"},
        // The last row of a day: no stop.
        {"1.qarlin", u"2026-07-14 00:15", nullptr, u"午夜剧场"},
        {"1.qarlin", u"2026-07-14 08:00", nullptr, u"朝闻天下"},
        {"2.qarlin", u"2026-07-15 20:00", nullptr, u"经济半小时"},
    };
    // Fatal, because the loop indexes the programmes by the expected count.
    ASSERT_EQ(guide.programmes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const XmltvProgramme& got = guide.programmes[i];
        EXPECT_EQ(got.channel, QString::fromLatin1(expected[i].channel)) << i;
        EXPECT_EQ(got.start, at(expected[i].start)) << i;
        EXPECT_EQ(got.stop.has_value(), expected[i].stop != nullptr) << i;
        // The line above already reports a missing or surplus stop; this guard only keeps an empty
        // optional from being dereferenced.
        if (expected[i].stop != nullptr && got.stop) {
            EXPECT_EQ(*got.stop, at(expected[i].stop)) << i;
        }
        EXPECT_EQ(got.title, QString::fromUtf16(expected[i].title)) << i;
    }
    EXPECT_EQ(ListingStops::stopOf(*m_catalog.findChannel(u"CCTV-1"), at(u"2026-07-13 19:00")),
              at(u"2026-07-13 19:30"));
}

TEST_F(XmltvExport, ControlCharactersOfListingsDoNotBreakTheDocument) {
    // The literal is split because a hex escape takes every hex digit that follows: \x01B would be
    // read as one character. XML 1.0 does not allow these control characters, and the export drops
    // them without a replacement.
    load(QByteArray("星期一\n19:00\tA\x01"
                    "B\x1f"
                    "C\n"),
         "");
    const CollectingSink guide = exportAndRead();
    ASSERT_EQ(guide.programmes.size(), 1U);
    EXPECT_EQ(guide.programmes[0].title, u"ABC"_s);
}

TEST(XmltvTimeOffsets, ExportedTimesCarryTheZonesOffset) {
    // Both lines format the same instant, 11:00 UTC: 19:00 at +0800 and 07:00 at -0400, New York's
    // summer offset.
    EXPECT_EQ(XmltvTime::format(1783940400, QTimeZone("Asia/Shanghai")), u"20260713190000 +0800"_s);
    EXPECT_EQ(XmltvTime::format(1783940400, QTimeZone("America/New_York")), u"20260713070000 -0400"_s);
}

} // namespace
