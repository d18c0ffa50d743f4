/*
 * Runs listing files from disk through ListingLoader and checks the rows that end up in the
 * channels. Most tests write bytes into a temporary data folder, load them into one channel or a
 * whole catalog, and compare titles, start times or row counts. Whole weeks are also read in two
 * steps: readAllListings collects rows without touching the catalog, and applyListings then moves
 * them in. The clock stands at 2011-04-13, so the current week is the folder 2011-4-11 and the
 * next one 2011-4-18. The expected start times count from 1302451200, which is Monday 2011-04-11
 * 00:00 in Shanghai.
 */
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ListingParser.h"
#include "core/schedule/ScheduleStore.h"

#include "support/ManualClock.h"
#include "support/TempDataFolder.h"
#include "support/TextEncodings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace qarlin;
using qarlin::test::gb18030;
using qarlin::test::ManualClock;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;

namespace {

const QString sampleListing = u"2011/4/11\n星期一\n19:00\t新闻联播\n星期二\n07:30 朝闻天下\n"_s;

QByteArray encode(const QString& text, QStringConverter::Encoding encoding, bool bom) {
    // Without WriteBom the encoder emits no mark, so the flag is what separates the marked cases
    // from plain ones.
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

// Flattens the days in order, Monday first. Date and weekday lines are rows too, so sampleListing
// gives five titles for its two programmes.
QStringList titles(const Channel& channel) {
    QStringList result;
    for (const DayList& day : channel.days)
        for (const DayRow& entry : day)
            result << entry->title;
    return result;
}

// Members are initialised in the order declared: the store needs the folder and clock, the loader
// needs the store, and cctv1 refers into catalog. Moving one above what it depends on would use it
// before it is built.
class ListingLoaderTest : public ::testing::Test {
protected:
    ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    TempDataFolder data;
    ScheduleStore store{data.path(), clock};
    ListingLoader loader{store, clock.timeZone()};
    ChannelCatalog catalog;
    Channel& cctv1 = *catalog.findChannel(u"CCTV-1");

    // Reuses one file name, so a second call replaces the earlier listing. The file lies outside
    // programs/ and therefore creates no week folder.
    QString writeListing(const QByteArray& bytes) { return data.write(u"listing.txt"_s, bytes); }
};

struct EncodingCase {
    const char* name;
    QByteArray bytes;
};

// GoogleTest finds this by the argument's namespace and prints the name instead of the raw bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

class ListingEncodings : public ListingLoaderTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(ListingEncodings, EveryAcceptedEncodingGivesTheSameRows) {
    loader.loadChannel(cctv1, writeListing(GetParam().bytes), store.currentWeekBase());
    EXPECT_EQ(titles(cctv1), (QStringList{u"2011/4/11"_s, u"星期一"_s, u"新闻联播"_s, u"星期二"_s, u"朝闻天下"_s}));
    ASSERT_EQ(cctv1.days[1].size(), 2u);
    // Tuesday 07:30 is one day and 27000 seconds after the week's base, 1302564600. A wrong day or
    // time zone would shift it even with the titles right.
    EXPECT_EQ(cctv1.days[1][1]->start, 1302451200 + 86400 + 7 * 3600 + 30 * 60);
}

// The NulBytes case passes an explicit length because a QByteArray made from the bare literal
// would stop at the first NUL; the - 1 drops the literal's own terminator. Case names become part
// of the test names, so they must be unique and free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, ListingEncodings,
    ::testing::Values(
        EncodingCase{"Utf8", sampleListing.toUtf8()},
        EncodingCase{"Utf8Bom", encode(sampleListing, QStringConverter::Utf8, true)},
        EncodingCase{"Utf16LeBom", encode(sampleListing, QStringConverter::Utf16LE, true)},
        EncodingCase{"Utf16BeBom", encode(sampleListing, QStringConverter::Utf16BE, true)},
        EncodingCase{"Gb18030", gb18030(sampleListing)},
        // The encoding is decided per line: one GB18030 line spoils none of the others.
        EncodingCase{"Utf8WithOneGb18030Line",
                     u"2011/4/11\n星期一\n19:00\t新闻联播\n星期二\n"_s.toUtf8() + gb18030(u"07:30 朝闻天下\n"_s)},
        EncodingCase{"Gb18030WithOneUtf8Line",
                     gb18030(u"2011/4/11\n星期一\n19:00\t新闻联播\n"_s) + u"星期二\n07:30 朝闻天下\n"_s.toUtf8()},
        EncodingCase{"CrLf", QString(sampleListing).replace(u"\n"_s, u"\r\n"_s).toUtf8()},
        EncodingCase{"NulBytes",
                     QByteArray("2011/4/11\n\0星期一\n19:00\t新闻\0联播\n星期二\n07:30 朝闻天下\n",
                                sizeof("2011/4/11\n\0星期一\n19:00\t新闻\0联播\n星期二\n07:30 朝闻天下\n") - 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListingLoaderTest, InvalidUtf8MixedWithGb18030IsReadAsGb18030) {
    const QByteArray bytes = gb18030(u"星期三\n20:00 电影"_s) + "\xff\n";
    loader.loadChannel(cctv1, writeListing(bytes), store.currentWeekBase());
    ASSERT_EQ(cctv1.days[2].size(), 2u);
    EXPECT_EQ(cctv1.days[2][0]->title, u"星期三");
    // Only the start is compared, which leaves open what the stray 0xFF byte turns into.
    EXPECT_TRUE(cctv1.days[2][1]->title.startsWith(u"电影"_s));
}

TEST_F(ListingLoaderTest, MissingFileLeavesTheChannelAsItWas) {
    loader.loadChannel(cctv1, writeListing(sampleListing.toUtf8()), store.currentWeekBase());
    const QStringList before = titles(cctv1);
    loader.loadChannel(cctv1, data.filePath(u"no-such-file.txt"_s), store.currentWeekBase());
    EXPECT_EQ(titles(cctv1), before);
    loader.loadChannel(cctv1, data.path(), store.currentWeekBase()); // a folder does not read as a file
    EXPECT_EQ(titles(cctv1), before);
}

// The second listing has only a Friday, so the Monday and Tuesday rows of the first must vanish
// although nothing replaces them.
TEST_F(ListingLoaderTest, ReloadReplacesEveryDay) {
    loader.loadChannel(cctv1, writeListing(sampleListing.toUtf8()), store.currentWeekBase());
    loader.loadChannel(cctv1, writeListing("星期五\n10:00 新\n"), store.currentWeekBase());
    EXPECT_EQ(titles(cctv1), (QStringList{u"星期五"_s, u"新"_s}));
}

// List rows and searches hold entries across a reload; they must stay readable (run under ASan).
TEST_F(ListingLoaderTest, EntriesHeldElsewhereSurviveAReload) {
    loader.loadChannel(cctv1, writeListing(sampleListing.toUtf8()), store.currentWeekBase());
    // These copies keep the old Monday entries alive once the channel drops its own; raw may be
    // read only until listRows is cleared.
    std::vector<EntryPtr> listRows(cctv1.days[0].begin(), cctv1.days[0].end());
    const ProgramEntry* raw = listRows.back().get();
    loader.loadChannel(cctv1, writeListing("星期一\n08:00 换了\n"), store.currentWeekBase());
    EXPECT_EQ(raw->title, u"新闻联播");
    EXPECT_EQ(cctv1.days[0].back()->title, u"换了");
    listRows.clear();
}

struct BadInputCase {
    const char* name;
    QByteArray bytes;
    std::size_t entries;
};

void PrintTo(const BadInputCase& c, std::ostream* os) {
    *os << c.name;
}

class ListingBadInput : public ListingLoaderTest, public ::testing::WithParamInterface<BadInputCase> {};

// Counts over the whole week, since the day a piece lands in is not what these cases are about.
TEST_P(ListingBadInput, EveryNonBlankPieceIsOneEntry) {
    loader.loadChannel(cctv1, writeListing(GetParam().bytes), store.currentWeekBase());
    std::size_t count = 0;
    for (const DayList& day : cctv1.days)
        count += day.size();
    EXPECT_EQ(count, GetParam().entries);
}

QByteArray garbage() {
    QByteArray bytes(64 * 1024, '\0');
    QRandomGenerator generator(42);
    // The upper bound is exclusive, so the bytes run from 1 to 255 and no NUL occurs. The fixed
    // seed gives the same bytes on each run.
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(1, 256));
    // With no line feed left, the 64 KiB cannot be split at line ends and have to be cut by
    // length.
    bytes.replace('\n', 'x');
    return bytes;
}

TEST_F(ListingLoaderTest, BinaryGarbageGivesPiecesOfAtMost511) {
    loader.loadChannel(cctv1, writeListing(garbage()), store.currentWeekBase());
    EXPECT_FALSE(cctv1.days[0].empty());
    for (const DayList& day : cctv1.days)
        for (const DayRow& entry : day)
            EXPECT_LE(entry->title.size() + entry->timeText.size(), ListingParser::maxPieceLength);
}

// 511 * 2052 is 1048572, which leaves 4 characters of the mebibyte for one more piece: 2053
// entries. Adding 510 before the division rounds it up.
INSTANTIATE_TEST_SUITE_P(
    Table, ListingBadInput,
    ::testing::Values(BadInputCase{"Empty", QByteArray(), 0}, BadInputCase{"OnlyBlankLines", "\n \n\t\t\n\r\n", 0},
                      // 1 MiB of one ASCII character on one line: ceil(1048576 / 511) pieces.
                      BadInputCase{"OneMebibyteLine", QByteArray(1024 * 1024, 'a'), (1024 * 1024 + 510) / 511}),
    [](const auto& info) { return std::string(info.param.name); });

// Both weeks are present, so this also shows that the current one wins over the next.
TEST_F(ListingLoaderTest, LoadsTheCurrentWeekWhenItsFolderExists) {
    data.write(u"programs/2011-4-11/01.txt"_s, "星期三\n20:00 本周\n");
    data.write(u"programs/2011-4-18/01.txt"_s, "星期三\n20:00 下周\n");
    EXPECT_EQ(loader.loadAllListings(catalog), WeekUsed::Current);
    ASSERT_EQ(cctv1.days[2].size(), 2u);
    EXPECT_EQ(cctv1.days[2][1]->title, u"本周");
    EXPECT_EQ(cctv1.days[2][1]->start, 1302451200 + 2 * 86400 + 20 * 3600);
}

TEST_F(ListingLoaderTest, FallsBackToTheNextWeekWithItsBase) {
    data.write(u"programs/2011-4-18/湖北卫视hubei.txt"_s, "星期一\n20:00 下周\n");
    EXPECT_EQ(loader.loadAllListings(catalog), WeekUsed::Next);
    const Channel& hubei = *catalog.findChannel(u"湖北卫视");
    ASSERT_EQ(hubei.days[0].size(), 2u);
    // The base moves with the folder: Monday 20:00 of the following week is 1303128000. Keeping
    // the current week's base would put the programme seven days early.
    EXPECT_EQ(hubei.days[0][1]->start, 1302451200 + 7 * 86400 + 20 * 3600);
    EXPECT_TRUE(cctv1.days[0].empty());
}

TEST_F(ListingLoaderTest, MissingWeekFolderKeepsEveryChannel) {
    loader.loadChannel(cctv1, writeListing(sampleListing.toUtf8()), store.currentWeekBase());
    // Next is returned even though neither week folder exists, so the result alone does not prove
    // that anything was loaded.
    EXPECT_EQ(loader.loadAllListings(catalog), WeekUsed::Next);
    EXPECT_EQ(titles(cctv1).size(), 5);
}

TEST_F(ListingLoaderTest, ReadingApartLeavesTheCatalogUntilTheRowsAreApplied) {
    loader.loadChannel(cctv1, writeListing(sampleListing.toUtf8()), store.currentWeekBase());
    Channel& cctv2 = *catalog.findChannel(u"CCTV-2");
    loader.loadChannel(cctv2, writeListing(sampleListing.toUtf8()), store.currentWeekBase());
    // Holds the entry itself, so that the last check can tell a kept row from one rebuilt with the
    // same text.
    const EntryPtr kept = cctv2.days[1].front();
    data.write(u"programs/2011-4-11/01.txt"_s, "星期三\n20:00 本周\n");

    ListingLoader::LoadedWeek week = loader.readAllListings(catalog);
    EXPECT_EQ(week.weekUsed, WeekUsed::Current);
    // There is one slot per channel, in catalog order; an empty slot means that no file was found,
    // which differs from a file without rows.
    ASSERT_EQ(week.channels.size(), static_cast<std::size_t>(catalog.channelCount()));
    ASSERT_TRUE(week.channels[0].has_value()) << "CCTV-1 is the first channel";
    EXPECT_FALSE(week.channels[1].has_value()) << "no file for CCTV-2";
    EXPECT_EQ(titles(cctv1).size(), 5) << "nothing applied yet";

    ListingLoader::applyListings(catalog, std::move(week));
    EXPECT_EQ(titles(cctv1), QStringList({u"星期三"_s, u"本周"_s}));
    EXPECT_EQ(cctv2.days[1].front(), kept) << "a channel without a file keeps its rows";
}

} // namespace

TEST(ListingFileRead, GivesTheFileOrItsFirstBytesWhateverTheBufferHeldBefore) {
    const QTemporaryDir dir;
    struct Case {
        qsizetype size;
        qint64 limit;
    };
    // A negative limit reads the whole file and 0 reads nothing. The limits 4999, 5000 and 5001
    // surround the file's size: the first cuts one byte, the others give all 5000.
    const Case cases[] = {{0, -1},   {1, -1},      {4096, -1},   {70000, -1}, {5000, 0},
                          {5000, 3}, {5000, 5000}, {5000, 5001}, {5000, 4999}};
    // It starts longer than the first two files, so bytes left over from an earlier read would
    // show up in the comparison.
    QByteArray bytes(100, 'x'); // one buffer for all reads, as the loader keeps it
    for (const Case& c : cases) {
        QByteArray content(c.size, '\0');
        for (qsizetype i = 0; i < c.size; ++i)
            content[i] = static_cast<char>('a' + i % 26);
        const QString path = dir.filePath(QString::number(c.size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the written bytes; the read below opens the file by its path and could
        // otherwise find it short.
        file.close();
        ASSERT_TRUE(ListingLoader::readListingFile(path, bytes, c.limit));
        EXPECT_EQ(bytes, c.limit < 0 ? content : content.first(std::min<qsizetype>(c.size, c.limit)))
            << c.size << " bytes, limit " << c.limit;
    }
    // The buffer still holds 4999 bytes from the last case, so a failed read has to empty it as
    // well as return false.
    EXPECT_FALSE(ListingLoader::readListingFile(dir.filePath(u"missing"_s), bytes));
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(ListingLoaderTest, UserChannelsAfterTheCatalogAreEmptiedByAWeekWithoutTheirFile) {
    ChannelCatalog withMore(std::vector<UserChannel>{{3, u"东方卫视"_s}});
    Channel& dragon = *withMore.findChannel(u"东方卫视");
    Channel& cctv2 = *withMore.findChannel(u"CCTV-2");
    data.write(u"programs/2011-4-11/more-3.txt"_s, "星期三\n20:00 东方\n");
    data.write(u"programs/2011-4-11/02.txt"_s, "星期三\n20:00 经济\n");
    ListingLoader::LoadedWeek first = loader.readAllListings(withMore);
    // One user channel follows the catalog's own 93, so its rows sit in the last slot.
    ASSERT_EQ(first.channels.size(), 94u);
    ASSERT_TRUE(first.channels.back().has_value()) << "the user channel is read last";
    ListingLoader::applyListings(withMore, std::move(first));
    EXPECT_EQ(titles(dragon), (QStringList{u"星期三"_s, u"东方"_s}));

    // The server's week: the catalog's files only, CCTV-2's among them missing.
    QFile::remove(data.filePath(u"programs/2011-4-11/more-3.txt"_s));
    QFile::remove(data.filePath(u"programs/2011-4-11/02.txt"_s));
    data.write(u"programs/2011-4-11/01.txt"_s, "星期三\n20:00 本周\n");
    // Neither channel has a file now, yet the outcomes differ: the user channel loses its rows,
    // while CCTV-2 keeps those of the first load.
    ListingLoader::applyListings(withMore, loader.readAllListings(withMore));
    EXPECT_TRUE(titles(dragon).isEmpty());
    EXPECT_EQ(titles(cctv2), (QStringList{u"星期三"_s, u"经济"_s})) << "a catalog channel keeps its rows";
}
