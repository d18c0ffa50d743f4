// Bookings follow their programme when update or import installs a revised edition of the week:
// two editions on the real qarlin-cli, read back with booked and from tv.qdx.
#include "BookingsXml.h"
#include "CliRunner.h"
#include "ScheduleServerProcess.h"

#include "SampleWeekWriter.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using qarlin::test::BookingsXml;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::ScheduleServerProcess;
using qarlin::test::TempDataFolder;
using qarlin::tools::SampleWeekWriter;

namespace {

// Thursday 2011-04-14 on CCTV-1, one edition and its revision: 智慧树 moves from 19:45 to 19:50,
// 天气预报 is dropped, 动物世界 is renamed.
const char firstEdition[] = "19:00 新闻联播\n19:45 智慧树\n20:30 天气预报\n21:00 动物世界\n22:00 晚间新闻\n";
// The 20:30 slot disappears and 20:40 is new, so a booking at 20:30 finds neither its title nor
// its time. At 21:00 the time stays but the title gains a suffix, so only the time still matches.
const char revisedEdition[] = "19:00 新闻联播\n19:50 智慧树\n20:40 焦点访谈\n21:00 动物世界（重播）\n22:00 晚间新闻\n";

// Every cli() call is a separate run, and what one run installs or books reaches the next through
// the data folder. Googletest builds a new fixture for each test, so no booking carries over
// between tests.
class CliBookingFollow : public ::testing::Test {
protected:
    // The clock is fixed at Wednesday evening, the day before the Thursday under test, so each of
    // its programmes still lies ahead when it is booked or moved.
    CliRun cli(const QStringList& arguments) const {
        return runner.run(QStringList{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s,
                                      u"2011-04-13 19:30"_s} +
                          arguments);
    }
    // The sample week with CCTV-1's Thursday as given, served and installed by update.
    CliRun updateTo(const char* thursday, const QStringList& options = {}) const {
        const QString served = data.filePath(u"served"_s);
        // The sample week goes first and 01.txt is written after it, so that the given Thursday
        // has the last word. These checks are EXPECT because ASSERT returns without a value, which
        // a function returning CliRun can't do.
        EXPECT_TRUE(SampleWeekWriter(QDate(2011, 4, 11)).writeAll(served));
        // The file starts with the Monday of its week, then a day heading, then one "time title"
        // line per programme.
        data.write(u"served/01.txt"_s, QByteArray("2011/4/11\n2011年4月14日 星期四\n") + thursday);
        const ScheduleServerProcess server({u"--folder"_s, served});
        EXPECT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
        // The options go before the command word, as --json must reach the run as a global option.
        // The server is a local object, so it lives until this run has ended.
        return cli(options + QStringList{u"update"_s, u"--url"_s, server.url(), u"--proxy"_s, QString()});
    }
    // "周四 19:50 智慧树" per booked row.
    QString booked() const {
        const CliRun run = cli({u"--json"_s, u"booked"_s});
        EXPECT_EQ(run.exitCode, 0) << run.errText().toStdString();
        QStringList rows;
        for (const QJsonValue& row : run.json().object().value(u"rows"_s).toArray())
            rows << row[u"time"_s].toString() + u' ' + row[u"title"_s].toString();
        return rows.join(u", "_s);
    }
    // Needs the first edition installed, since bookings are made by time. The three times cover
    // the three fates in the revision: 19:45 moves, 20:30 is dropped, 21:00 is renamed.
    void bookAll() const {
        for (const QString& time : {u"19:45"_s, u"20:30"_s, u"21:00"_s}) {
            const CliRun run = cli({u"book"_s, u"CCTV-1"_s, u"周四"_s, time});
            ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
        }
    }
    // "CCTV-1 3 19:50" per booking in tv.qdx, sorted.
    QString storedBookings() const {
        // The file counts weekdays from 0 for Monday, so 周四 reads as 3 here, while the JSON of
        // update gives it as day 4. Sorting makes the result independent of file order.
        QStringList programs = BookingsXml::read(data.filePath(u"tv.qdx"_s)).programs;
        programs.sort();
        return programs.join(u", "_s);
    }

    TempDataFolder data;
    CliRunner runner;
};

TEST_F(CliBookingFollow, UpdateMovesTheBookingWithItsProgrammeAndReportsTheRestOnce) {
    ASSERT_EQ(updateTo(firstEdition).exitCode, 0);
    bookAll();

    const CliRun revised = updateTo(revisedEdition);
    ASSERT_EQ(revised.exitCode, 0) << revised.errText().toStdString();
    const QStringList out = revised.outLines();
    EXPECT_TRUE(out.contains(u"the booking CCTV-1 周四 19:45 智慧树 followed its programme to 19:50"_s))
        << revised.outText().toStdString();
    // indexOf gives -1 when the line is missing. The ASSERT below stops the test then, as
    // mid(heading + 1, 2) would otherwise compare the first two lines of the output.
    const qsizetype heading =
        out.indexOf(u"2 bookings whose programmes the new listings no longer hold, kept as they were:"_s);
    ASSERT_GE(heading, 0) << revised.outText().toStdString();
    EXPECT_EQ(out.mid(heading + 1, 2).join(u'|'), u"  CCTV-1 周四 20:30 天气预报|  CCTV-1 周四 21:00 动物世界"_s);

    // Three bookings are stored but two rows come back: no programme starts at 20:30 any more,
    // while the 21:00 booking shows whatever now runs at its time, under the new title.
    EXPECT_EQ(booked(), u"周四 19:50 智慧树, 周四 21:00 动物世界（重播）"_s);
    // The dropped programme's booking stays in the file as it was; the moved one left its old time.
    EXPECT_EQ(storedBookings(), u"CCTV-1 3 19:50, CCTV-1 3 20:30, CCTV-1 3 21:00"_s);

    // The same edition again: nothing moves, and what was lost was said already.
    const CliRun again = updateTo(revisedEdition, {u"--json"_s});
    ASSERT_EQ(again.exitCode, 0) << again.errText().toStdString();
    EXPECT_EQ(again.json().object().value(u"followed"_s).toArray(), QJsonArray());
    EXPECT_EQ(again.json().object().value(u"lost"_s).toArray(), QJsonArray());
    EXPECT_EQ(booked(), u"周四 19:50 智慧树, 周四 21:00 动物世界（重播）"_s);
}

TEST_F(CliBookingFollow, JsonNamesWhatFollowedAndWhatWasLost) {
    ASSERT_EQ(updateTo(firstEdition).exitCode, 0);
    bookAll();
    const CliRun revised = updateTo(revisedEdition, {u"--json"_s});
    ASSERT_EQ(revised.exitCode, 0) << revised.errText().toStdString();
    const QJsonObject result = revised.json().object();
    // The comparison is exact, so an extra key or a second entry fails it. The parentheses keep
    // the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(result.value(u"followed"_s).toArray(), (QJsonArray{QJsonObject{{u"channel"_s, u"CCTV-1"_s},
                                                                             {u"day"_s, 4},
                                                                             {u"time"_s, u"19:45"_s},
                                                                             {u"to"_s, u"19:50"_s},
                                                                             {u"title"_s, u"智慧树"_s}}}));
    EXPECT_EQ(result.value(u"lost"_s).toArray().size(), 2);
    // Counts the bookings that meet a programme in the new listings, 19:50 and 21:00, so a booking
    // can be lost and still count here, as the renamed 21:00 one does.
    EXPECT_EQ(result.value(u"booked"_s).toInt(), 2);
}

// An XMLTV guide of the week with CCTV-1's Thursday evening starting at the given times.
QByteArray guide(const QList<std::pair<const char*, const char*>>& programmes) {
    // Start times are four digits without a colon: "1945" becomes "20110414194500 +0800". Titles
    // go in unescaped, so they must not hold & or <.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                     "<channel id=\"cctv1.cn\"><display-name>CCTV-1</display-name></channel>\n";
    for (const auto& [start, title] : programmes)
        xml += QByteArray("<programme start=\"20110414") + start + "00 +0800\" channel=\"cctv1.cn\"><title>" + title +
               "</title></programme>\n";
    return xml + "</tv>\n";
}

TEST_F(CliBookingFollow, ImportOfARevisedGuideMovesTheBookingToo) {
    const QString map = data.write(u"map.ini"_s, "# none\n");
    // Both editions are written to the same guide.xml, so the second import reads the revised
    // guide from the path the first one used.
    const auto import = [&](const QByteArray& xml) {
        const QString path = data.write(u"guide.xml"_s, xml);
        return cli({u"import"_s, path, u"--map"_s, map});
    };
    const CliRun first = import(guide({{"1900", "新闻联播"}, {"1945", "智慧树"}, {"2030", "天气预报"}}));
    ASSERT_EQ(first.exitCode, 0) << first.errText().toStdString();
    const CliRun booking = cli({u"book"_s, u"CCTV-1"_s, u"周四"_s, u"19:45"_s});
    ASSERT_EQ(booking.exitCode, 0) << booking.errText().toStdString();

    const CliRun revised = import(guide({{"1900", "新闻联播"}, {"1950", "智慧树"}, {"2030", "天气预报"}}));
    ASSERT_EQ(revised.exitCode, 0) << revised.errText().toStdString();
    EXPECT_TRUE(revised.outLines().contains(u"the booking CCTV-1 周四 19:45 智慧树 followed its programme to 19:50"_s))
        << revised.outText().toStdString();
    EXPECT_EQ(booked(), u"周四 19:50 智慧树"_s);
    // A single entry shows that the booking was moved, not copied: 19:45 is gone from the file.
    EXPECT_EQ(storedBookings(), u"CCTV-1 3 19:50"_s);
}

} // namespace
