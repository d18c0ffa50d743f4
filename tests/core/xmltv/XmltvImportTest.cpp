/*
 * Runs whole XMLTV guides through XmltvImport and checks the results stage by stage: the report
 * that reading leaves, the listing text for a channel and week, and the week folders that install
 * writes into a ScheduleStore. A catalog and a mapper come first, then the import built on them,
 * then reading, and install last. Some tests load the installed week back with ListingLoader.
 * Stores sit in temporary folders and take their date from a ManualClock, so the current week does
 * not depend on the day of the run. Other tests expect refusals, and that a failed install changes
 * nothing.
 */
#include "core/xmltv/XmltvImport.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"
#include "core/schedule/WeekDetails.h"
#include "core/schedule/WeekOrigin.h"
#include "core/xmltv/ChannelMapper.h"

#include "support/FileSizeLimit.h"
#include "support/ManualClock.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

using namespace qarlin;
using qarlin::test::fixturePath;
using qarlin::test::ManualClock;
using qarlin::test::readFile;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh catalog, mapper and import, and nothing is read until it calls
// importFixture. The clock stands at Monday noon in the week 2026-7-13, so of the guide's two
// weeks the later one is current.
class SmallGuide : public ::testing::Test {
protected:
    SmallGuide() : m_mapper(m_catalog), m_import(m_catalog, m_mapper, m_clock.timeZone()) {}

    // ASSERT macros return from a void function and so cannot stand in the constructor. Reading
    // therefore sits in a helper, and a failure prints the import's own sentence.
    void importFixture() {
        ASSERT_TRUE(m_import.readFile(fixturePath(u"xmltv/small-guide.xml"_s))) << m_import.errorText().toStdString();
    }
    // Gives one channel's listing for the week that begins on the given Monday, decoded so it can
    // be compared as text. The result of findChannel is dereferenced unchecked, so the name must
    // be spelled as in the catalog.
    QString file(const char16_t* channel, QDate monday) const {
        return QString::fromUtf8(m_import.weeks().channelFile(*m_catalog.findChannel(channel), monday));
    }

    // The order of these members matters: C++ builds them from top to bottom, the mapper needs the
    // catalog, and the import needs all three above it.
    ManualClock m_clock{"Asia/Shanghai", u"2026-07-13 12:00"_s};
    ChannelCatalog m_catalog;
    ChannelMapper m_mapper;
    XmltvImport m_import;
};

TEST_F(SmallGuide, ListingFilesHoldEveryProgrammeUnderItsLocalDay) {
    importFixture();
    // Week keys carry no leading zeros, and here they come in date order. Sorted as text,
    // 2026-7-13 would stand before 2026-7-6, which is the order the folder listings in later tests
    // have.
    EXPECT_EQ(m_import.report().weeks, (QStringList{u"2026-7-6"_s, u"2026-7-13"_s}));
    // The week's first line, Sunday's late film with its Chinese title.
    EXPECT_EQ(file(u"CCTV-1", QDate(2026, 7, 6)),
              u"2026/7/6\n星期一\n星期二\n星期三\n星期四\n星期五\n星期六\n星期日\n23:30\t深夜电影\n"_s);
    // Sorted by start, the repeated 19:00 dropped, breaks made blanks, seconds kept.
    EXPECT_EQ(file(u"CCTV-1", QDate(2026, 7, 13)),
              u"2026/7/13\n星期一\n00:10\t午夜 新闻 第二行\n18:00\t晚间<特别>节目\n19:00\t新闻联播\n"
              u"星期二\n08:30:15\t朝闻天下\n星期三\n星期四\n星期五\n星期六\n星期日\n"_s);
    // CCTV-1 has 19:00 twice in the guide. One row stays in the listing above and the other is
    // counted here, so a dropped programme is still reported.
    EXPECT_EQ(m_import.report().duplicates, 1);
    // Channels without programmes still get their headers, so no old rows stay.
    EXPECT_EQ(file(u"CCTV-2", QDate(2026, 7, 13)), u"星期一\n星期二\n星期三\n星期四\n星期五\n星期六\n星期日\n"_s);
}

TEST_F(SmallGuide, ReportTellsWhoFedWhatAndWhatWasLeft) {
    importFixture();
    // Each entry reads name=id/programmes. CCTV-1 has 5: the film of the earlier week plus four
    // rows of the later one. The count thus spans both weeks and leaves out the repeated 19:00.
    QStringList fed;
    for (const ImportReport::Feed& feed : m_import.report().fed)
        fed.append(feed.catalogName + u'=' + feed.xmltvId + u'/' + QString::number(feed.programmes));
    // The second 湖南卫视 has more programmes and feeds the channel; the 5 and 高清 names map.
    EXPECT_EQ(fed,
              (QStringList{u"CCTV-1=cctv1.cn/5"_s, u"CCTV-5=c5/1"_s, u"CCTV-高清=ch/1"_s, u"湖南卫视=hunan-b/2"_s}));
    QStringList unused;
    // Three different reasons must show: a rival already feeds the same catalog channel, the name
    // fits several catalog channels, or it fits none. An ambiguous name feeds nothing rather than
    // the first candidate.
    for (const ImportReport::Unused& channel : m_import.report().unused)
        unused.append(channel.xmltvId + u": "_s + channel.reason);
    EXPECT_EQ(unused, (QStringList{u"hunan-a: another channel feeds 湖南卫视"_s,
                                   u"c4: ambiguous: CCTV-4（亚洲）, CCTV-4（美洲）, CCTV-4（欧洲）"_s,
                                   u"other: no catalog channel"_s}));
    // The four channels in the fed list are the ones with programmes, so the remaining catalog
    // channels must be reported as empty. Taking the difference keeps the check valid when the
    // catalog grows.
    EXPECT_EQ(m_import.report().emptyChannels.size(), m_catalog.channelCount() - 4);
}

TEST_F(SmallGuide, InstalledWeeksReadBackToTheGuidesStarts) {
    importFixture();
    const TempDataFolder data;
    const ScheduleStore store(data.path(), m_clock);
    ASSERT_TRUE(m_import.install(store)) << m_import.errorText().toStdString();
    // QDir sorts by name, so 2026-7-13 comes first. Hidden folders are asked for as well, so that
    // a leftover with a dot name would break the comparison.
    EXPECT_EQ(QDir(store.programsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{u"2026-7-13"_s, u"2026-7-6"_s}));

    const ListingLoader loader(store, m_clock.timeZone());
    // Loading fills the channels inside m_catalog, so the rows have to be looked up after this
    // call. The clock is in the week 2026-7-13, hence Current, and the film of the Sunday before
    // must not turn up among the rows.
    ASSERT_EQ(loader.loadAllListings(m_catalog), WeekUsed::Current);
    const Channel& cctv1 = *m_catalog.findChannel(u"CCTV-1");
    std::vector<std::pair<QString, std::int64_t>> rows;
    // A day's list also holds a header row, as the count for hunan below shows, and the filter
    // leaves the programmes. Walking the days in turn makes the comparison check the order of the
    // rows too.
    for (const DayList& day : cctv1.days)
        for (const DayRow& entry : day)
            if (entry->isBookable())
                rows.emplace_back(entry->title, entry->start);
    // Starts are compared as absolute seconds, so a row shifted by a zone or put on a wrong day
    // fails even if its text is right. The 15 seconds of the Tuesday row must survive the way
    // through the file.
    const std::vector<std::pair<QString, std::int64_t>> expected = {
        {u"午夜 新闻 第二行"_s, m_clock.localSecs(u"2026-07-13 00:10"_s)},
        {u"晚间<特别>节目"_s, m_clock.localSecs(u"2026-07-13 18:00"_s)},
        {u"新闻联播"_s, m_clock.localSecs(u"2026-07-13 19:00"_s)},
        {u"朝闻天下"_s, m_clock.localSecs(u"2026-07-14 08:30:15"_s)}};
    EXPECT_EQ(rows, expected);
    const Channel& hunan = *m_catalog.findChannel(u"湖南卫视");
    ASSERT_EQ(hunan.days[0].size(), 3U); // header + 2 rows
    EXPECT_EQ(hunan.days[0][1]->title, u"天天向上"_s);
}

// Stops, sub-titles, descriptions, categories, episode numbers and ratings come back by channel,
// day and start; a row the guide says nothing more of has no details.
TEST_F(SmallGuide, DetailsComeBackByChannelDayAndStart) {
    importFixture();
    const TempDataFolder data;
    const ScheduleStore store(data.path(), m_clock);
    ASSERT_TRUE(m_import.install(store)) << m_import.errorText().toStdString();
    // The lookups below test the way through the store, not the import's memory: install writes
    // the details beside the listings, and this load hangs them on the channels. It has to follow
    // install.
    ListingLoader(store, m_clock.timeZone()).loadAllListings(m_catalog);
    const Channel& cctv1 = *m_catalog.findChannel(u"CCTV-1");
    ASSERT_TRUE(cctv1.details);

    // The whole struct is compared, so a field not set here must come back at its default. The
    // 19:00 row therefore expects no duration, while the midnight row expects 50 * 60 = 3000
    // seconds and no categories.
    ProgramDetails news;
    news.subTitle = u"第 1 集"_s;
    news.description = u"国内外要闻。第二句"_s; // the markup inside is skipped
    news.categories = {u"新闻"_s, u"News"_s};
    news.episodeSystem = u"xmltv_ns"_s;
    news.episode = u"0.0."_s;
    news.ratingSystem = u"CN"_s;
    news.rating = u"G"_s;
    // The day is an index that starts with 0 for Monday, and the start is the text of the listing
    // row, with seconds where the row has them. Day 1 with 08:30:15 below is thus the Tuesday row.
    EXPECT_EQ(cctv1.details->find(u"CCTV-1", 0, u"19:00"), news);
    ProgramDetails midnight;
    midnight.duration = 50 * 60;
    midnight.description = u"ignored & skipped"_s;
    EXPECT_EQ(cctv1.details->find(u"CCTV-1", 0, u"00:10"), midnight);
    EXPECT_EQ(cctv1.details->find(u"CCTV-1", 0, u"18:00")->duration, 90 * 60);
    EXPECT_FALSE(cctv1.details->find(u"CCTV-1", 1, u"08:30:15"));
    EXPECT_FALSE(cctv1.details->find(u"湖南卫视", 0, u"20:00"));
    // The previous week's Sunday film stops at 00:10, when the next row begins anyway.
    EXPECT_TRUE(QFile::exists(store.programsFolder() + u"/2026-7-6/details.tsv"_s));

    // A guide without details leaves the week as it always was: no side file.
    const QByteArray plain =
        "<tv><channel id=\"c\"><display-name>CCTV1</display-name></channel>"
        "<programme start=\"20260713190000 +0800\" channel=\"c\"><title>新闻</title></programme></tv>";
    QBuffer buffer;
    buffer.setData(plain);
    buffer.open(QIODevice::ReadOnly);
    // This guide has a programme on Monday alone, so Monday is replaced on all channels and its
    // details go. Tuesday stays, being from an install in the same zone, but its row has no
    // details, so nothing is left to put into a side file.
    XmltvImport bare(m_catalog, m_mapper, m_clock.timeZone());
    ASSERT_TRUE(bare.read(buffer)) << bare.errorText().toStdString();
    ASSERT_TRUE(bare.install(store)) << bare.errorText().toStdString();
    EXPECT_TRUE(QFile::exists(store.programsFolder() + u"/2026-7-13/01.txt"_s));
    EXPECT_FALSE(QFile::exists(store.programsFolder() + u"/2026-7-13/details.tsv"_s));
}

TEST_F(SmallGuide, ReinstallReplacesTheWeekWholeAndLeavesOtherFiles) {
    importFixture();
    const TempDataFolder data;
    const ScheduleStore store(data.path(), m_clock);
    // The first file lies inside a week folder that the install replaces, the second outside the
    // programs folder. One must vanish and the other keep its bytes, and the programs folder must
    // end with two entries, one for each week of the guide.
    const QString stale = data.write(u"programs/2026-7-13/stale.txt"_s, "old");
    const QString bookings = data.write(u"tv.qdx"_s, "<tv><user/><fixed/></tv>");
    ASSERT_TRUE(m_import.install(store));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_EQ(readFile(bookings), QByteArray("<tv><user/><fixed/></tv>"));
    EXPECT_TRUE(QFile::exists(store.programsFolder() + u"/2026-7-13/01.txt"_s));
    // No staging folder stays behind.
    EXPECT_EQ(QDir(store.programsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
}

// The user's mapping file outranks the built-in names, even against a channel that comes first
// and has more programmes.
TEST(XmltvImportFeeders, TheMappingFileBeatsTheBuiltInNames) {
    const ChannelCatalog catalog;
    const TempDataFolder folder;
    ChannelMapper mapper(catalog);
    QString error;
    // The left side is the guide's channel id, the right side the catalog name. The file has to be
    // loaded before the guide is read, because the mapper takes part in choosing who feeds CCTV-1.
    ASSERT_TRUE(mapper.loadUserFile(folder.write(u"map.ini"_s, "b = CCTV-1\n"), &error)) << error.toStdString();
    XmltvImport import(catalog, mapper, QTimeZone("Asia/Shanghai"));
    QByteArray guide = "<tv><channel id=\"a\"><display-name>CCTV1综合</display-name></channel>"
                       "<channel id=\"b\"><display-name>Beta</display-name></channel>";
    // Gives channel a three programmes, at 08:00, 09:00 and 10:00, against one for b. By order and
    // by count a would win, so a result of b/1 can come from the mapping alone.
    for (const char* hour : {"08", "09", "10"})
        guide += QByteArray("<programme start=\"20260713") + hour +
                 "0000 +0800\" channel=\"a\"><title>built-in</title></programme>";
    guide += "<programme start=\"20260713190000 +0800\" channel=\"b\"><title>mapped</title></programme></tv>";
    QBuffer buffer(&guide);
    buffer.open(QIODevice::ReadOnly);
    ASSERT_TRUE(import.read(buffer)) << import.errorText().toStdString();

    QStringList fed;
    for (const ImportReport::Feed& feed : import.report().fed)
        fed.append(feed.catalogName + u'=' + feed.xmltvId + u'/' + QString::number(feed.programmes));
    EXPECT_EQ(fed.join(u", "_s).toStdString(), "CCTV-1=b/1");
    QStringList unused;
    // The count is added to the reason here: a channel that loses its place still reports its 3
    // programmes, so the user can see how much was left out.
    for (const ImportReport::Unused& channel : import.report().unused)
        unused.append(channel.xmltvId + u": "_s + channel.reason + u'/' + QString::number(channel.programmes));
    EXPECT_EQ(unused.join(u", "_s).toStdString(), "a: another channel feeds CCTV-1/3");
}

// A disk that fills while the weeks are written: the store keeps every week it had, none is
// replaced, no staging folder stays, and the sentence says what was kept.
struct FillingDiskCase {
    const char* name;
    // Must be in name order, 2026-7-13 before 2026-7-6, because the test compares it with a sorted
    // folder listing.
    QStringList installedBefore; // week keys whose 01.txt holds "old <key>"
    const char16_t* kept;        // the end of the sentence
};

// GoogleTest finds this overload through the argument's type and prints the case's name. Without
// it a failure would show the raw bytes of the struct.
void PrintTo(const FillingDiskCase& c, std::ostream* os) {
    *os << c.name;
}

class XmltvImportOnAFillingDisk : public ::testing::TestWithParam<FillingDiskCase> {};

TEST_P(XmltvImportOnAFillingDisk, InstallsAllWeeksOrNone) {
    const ChannelCatalog catalog;
    const ChannelMapper mapper(catalog);
    XmltvImport import(catalog, mapper, QTimeZone("Asia/Shanghai"));
    // The current week first, then one whose listing file outgrows what the disk takes.
    QByteArray guide = "<tv><channel id=\"1\"><display-name>CCTV1</display-name></channel>"
                       "<programme start=\"20260707190000 +0800\" channel=\"1\"><title>a</title></programme>"
                       "<programme start=\"20260714190000 +0800\" channel=\"1\"><title>" +
                       QByteArray(400, 'b') + "</title></programme></tv>";
    QBuffer buffer(&guide);
    buffer.open(QIODevice::ReadOnly);
    ASSERT_TRUE(import.read(buffer)) << import.errorText().toStdString();
    // Both weeks must have been read. With one week there would be no finished week for a failing
    // second one to undo.
    ASSERT_EQ(import.report().weeks, (QStringList{u"2026-7-6"_s, u"2026-7-13"_s}));

    const TempDataFolder data;
    const ManualClock clock{"Asia/Shanghai", u"2026-07-08 12:00"_s};
    const ScheduleStore store(data.path(), clock);
    // Each seeded file carries its own week key, so the last loop can tell an untouched week from
    // a replaced or swapped one, which the folder names alone would not show.
    for (const QString& key : GetParam().installedBefore)
        data.write(u"programs/"_s + key + u"/01.txt"_s, "old " + key.toUtf8());
    bool installed = true;
    {
        // The cap is 300 bytes a file. The first week's 01.txt needs 87: 9 for the date line, 70
        // for seven day names in UTF-8 and 8 for the row. The second has a title of 400 bytes and
        // cannot fit. So one week is written before the failure and must still not be installed.
        // The block ends the cap before the checks run.
        const qarlin::test::FileSizeLimit disk(300);
        installed = import.install(store);
    }
    EXPECT_FALSE(installed);
    EXPECT_TRUE(import.errorText().contains(u"01.txt"_s)) << import.errorText().toStdString();
    // The start of the sentence may vary with the system's message, so its end is compared, and
    // the check above asks just for the name of the file that failed.
    EXPECT_TRUE(import.errorText().endsWith(QString::fromUtf16(GetParam().kept))) << import.errorText().toStdString();
    EXPECT_EQ(QDir(store.programsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              GetParam().installedBefore);
    for (const QString& key : GetParam().installedBefore)
        EXPECT_EQ(readFile(store.programsFolder() + u'/' + key + u"/01.txt"_s), "old " + key.toUtf8());
}

// The sentence lists the kept weeks in the same name order as the folders. With an empty store it
// ends after the first clause, as there is no week to speak of.
INSTANTIATE_TEST_SUITE_P(
    Table, XmltvImportOnAFillingDisk,
    ::testing::Values(FillingDiskCase{"BothWeeksInstalled",
                                      {u"2026-7-13"_s, u"2026-7-6"_s},
                                      u"; nothing was installed, and the installed weeks stay as they were "
                                      u"(2026-7-13, 2026-7-6)"},
                      FillingDiskCase{"OnlyTheCurrentWeekInstalled",
                                      {u"2026-7-6"_s},
                                      u"; nothing was installed, and the installed weeks stay as they were "
                                      u"(2026-7-6)"},
                      FillingDiskCase{"NothingInstalled", {}, u"; nothing was installed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmltvImportLimits, TitleIsCutToTheLineLimitBetweenCharacters) {
    const QString longTitle = QString(600, u'长') + u"尾"_s;
    // A listing line may have 511 characters. The time takes 5, given as the second argument, and
    // the tab 1, which leaves 505 for the title. Of the 601 characters the last 96 go.
    const QString cut = ListingWeeks::rowTitle(longTitle, 5);
    EXPECT_EQ(cut.size(), 511 - 6);
    // An astral character on the cut is left out whole rather than split.
    QString astral = QString(504, u'x') + QString::fromUtf16(u"\U0001F4FA") + u"y"_s;
    // The character takes two UTF-16 units, at 504 and 505. A plain cut at 505 would keep the
    // first half alone, so the title ends one unit earlier, at 504.
    const QString astralCut = ListingWeeks::rowTitle(astral, 5);
    EXPECT_EQ(astralCut, QString(504, u'x'));
}

TEST(XmltvImportLimits, AGuideSpanningTooManyWeeksIsRefused) {
    const ChannelCatalog catalog;
    const ChannelMapper mapper(catalog);
    XmltvImport import(catalog, mapper, QTimeZone("Asia/Shanghai"));
    // One programme in each of 17 weeks.
    QByteArray guide = "<tv><channel id=\"1\"><display-name>CCTV1</display-name></channel>";
    // The loop includes maxWeeks itself and so makes one week more than allowed. 2026-01-05 is a
    // Monday, and steps of 7 days put each programme into a week of its own: 20260105, 20260112
    // and so on.
    for (int week = 0; week <= XmltvImport::maxWeeks; ++week)
        guide += "<programme start=\"" + QDate(2026, 1, 5).addDays(7 * week).toString(u"yyyyMMdd"_s).toLatin1() +
                 "190000 +0800\" channel=\"1\"><title>a</title></programme>";
    guide += "</tv>";
    QBuffer buffer(&guide);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(import.read(buffer));
    EXPECT_TRUE(import.errorText().contains(u"weeks"_s)) << import.errorText().toStdString();
}

TEST(XmltvImportLimits, AGuideWithEndlesslyManyChannelsIsRefused) {
    const ChannelCatalog catalog;
    const ChannelMapper mapper(catalog);
    // The channel count must be refused both when a programme follows the channels and when the
    // guide ends right after them, so the check cannot hang on a programme being there.
    for (const bool withProgramme : {false, true}) {
        XmltvImport import(catalog, mapper, QTimeZone("Asia/Shanghai"));
        QByteArray guide = "<tv>";
        // The loop runs from 0 to maxChannels inclusive, one channel over the limit. The channels
        // have no names, so it is their number that is refused and not the room their names take.
        for (qsizetype c = 0; c <= XmltvImport::maxChannels; ++c)
            guide += "<channel id=\"" + QByteArray::number(c) + "\"/>";
        if (withProgramme)
            guide += "<programme start=\"20260713190000\" channel=\"x\"><title>a</title></programme>";
        guide += "</tv>";
        QBuffer buffer(&guide);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_FALSE(import.read(buffer));
        EXPECT_TRUE(import.errorText().contains(u"channels"_s)) << import.errorText().toStdString();
    }
}

// What the import keeps while it reads is bounded: ids, names and the rows of catalog channels
// count, programmes of channels that map to none do not.
struct KeptCase {
    const char* name;
    QByteArray guide;
    const char16_t* says; // empty: imported
};

void PrintTo(const KeptCase& c, std::ostream* os) {
    *os << c.name;
}

QByteArray programmes(const char* channel, int count, qsizetype titleLength) {
    QByteArray rows;
    // The number fills the last five digits of the start: 0 gives 20260713110000 and 39 gives
    // 20260713110039. The rows are a second apart and none repeats another. Counts above 60 would
    // run into second 60, which is no time. One row a line makes the line in an error predictable.
    for (int i = 0; i < count; ++i)
        rows += "<programme start=\"202607131" + QByteArray::number(10000 + i) + " +0800\" channel=\"" + channel +
                "\"><title>" + QByteArray(titleLength, 'x') + "</title></programme>\n";
    return rows;
}

const QByteArray twoChannels = "<tv>\n<channel id=\"1\"><display-name>CCTV1</display-name></channel>\n"
                               "<channel id=\"n\"><display-name>Nowhere TV</display-name></channel>\n";

class KeptBytes : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptBytes, AreBoundedWhileReading) {
    const ChannelCatalog catalog;
    const ChannelMapper mapper(catalog);
    XmltvLimits limits;
    // This is the 65536 that the expected sentences quote. It is small enough for a few dozen long
    // titles to pass it.
    limits.keptBytes = 64 * 1024;
    XmltvImport import(catalog, mapper, QTimeZone("Asia/Shanghai"), limits);
    // QBuffer wants a pointer to an array it may change, and the test parameter is const, so the
    // guide is copied first.
    QByteArray guide = GetParam().guide;
    QBuffer buffer(&guide);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const bool read = import.read(buffer);
    if (QStringView(GetParam().says).isEmpty()) {
        EXPECT_TRUE(read) << import.errorText().toStdString();
    } else {
        EXPECT_FALSE(read);
        EXPECT_EQ(import.errorText().toStdString(), QString::fromUtf16(GetParam().says).toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeptBytes,
    ::testing::Values(
        // 40 titles of 1000 characters are 80 000 bytes as UTF-16.
        KeptCase{"long_titles_of_a_catalog_channel", twoChannels + programmes("1", 40, 1000) + "</tv>",
                 u"the guide's channels and programmes of catalog channels take more than 65536 bytes to keep "
                 u"(line 36)"},
        KeptCase{"long_titles_of_a_channel_without_a_match", twoChannels + programmes("n", 40, 1000) + "</tv>", u""},
        KeptCase{"short_titles_of_a_catalog_channel", twoChannels + programmes("1", 40, 100) + "</tv>", u""},
        // The names are kept for every channel, matched or not; the next programme stops the reading.
        KeptCase{"long_channel_names",
                 []() -> QByteArray {
                     QByteArray guide = "<tv>\n";
                     for (int c = 0; c < 40; ++c)
                         guide += "<channel id=\"c" + QByteArray::number(c) + "\"><display-name>" +
                                  QByteArray(1000, 'n') + "</display-name></channel>\n";
                     return guide + programmes("c1", 1, 1) + "</tv>";
                 }(),
                 u"the guide's channels and programmes of catalog channels take more than 65536 bytes to keep "
                 u"(line 42)"}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

TEST(XmltvImportZones, DaysFollowTheLocalCalendarAcrossSummerTime) {
    // 2026-03-29 02:00 Berlin goes to 03:00; the guide gives UTC times.
    const ChannelCatalog catalog;
    const ChannelMapper mapper(catalog);
    XmltvImport import(catalog, mapper, QTimeZone("Europe/Berlin"));
    // Berlin is one hour ahead of UTC until the change and two after it. So 22:30 becomes Saturday
    // 23:30, 23:30 becomes Sunday 00:30, and 01:30 becomes 03:30. The last, 22:00 UTC, is Monday
    // 00:00 in summer time; with the winter offset it would be Sunday 23:00.
    QByteArray guide = "<tv><channel id=\"1\"><display-name>CCTV1</display-name></channel>"
                       "<programme start=\"20260328223000 +0000\" channel=\"1\"><title>Sat</title></programme>"
                       "<programme start=\"20260328233000 +0000\" channel=\"1\"><title>Sun1</title></programme>"
                       "<programme start=\"20260329013000 +0000\" channel=\"1\"><title>Sun2</title></programme>"
                       "<programme start=\"20260329220000 +0000\" channel=\"1\"><title>Mon</title></programme></tv>";
    QBuffer buffer(&guide);
    buffer.open(QIODevice::ReadOnly);
    ASSERT_TRUE(import.read(buffer)) << import.errorText().toStdString();
    EXPECT_EQ(
        QString::fromUtf8(import.weeks().channelFile(*catalog.findChannel(u"CCTV-1"), QDate(2026, 3, 23))),
        u"2026/3/23\n星期一\n星期二\n星期三\n星期四\n星期五\n星期六\n23:30\tSat\n星期日\n00:30\tSun1\n03:30\tSun2\n"_s);
    // The programme at Monday midnight opens a second week. If days were taken from UTC or from a
    // fixed offset, this list would have a single entry.
    EXPECT_EQ(import.report().weeks, (QStringList{u"2026-3-23"_s, u"2026-3-30"_s}));
}

} // namespace

namespace {

// A rolling guide's new edition: the installed week's days it has no programme on (the week's
// past days) stay, when the installed rows were written in the import's zone or came from an
// archive (no origin); days it covers are replaced whole, on every channel.
struct EditionCase {
    const char* name;
    const char* installedZone; // nullptr: no origin file (an archive's week)
    bool pastDaysKept;
};

void PrintTo(const EditionCase& c, std::ostream* os) {
    *os << c.name;
}

class XmltvImportEdition : public ::testing::TestWithParam<EditionCase> {};

TEST_P(XmltvImportEdition, KeepsTheInstalledDaysTheGuideLacksOnlyInTheSameZone) {
    // Tuesday noon. Monday is the past day that the guide below no longer has, and Tuesday the day
    // that it covers.
    const ManualClock clock{"Asia/Shanghai", u"2026-07-14 12:00"_s};
    const ChannelCatalog catalog;
    const ChannelMapper mapper(catalog);
    const TempDataFolder data;
    const ScheduleStore store(data.path(), clock);
    data.write(u"programs/2026-7-13/01.txt"_s,
               "2026/7/13\n星期一\n07:00\t旧早间\n星期二\n09:00\t旧节目\n星期三\n星期四\n星期五\n星期六\n星期日\n");
    // A second channel, which the guide does not mention. Its Monday must share the fate of
    // CCTV-1's Monday, since days are kept or replaced for the whole week folder and not channel
    // by channel.
    data.write(u"programs/2026-7-13/02.txt"_s,
               "星期一\n08:00\t旧体育\n星期二\n星期三\n星期四\n星期五\n星期六\n星期日\n");
    // The day column counts from 1, while the entries read back below count from 0: day 1 at 07:00
    // comes back as 0 07:00.
    data.write(u"programs/2026-7-13/details.tsv"_s, "qarlin-details\t1\n"
                                                    "CCTV-1\t1\t07:00\t\t\t旧早间的介绍\t\t\t\t\n"
                                                    "CCTV-1\t2\t09:00\t\t\t旧节目的介绍\t\t\t\t\n");
    // Without an origin the week counts as an archive's, and its days can be kept. The source and
    // time written here differ from those given to install, so a stale origin would be noticed at
    // the end.
    if (GetParam().installedZone != nullptr) {
        const WeekOrigin installed{QString::fromLatin1(GetParam().installedZone), u"old"_s, 1};
        ASSERT_TRUE(installed.write(store.programsFolder() + u"/2026-7-13"_s));
    }

    XmltvImport import(catalog, mapper, clock.timeZone());
    QByteArray guide = "<tv><channel id=\"a\"><display-name>CCTV-1</display-name></channel>"
                       "<programme start=\"20260714200000 +0800\" channel=\"a\"><title>新节目</title>"
                       "<desc>新节目的介绍</desc></programme></tv>";
    QBuffer buffer(&guide);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ASSERT_TRUE(import.read(buffer)) << import.errorText().toStdString();
    ASSERT_TRUE(import.install(store, u"https://epg.example/guide.xml"_s, 1784000000))
        << import.errorText().toStdString();

    const QString week = store.programsFolder() + u"/2026-7-13/"_s;
    // The old Tuesday row at 09:00 is expected in no case, because the guide has a programme that
    // day. With rows from another zone Monday goes as well, as their times would mean something
    // else in the new zone.
    const QByteArray monday1 = GetParam().pastDaysKept ? "07:00\t旧早间\n" : "";
    const QByteArray monday2 = GetParam().pastDaysKept ? "08:00\t旧体育\n" : "";
    EXPECT_EQ(readFile(week + u"01.txt"_s),
              "2026/7/13\n星期一\n" + monday1 + "星期二\n20:00\t新节目\n星期三\n星期四\n星期五\n星期六\n星期日\n");
    EXPECT_EQ(readFile(week + u"02.txt"_s), "星期一\n" + monday2 + "星期二\n星期三\n星期四\n星期五\n星期六\n星期日\n");
    // A kept day keeps its rows' details; a covered day has the guide's.
    QStringList described;
    WeekDetails::inFolder(week)->forEach([&](const WeekDetails::Entry& entry) {
        described.append(QString::number(entry.dayIndex) + u' ' + entry.timeText + u' ' + entry.details.description);
    });
    // Sorting makes the check independent of the order in which forEach visits the entries.
    // Monday's line begins with 0, so it belongs in front of Tuesday's in the expected list.
    described.sort();
    QStringList expected{u"1 20:00 新节目的介绍"_s};
    if (GetParam().pastDaysKept)
        expected.prepend(u"0 07:00 旧早间的介绍"_s);
    EXPECT_EQ(described, expected);
    // The new edition records the zone it was written in, where from and when.
    const std::optional<WeekOrigin> origin = WeekOrigin::read(week);
    // The origin is there in all three cases, also where the old week had none. The next import of
    // this week compares its zone with the one recorded here.
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(origin->zone, u"Asia/Shanghai"_s);
    EXPECT_EQ(origin->source, u"https://epg.example/guide.xml"_s);
    EXPECT_EQ(origin->importedAt, 1784000000);
}

// The import runs in Asia/Shanghai, so the second case matches its zone and the third does not.
const EditionCase editionCases[] = {
    {"FromAnArchive", nullptr, true},
    {"SameZone", "Asia/Shanghai", true},
    {"OtherZone", "Europe/Berlin", false},
};

INSTANTIATE_TEST_SUITE_P(Table, XmltvImportEdition, ::testing::ValuesIn(editionCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
