// Bookings and rules from the terminal: every change lands in "tv.qdx" and shows in listings and
// in the booked list, and nothing is written while the desktop program owns the bookings.
#include "BookingsXml.h"
#include "CliRunner.h"

#include "core/platform/InstanceLock.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using qarlin::InstanceLock;
using qarlin::test::BookingsXml;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::TempDataFolder;

namespace {

// The instant is 2011-04-10 16:00 UTC, since Shanghai is eight hours ahead. Expected start times
// are built on it by adding seconds: Monday 19:00 is 1302451200 + 19 * 3600 = 1302519600, and
// Monday of the next week is 7 * 86400 further on.
constexpr qint64 mondayApril11 = 1302451200; // 2011-04-11 00:00 in Asia/Shanghai

// Installs a small week of listings for two channels and runs qarlin-cli on it. gtest builds a new
// fixture object for each test, so each test has its own data folder. Inside a test the commands
// are separate processes that share nothing but the files they leave behind, which is why a change
// made by one run and seen by the next must have reached the disk.
class CliBookings : public ::testing::Test {
protected:
    void SetUp() override { installListings(); }

    // Kept apart from SetUp so that a test can delete listings and then put the same ones back;
    // CliBookingsKept does so to see which bookings return.
    void installListings() const {
        // A line with a weekday opens a day, and the lines under it hold a time, a tab and a
        // title. The commands name the channel of 01.txt CCTV-1 and that of 02.txt CCTV-2. The
        // Wednesday 新闻30分 at 12:00 lies outside the evening window of the rule tests on purpose:
        // its title matches their word, but its time must keep it out.
        data.write(u"programs/2011-4-11/01.txt"_s, "星期一\n"
                                                   "19:00\t新闻联播\n"
                                                   "19:30\t焦点访谈\n"
                                                   "23:30\t晚间新闻\n"
                                                   "星期三\n"
                                                   "12:00\t新闻30分\n");
        // The semicolon in 07;30 is deliberate: it makes a row that the case "semicolon_time" asks
        // for and must be refused. Correcting it to a colon would turn that refusal into a
        // different one.
        data.write(u"programs/2011-4-11/02.txt"_s, "星期一\n"
                                                   "07;30\t早间新闻\n"
                                                   "20:00\t对话\n"
                                                   "21:00\t新闻调查\n");
    }

    // Monday morning of the installed week, in Shanghai.
    QStringList arguments(const QStringList& command) const {
        // The clock is fixed to Monday 10:00, so the evening rows are still to come and can be
        // booked without --force. With the real date the week of 2011 would be long past. The
        // global options stand before the command, and tests that need another hour build the same
        // list with their own --now.
        return QStringList{u"--data-dir"_s,    data.path(), u"--tz"_s,
                           u"Asia/Shanghai"_s, u"--now"_s,  u"2011-04-11 10:00"_s} +
               command;
    }
    CliRun cli(const QStringList& command) const { return runner.run(arguments(command)); }
    QString bookingsPath() const { return data.filePath(u"tv.qdx"_s); }
    BookingsXml saved() const { return BookingsXml::read(bookingsPath()); }

    // The booked list as {"count", "rows"}.
    QJsonObject booked() const {
        // A non-fatal EXPECT is used because gtest's ASSERT macros return without a value and so
        // cannot stand in a function that returns one. After a failed run the caller goes on with
        // whatever the output parses to, and its own checks fail as well.
        const CliRun run = cli({u"--json"_s, u"booked"_s});
        EXPECT_EQ(run.exitCode, 0) << run.errText().toStdString();
        return run.json().object();
    }
    // The day counts from 1 for Monday, as on the command line, while the index counts the rows of
    // the JSON array from 0. Monday's first programme in 01.txt, 19:00, sits at index 1, not 0. An
    // index past the end gives an empty object, so the comparisons on it fail instead of crashing.
    QJsonObject listingRow(int day, int index) const {
        const CliRun run = cli({u"--json"_s, u"listings"_s, u"CCTV-1"_s, u"--day"_s, QString::number(day)});
        EXPECT_EQ(run.exitCode, 0);
        return run.json().array().at(index).toObject();
    }

    TempDataFolder data;
    CliRunner runner;
};

// Follows one booking through each place it shows: the command's answer, the saved file, the
// listing in JSON and in text, and the booked list. It then books again and cancels, checking the
// same places for the way back.
TEST_F(CliBookings, BookAndUnbookRoundTrip) {
    const CliRun book = cli({u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s});
    ASSERT_EQ(book.exitCode, 0) << book.errText().toStdString();
    EXPECT_EQ(book.outText(), u"booked CCTV-1 周一 19:00 新闻联播\n"_s);
    BookingsXml file = saved();
    ASSERT_TRUE(file.readable);
    EXPECT_EQ(file.weekDate, u"2011-4-11"_s);
    // The file counts weekdays from 0, the command line from 1: day 1 in the command is stored as
    // weekday 0. The same shift runs through all expected file contents here, so Wednesday, day 3,
    // is stored as 2.
    EXPECT_EQ(file.programs, QStringList{u"CCTV-1 0 19:00"_s});
    EXPECT_TRUE(file.rules.isEmpty());

    const QJsonObject row = listingRow(1, 1);
    EXPECT_EQ(row[u"title"_s], u"新闻联播"_s);
    EXPECT_EQ(row[u"booked"_s], true);
    // This also proves that the key is there. A missing key reads as an undefined value, which is
    // not equal to false.
    EXPECT_EQ(row[u"rule"_s], false);
    const CliRun text = cli({u"listings"_s, u"CCTV-1"_s, u"--day"_s, u"1"_s});
    // The first column carries the booking mark: an asterisk on the booked 19:00 row, blanks on
    // 19:30. value() returns an empty string when the output is shorter than expected, so a
    // missing line fails the check and does not abort the program.
    EXPECT_TRUE(text.outLines().value(2).startsWith(u"* 19:00"_s)) << text.outText().toStdString();
    EXPECT_TRUE(text.outLines().value(3).startsWith(u"  19:30"_s));

    QJsonObject list = booked();
    EXPECT_EQ(list[u"count"_s], 1);
    EXPECT_EQ(list[u"rows"_s][0][u"channel"_s], u"CCTV-1"_s);
    EXPECT_EQ(list[u"rows"_s][0][u"time"_s], u"周一 19:00"_s);
    EXPECT_EQ(list[u"rows"_s][0][u"title"_s], u"新闻联播"_s);
    EXPECT_EQ(list[u"rows"_s][0][u"start"_s].toInteger(), mondayApril11 + 19 * 3600);
    EXPECT_EQ(list[u"rows"_s][0][u"rule"_s], false);

    // Booking it again changes nothing, not even the file.
    const QByteArray before = qarlin::test::readFile(bookingsPath());
    const CliRun again = cli({u"--json"_s, u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s});
    EXPECT_EQ(again.exitCode, 0);
    // A repeated booking is a success with nothing to do, so the exit code stays 0 and only
    // "changed" tells it from a first booking. The bytes are compared because a needless save
    // could produce the same bookings in a rewritten file.
    EXPECT_EQ(again.json().object()[u"changed"_s], false);
    EXPECT_EQ(qarlin::test::readFile(bookingsPath()), before);

    const CliRun unbook = cli({u"unbook"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s});
    ASSERT_EQ(unbook.exitCode, 0);
    file = saved();
    // Cancelling the last booking leaves a well-formed file without programmes; the file is not
    // deleted.
    EXPECT_TRUE(file.readable);
    EXPECT_TRUE(file.programs.isEmpty());
    EXPECT_EQ(listingRow(1, 1)[u"booked"_s], false);
    const CliRun none = cli({u"booked"_s});
    EXPECT_EQ(none.outLines(), QStringList{u"(共0个节目)"_s});
}

// One command that must fail, with the exit code and a piece of the message. The tables here keep
// to two codes: 1 when the words were understood but cannot be carried out (no such time, no such
// rule, a booking that belongs to a rule), and 2 when the words themselves are wrong (day 0, a
// clock time of 24:00, an option where it does not belong).
struct RefusedCase {
    // Becomes the last part of the test's name through the generator lambda of the table, so it
    // may hold only ASCII letters, digits and underscores and must be unique within the table. The
    // same goes for the name fields of the other case structs.
    const char* name;
    QStringList arguments;
    int exitCode;
    const char16_t* mentioned;
};

// gtest finds this by argument-dependent lookup when it prints a failing parameter, so it has to
// stay in the namespace of the struct. Without it the message would show the struct's raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter comes in through WithParamInterface because CliBookings is already a gtest Test;
// TestWithParam would bring in a second Test base.
class CliBookingRefused : public CliBookings, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CliBookingRefused, NothingIsWritten) {
    // A rule owns every CCTV-2 programme with 新闻 in its title.
    ASSERT_EQ(cli({u"rules"_s, u"add"_s, u"二台"_s, u"--program"_s, u"新闻"_s, u"--channel"_s, u"CCTV-2"_s}).exitCode,
              0);
    // Taken after the rule was saved, so the comparison at the end covers a file with content.
    // Several cases lean on that rule: it owns the 21:00 row of CCTV-2, which may then be neither
    // booked nor cancelled by hand, and its name 二台 is the one that is already taken, or offered
    // when 三台 is not found.
    const QByteArray before = qarlin::test::readFile(bookingsPath());

    const CliRun run = cli(GetParam().arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    // A refusal keeps standard output empty, so a script that reads it never takes an error for a
    // result. The message goes to standard error with the program's name in front.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.errText().startsWith(u"qarlin-cli: "_s));
    EXPECT_TRUE(run.errText().contains(QString::fromUtf16(GetParam().mentioned))) << run.errText().toStdString();
    EXPECT_EQ(qarlin::test::readFile(bookingsPath()), before);
}

// Some cases differ from a valid command by very little. "no_program" passes two blanks, which
// must count as no text at all. "half_window" gives --from without --to, and the message has to
// name the option that is absent. "add_option_elsewhere" would remove an existing rule if --off
// were ignored, so the unchanged file shows that the options are checked before anything is done.
INSTANTIATE_TEST_SUITE_P(
    Table, CliBookingRefused,
    ::testing::Values(
        RefusedCase{"no_such_time", {u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:01"_s}, 1, u"19:01"},
        RefusedCase{"semicolon_time", {u"book"_s, u"CCTV-2"_s, u"1"_s, u"07;30"_s}, 1, u"can be booked"},
        RefusedCase{"rule_booking", {u"unbook"_s, u"CCTV-2"_s, u"1"_s, u"21:00"_s}, 1, u"rule"},
        RefusedCase{"rule_booking_book", {u"book"_s, u"CCTV-2"_s, u"1"_s, u"21:00"_s}, 1, u"rule"},
        RefusedCase{"unknown_channel", {u"book"_s, u"CCTV1"_s, u"1"_s, u"19:00"_s}, 1, u"CCTV-1"},
        RefusedCase{"day_zero", {u"book"_s, u"CCTV-1"_s, u"0"_s, u"19:00"_s}, 2, u"1 (Monday)"},
        RefusedCase{"duplicate_rule", {u"rules"_s, u"add"_s, u"二台"_s, u"--program"_s, u"x"_s}, 1, u"二台"},
        RefusedCase{"unknown_rule", {u"rules"_s, u"remove"_s, u"三台"_s}, 1, u"二台"},
        RefusedCase{
            "half_window", {u"rules"_s, u"add"_s, u"x"_s, u"--program"_s, u"x"_s, u"--from"_s, u"18:00"_s}, 2, u"--to"},
        RefusedCase{
            "bad_clock",
            {u"rules"_s, u"add"_s, u"x"_s, u"--program"_s, u"x"_s, u"--from"_s, u"18:00"_s, u"--to"_s, u"24:00"_s},
            2,
            u"HH:MM"},
        RefusedCase{"no_program", {u"rules"_s, u"add"_s, u"x"_s, u"--program"_s, u"  "_s}, 2, u"--program"},
        RefusedCase{"add_option_elsewhere", {u"rules"_s, u"remove"_s, u"二台"_s, u"--off"_s}, 2, u"--off"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(CliBookings, RulesRoundTripThroughTheFileAndTheBookedList) {
    // A hand booking that no rule touches must survive every rule change.
    ASSERT_EQ(cli({u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:30"_s}).exitCode, 0);

    // The blanks around 新闻 are there to be trimmed: the answer and the file must both hold the
    // bare word, since a title is searched for this text.
    const CliRun add = cli({u"--json"_s, u"rules"_s, u"add"_s, u"晚间"_s, u"--program"_s, u" 新闻 "_s, u"--from"_s,
                            u"19:00"_s, u"--to"_s, u"23:59"_s});
    ASSERT_EQ(add.exitCode, 0) << add.errText().toStdString();
    EXPECT_EQ(add.json().array().at(0)[u"program"_s], u"新闻"_s);
    BookingsXml file = saved();
    // The fields are name, programme text, start of the window, end of the window, channel and
    // whether the rule is on. An empty channel stands for every channel, and two empty times for
    // the whole day.
    EXPECT_EQ(file.rules, QStringList{u"晚间|新闻|19:00|23:59||yes"_s});
    // What a rule books is not stored as programmes. The file holds the rule and the hand
    // bookings, and the rule's rows are worked out from the listings on loading, so they come and
    // go with the rule.
    EXPECT_EQ(file.programs, QStringList{u"CCTV-1 0 19:30"_s});

    // Rule rows first, in catalog order, then the user's own.
    QJsonObject list = booked();
    // Three rows come from the rule: 19:00 and 23:30 on CCTV-1 and 21:00 on CCTV-2, each with 新闻
    // in the title and a start between 19:00 and 23:59. Wednesday's 新闻30分 at 12:00 falls outside
    // the window. The hand booking at 19:30 makes four.
    EXPECT_EQ(list[u"count"_s], 4);
    QStringList rows;
    for (const QJsonValue& row : list[u"rows"_s].toArray())
        rows.append(row[u"channel"_s].toString() + u' ' + row[u"title"_s].toString() +
                    (row[u"rule"_s].toBool() ? u" rule"_s : u" user"_s));
    EXPECT_EQ(rows, (QStringList{u"CCTV-1 新闻联播 rule"_s, u"CCTV-1 晚间新闻 rule"_s, u"CCTV-2 新闻调查 rule"_s,
                                 u"CCTV-1 焦点访谈 user"_s}));
    EXPECT_EQ(listingRow(1, 1)[u"rule"_s], true);
    const CliRun text = cli({u"booked"_s});
    // Four rows and the closing count line. A row that a rule books starts with R in the text
    // form.
    EXPECT_EQ(text.outLines().size(), 5);
    EXPECT_EQ(text.outLines().last(), u"(共4个节目)"_s);
    EXPECT_TRUE(text.outLines().first().startsWith(u"R CCTV-1"_s));

    ASSERT_EQ(cli({u"rules"_s, u"disable"_s, u"晚间"_s}).exitCode, 0);
    // Disabling keeps the rule with all its fields and only turns the last one to no. Its three
    // rows leave the booked list at once, which leaves the hand booking alone: 4 - 3 = 1.
    EXPECT_EQ(saved().rules, QStringList{u"晚间|新闻|19:00|23:59||no"_s});
    EXPECT_EQ(booked()[u"count"_s], 1);
    EXPECT_EQ(listingRow(1, 1)[u"booked"_s], false);

    ASSERT_EQ(cli({u"rules"_s, u"enable"_s, u"晚间"_s}).exitCode, 0);
    // The channel is typed in lower case and must be stored in the spelling of the catalog,
    // CCTV-2. With --off the rule is saved but books nothing, so it starts life as the disabled
    // rule above ended.
    ASSERT_EQ(cli({u"rules"_s, u"add"_s, u"对话"_s, u"--program"_s, u"对话"_s, u"--channel"_s, u"cctv-2"_s, u"--off"_s})
                  .exitCode,
              0);
    EXPECT_EQ(saved().rules, (QStringList{u"晚间|新闻|19:00|23:59||yes"_s, u"对话|对话|||CCTV-2|no"_s}));
    const CliRun listed = cli({u"rules"_s});
    EXPECT_EQ(listed.outLines(), (QStringList{u"[x] 晚间: \"新闻\", 19:00-23:59, every channel"_s,
                                              u"[ ] 对话: \"对话\", all day, CCTV-2"_s}));

    ASSERT_EQ(cli({u"rules"_s, u"remove"_s, u"晚间"_s}).exitCode, 0);
    file = saved();
    EXPECT_EQ(file.rules, QStringList{u"对话|对话|||CCTV-2|no"_s});
    EXPECT_EQ(file.programs, QStringList{u"CCTV-1 0 19:30"_s});
    EXPECT_EQ(booked()[u"count"_s], 1);
}

TEST_F(CliBookings, WritingWaitsForTheDesktopProgramReadingDoesNot) {
    // The test process itself plays the desktop program by holding the lock of the data folder.
    // The refusals below must therefore name this process's id.
    InstanceLock desktop(InstanceLock::lockFilePath(data.path()));
    ASSERT_TRUE(desktop.tryLock());

    // Both kinds of change are tried, a booking and a rule, because each has to take the lock
    // before it writes.
    for (const QStringList& write : {QStringList{u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s},
                                     QStringList{u"rules"_s, u"add"_s, u"晚间"_s, u"--program"_s, u"新闻"_s}}) {
        const CliRun refused = cli(write);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.errText().contains(u"Qarlin is running"_s)) << refused.errText().toStdString();
        EXPECT_TRUE(refused.errText().contains(QString::number(QCoreApplication::applicationPid())));
        EXPECT_FALSE(QFileInfo::exists(bookingsPath()));
    }
    EXPECT_EQ(cli({u"listings"_s, u"CCTV-1"_s}).exitCode, 0);
    EXPECT_EQ(cli({u"booked"_s}).exitCode, 0);
    // A reload writes nothing, so it needs no lock.
    EXPECT_EQ(cli({u"update"_s, u"--reload-only"_s}).exitCode, 0);

    // The lock has to be free before the next write, or that write would be refused like the two
    // above.
    desktop.unlock();
    EXPECT_EQ(cli({u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s}).exitCode, 0);
    EXPECT_EQ(saved().programs, QStringList{u"CCTV-1 0 19:00"_s});
    // The writer let go of the lock when it ended, its name taken out of the lock file first.
    EXPECT_EQ(qarlin::test::readFile(InstanceLock::lockFilePath(data.path())), QByteArray());
    EXPECT_TRUE(desktop.tryLock());
}

TEST_F(CliBookings, AnUnreadableBookingsFileIsNeverWrittenOver) {
    // Cut off inside a channel element, so it is not well-formed XML, yet it still shows that
    // somebody had bookings.
    const QByteArray broken = "<tv><user><week date=\"2011-4-11\"><channel name=\"CCTV-1\">";
    data.write(u"tv.qdx"_s, broken);

    const CliRun read = cli({u"--json"_s, u"booked"_s});
    EXPECT_EQ(read.exitCode, 0);
    // Reading goes on with no bookings and a warning that names the file. That empty state is the
    // reason why writing has to be refused: a save made from it would replace what could still be
    // repaired by hand.
    EXPECT_EQ(read.json().object()[u"count"_s], 0);
    EXPECT_TRUE(read.errText().contains(u"tv.qdx"_s));

    const CliRun write = cli({u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s});
    EXPECT_EQ(write.exitCode, 1);
    EXPECT_TRUE(write.errText().contains(u"repair or remove"_s)) << write.errText().toStdString();
    EXPECT_EQ(qarlin::test::readFile(bookingsPath()), broken);
}

// Qarlin.lock as a symbolic link: the writer refuses with a sentence naming it, and the link's
// target is neither truncated nor made.
class CliLinkedLock : public CliBookings, public ::testing::WithParamInterface<bool> {};

TEST_P(CliLinkedLock, RefusesAndLeavesTheTargetAlone) {
    const bool targetExists = GetParam();
    // The target lies outside the data folder, so a run that followed the link would touch a file
    // that has nothing to do with Qarlin.
    const TempDataFolder elsewhere;
    const QString target = elsewhere.filePath(u"notes.txt"_s);
    if (targetExists)
        elsewhere.write(u"notes.txt"_s, "the user's notes");
    // A symbolic link may point to a name that does not exist, and the case "Dangling" relies on
    // that. Opening such a link to create a file would make the target, which the last check of
    // the test rules out.
    ASSERT_TRUE(QFile::link(target, InstanceLock::lockFilePath(data.path())));

    const CliRun run = cli({u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s});
    EXPECT_EQ(run.exitCode, 1);
    // The whole message is compared, path included, because the user has to remove the link by
    // hand and must be told which one.
    EXPECT_EQ(run.errText(), u"qarlin-cli: the lock file "_s + InstanceLock::lockFilePath(data.path()) +
                                 u" is a symbolic link, which is not followed; remove it, and the next run makes the "
                                 u"lock file anew.\n"_s);
    EXPECT_FALSE(QFile::exists(bookingsPath()));
    if (targetExists) {
        EXPECT_EQ(qarlin::test::readFile(target), QByteArray("the user's notes"));
    } else {
        EXPECT_FALSE(QFile::exists(target));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CliLinkedLock, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "ToAFile" : "Dangling"); });

// A write never drops the user bookings it cannot see (their listings are missing, their channel
// is unknown); they are back on their rows when the listings return. Only a cancelled one goes.
struct KeptCase {
    const char* name;
    QStringList removed;          // removed from the data folder before the write
    QStringList write;            // the writing command
    QStringList saved;            // the programs of "tv.qdx" afterwards
    QStringList bookedAfterwards; // the booked list once the listings are back, "channel time"
};

void PrintTo(const KeptCase& c, std::ostream* os) {
    *os << c.name;
}

class CliBookingsKept : public CliBookings, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(CliBookingsKept, WhileTheirListingsAreMissing) {
    // Written directly, not through the command, because 老频道 appears in no listing and could not
    // be booked. The four bookings cover a channel with two programmes, a channel with one, and
    // this unknown channel.
    data.write(u"tv.qdx"_s, "<tv><user><week date=\"2011-4-11\">"
                            "<channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:00\"/>"
                            "<program weekday=\"0\" time=\"23:30\"/></channel>"
                            "<channel name=\"CCTV-2\"><program weekday=\"0\" time=\"20:00\"/></channel>"
                            "<channel name=\"老频道\"><program weekday=\"0\" time=\"19:00\"/></channel>"
                            "</week></user><fixed/></tv>");
    // The deletion comes before the write, so the command loads the bookings without the listings
    // they belong to. A table entry may name a folder or a single file, and each needs its own way
    // of removal.
    for (const QString& path : GetParam().removed)
        ASSERT_TRUE(QFileInfo(data.filePath(path)).isDir() ? QDir(data.filePath(path)).removeRecursively()
                                                           : QFile::remove(data.filePath(path)));

    const CliRun write = cli(GetParam().write);
    ASSERT_EQ(write.exitCode, 0) << write.errText().toStdString();
    // The file is checked while the listings are still missing. This is the moment at which a save
    // that knew only the visible rows would have lost the others.
    EXPECT_EQ(saved().programs, GetParam().saved);

    installListings();
    QStringList rows;
    for (const QJsonValue& row : booked()[u"rows"_s].toArray())
        rows.append(row[u"channel"_s].toString() + u' ' + row[u"time"_s].toString());
    // Sorted because the booked list has an order of its own, while the table gives plain sorted
    // text. 老频道 is expected in the file only: it has no listing row even after the reinstall, so
    // it cannot show in the list.
    rows.sort();
    EXPECT_EQ(rows, GetParam().bookedAfterwards);
}

// No title contains this text, so the rule books nothing. Adding it forces a save without changing
// which programmes are booked.
const QStringList addRule{u"rules"_s, u"add"_s, u"空"_s, u"--program"_s, u"无此节目"_s};

// In "OneChannelsFileMissingAnotherCancelled" CCTV-2 has no listings when CCTV-1's 19:00 is
// cancelled. Of the four stored bookings three remain: 23:30, the unseen 20:00 of CCTV-2, and 老频道.
// Once the listings are back two of them have rows. The last two cases are the control, with
// everything loaded: just the programme named in the command may leave or join the file.
INSTANTIATE_TEST_SUITE_P(
    Table, CliBookingsKept,
    ::testing::Values(KeptCase{"WeekFolderRemoved",
                               {u"programs/2011-4-11"_s},
                               addRule,
                               {u"CCTV-1 0 19:00"_s, u"CCTV-1 0 23:30"_s, u"CCTV-2 0 20:00"_s, u"老频道 0 19:00"_s},
                               {u"CCTV-1 周一 19:00"_s, u"CCTV-1 周一 23:30"_s, u"CCTV-2 周一 20:00"_s}},
                      KeptCase{"ProgramsFolderRemoved",
                               {u"programs"_s},
                               addRule,
                               {u"CCTV-1 0 19:00"_s, u"CCTV-1 0 23:30"_s, u"CCTV-2 0 20:00"_s, u"老频道 0 19:00"_s},
                               {u"CCTV-1 周一 19:00"_s, u"CCTV-1 周一 23:30"_s, u"CCTV-2 周一 20:00"_s}},
                      KeptCase{"OneChannelsFileMissingAnotherCancelled",
                               {u"programs/2011-4-11/02.txt"_s},
                               {u"unbook"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s},
                               {u"CCTV-1 0 23:30"_s, u"CCTV-2 0 20:00"_s, u"老频道 0 19:00"_s},
                               {u"CCTV-1 周一 23:30"_s, u"CCTV-2 周一 20:00"_s}},
                      KeptCase{"AllLoadedOneCancelled",
                               {},
                               {u"unbook"_s, u"CCTV-2"_s, u"1"_s, u"20:00"_s},
                               {u"CCTV-1 0 19:00"_s, u"CCTV-1 0 23:30"_s, u"老频道 0 19:00"_s},
                               {u"CCTV-1 周一 19:00"_s, u"CCTV-1 周一 23:30"_s}},
                      KeptCase{"AllLoadedOneBooked",
                               {},
                               {u"book"_s, u"CCTV-1"_s, u"3"_s, u"12:00"_s},
                               {u"CCTV-1 0 19:00"_s, u"CCTV-1 0 23:30"_s, u"CCTV-1 2 12:00"_s, u"CCTV-2 0 20:00"_s,
                                u"老频道 0 19:00"_s},
                               {u"CCTV-1 周一 19:00"_s, u"CCTV-1 周一 23:30"_s, u"CCTV-1 周三 12:00"_s,
                                u"CCTV-2 周一 20:00"_s}}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// A writer that died while it held the lock never blocks the next one, which goes ahead at once;
// a live holder is named.
enum class DeadWriter { LeftAnEmptyLockFile, KilledWhileHoldingTheLock };

class CliDeadWriter : public CliBookings, public ::testing::WithParamInterface<DeadWriter> {};

// Runs one of two scenes that end with the lock file left behind by a dead process, then expects
// an ordinary booking to go through. Only 19:00 may be in the file at the end, which also proves
// that the refused 19:30 of the second scene left nothing.
TEST_P(CliDeadWriter, NeverBlocksTheNextWrite) {
    const QString lockPath = InstanceLock::lockFilePath(data.path());
    if (GetParam() == DeadWriter::LeftAnEmptyLockFile) {
        // Killed between making the lock file and writing its name into it; the runtime folder is
        // where earlier versions kept the lock.
        data.write(u"Qarlin.lock"_s, QByteArray());
        QFile earlier(runner.runtimeFolder() + u"/Qarlin.lock"_s);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    } else {
        QProcess holder;
        holder.start(qarlin::test::binaryDir() + u"/tests/core/platform/qarlin-test-lock-holder"_s, {lockPath});
        // The helper is another process because it has to be killed without ending the test. Its
        // first output is awaited before the booking is tried; otherwise the command could get to
        // the lock before the helper.
        ASSERT_TRUE(holder.waitForReadyRead(30000));
        const CliRun refused = cli({u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:30"_s});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.errText().contains(u"(process "_s + QString::number(holder.processId()) + u')'))
            << refused.errText().toStdString();
        holder.kill(); // SIGKILL: no chance to let go of anything
        // Waiting for the end matters: kill() only sends the signal, and a booking made too early
        // could still meet a living holder.
        ASSERT_TRUE(holder.waitForFinished(10000));
        // The file must have outlived its owner, or the booking below would start from an empty
        // folder and show nothing about dead holders.
        ASSERT_TRUE(QFileInfo::exists(lockPath));
    }

    const CliRun book = cli({u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s});
    EXPECT_EQ(book.exitCode, 0) << book.errText().toStdString();
    EXPECT_EQ(saved().programs, QStringList{u"CCTV-1 0 19:00"_s});
}

INSTANTIATE_TEST_SUITE_P(Table, CliDeadWriter,
                         ::testing::Values(DeadWriter::LeftAnEmptyLockFile, DeadWriter::KilledWhileHoldingTheLock),
                         [](const ::testing::TestParamInfo<DeadWriter>& info) {
                             return info.param == DeadWriter::LeftAnEmptyLockFile ? std::string("EmptyLockFile")
                                                                                  : std::string("Sigkill");
                         });

// Writers that see different runtime folders (cron, sudo or su beside the desktop session) still
// take turns on one data folder: every rule and every booking lands.
TEST_F(CliBookings, WritersWithDifferentRuntimeFoldersTakeTurns) {
    // A second runner brings a second runtime folder, while arguments() still points both at the
    // same data folder. The inequality is asserted because with equal folders the test would pass
    // without testing anything.
    const CliRunner elsewhere;
    ASSERT_NE(elsewhere.runtimeFolder(), runner.runtimeFolder());
    QStringList expectedRules;
    std::vector<std::unique_ptr<QProcess>> writers;
    // The writers are all started before the first is waited for, 12 with rules and 6 with
    // bookings. Each has to load the file, add its own entry and save. If two did so at the same
    // time, the later save would drop the other's entry and one would be missing at the end.
    for (int i = 0; i < 12; ++i) {
        const QString name = u"规则"_s + QString::number(i);
        expectedRules << name + u"|无此节目"_s + QString::number(i) + u"||||yes"_s;
        writers.push_back(
            (i % 2 ? elsewhere : runner)
                .start(arguments({u"rules"_s, u"add"_s, name, u"--program"_s, u"无此节目"_s + QString::number(i)})));
    }
    // These are command words with days counted from 1, split at the blanks into the three
    // arguments of book. The file gives them back counted from 0, so "CCTV-1 3 12:00" returns as
    // "CCTV-1 2 12:00".
    const QStringList bookings{u"CCTV-1 1 19:00"_s, u"CCTV-1 1 19:30"_s, u"CCTV-1 1 23:30"_s,
                               u"CCTV-1 3 12:00"_s, u"CCTV-2 1 20:00"_s, u"CCTV-2 1 21:00"_s};
    for (qsizetype i = 0; i < bookings.size(); ++i)
        writers.push_back(
            (i % 2 ? runner : elsewhere).start(arguments(QStringList{u"book"_s} + bookings[i].split(u' '))));
    for (const std::unique_ptr<QProcess>& writer : writers) {
        // The time allowed is long because the writers queue for one lock, and the last may have
        // to wait for the other 17.
        ASSERT_TRUE(writer->waitForFinished(120000));
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
    }

    const BookingsXml file = saved();
    QStringList rules = file.rules;
    // Rules stand in the file in the order in which their writers got the lock, which differs from
    // run to run. The expected list is sorted too, since as text 规则10 comes before 规则2. The
    // programmes are compared unsorted: their order in the file must not depend on who came first.
    rules.sort();
    expectedRules.sort();
    EXPECT_EQ(rules, expectedRules);
    EXPECT_EQ(file.programs, (QStringList{u"CCTV-1 0 19:00"_s, u"CCTV-1 0 19:30"_s, u"CCTV-1 0 23:30"_s,
                                          u"CCTV-1 2 12:00"_s, u"CCTV-2 0 20:00"_s, u"CCTV-2 0 21:00"_s}));
}

// A save killed in the middle of writing (here by the file size limit's SIGXFSZ) leaves "tv.qdx"
// as it was and at most one temporary file, which the next save replaces.
TEST_F(CliBookings, AKilledSaveLeavesNoTemporaryFilesBehind) {
    ASSERT_EQ(cli(addRule).exitCode, 0);
    const QByteArray before = qarlin::test::readFile(bookingsPath());
    // The pattern asks for at least one character after tv.qdx, so it finds names made from the
    // file's own name but not the file itself. Hidden and system entries are included so that no
    // leftover goes unnoticed.
    const auto temporaries = [this] {
        return QDir(data.path()).entryList({u"tv.qdx?*"_s}, QDir::AllEntries | QDir::Hidden | QDir::System);
    };

    CliRunner limited;
    limited.setChildSetup([] {
        // A programme text of 3000 characters at three bytes each in UTF-8 takes 9000 bytes, well
        // over 4096, so the save crosses the limit in the middle of writing. The limit belongs to
        // the runs of `limited`; the final save goes through the ordinary runner.
        const rlimit size{4096, 4096};
        // SIGXFSZ dumps core by default. A core size of 0 keeps such files from being written for
        // the three killed runs.
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &size);
        ::setrlimit(RLIMIT_CORE, &core);
    });
    // Three rounds, because one would not show whether leftovers pile up: each save may replace
    // the temporary file of the one before, but must not add a second.
    for (int i = 0; i < 3; ++i) {
        const CliRun killed = limited.run(
            arguments({u"rules"_s, u"add"_s, u"长"_s + QString::number(i), u"--program"_s, QString(3000, u'长')}));
        EXPECT_EQ(killed.exitCode, -1) << killed.errText().toStdString(); // killed, not failed
        EXPECT_EQ(qarlin::test::readFile(bookingsPath()), before);
        EXPECT_LE(temporaries().size(), 1) << temporaries().join(u' ').toStdString();
    }

    ASSERT_EQ(cli({u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s}).exitCode, 0);
    EXPECT_EQ(temporaries(), QStringList());
    EXPECT_EQ(saved().programs, QStringList{u"CCTV-1 0 19:00"_s});
    // Only the rule from before the killed saves is there; none of the three long ones may have
    // reached the file.
    EXPECT_EQ(saved().rules, QStringList{u"空|无此节目||||yes"_s});
}

// ---------------------------------------------------------------------------------------------
// The day and the time of book and unbook as people type them.

class CliBookingWords : public CliBookings {
protected:
    // Replaces the base listings instead of adding to them, so only CCTV-1 exists here. The rows
    // are picked for the ways of typing a time: one with seconds alone in its minute (08:00:15),
    // two in the same minute (12:05:10 and 12:05:40), and a Thursday without any row.
    void SetUp() override {
        data.write(u"programs/2011-4-11/01.txt"_s, "星期一\n"
                                                   "19:00\t新闻联播\n"
                                                   "19:30\t焦点访谈\n"
                                                   "23:30\t晚间新闻\n"
                                                   "星期二\n"
                                                   "08:00:15\t早间剧场\n"
                                                   "星期三\n"
                                                   "12:00\t新闻30分\n"
                                                   "12:05:10\t午间剧场一\n"
                                                   "12:05:40\t午间剧场二\n"
                                                   "星期日\n"
                                                   "20:00\t周末影院\n");
        // The next week, whose bookings "tv.next.qdx" keeps, and one after it that no file holds.
        data.write(u"programs/2011-4-18/01.txt"_s, "星期一\n19:00\t新闻联播\n");
        data.write(u"programs/2011-4-25/01.txt"_s, "星期一\n19:00\t新闻联播\n");
    }
};

// Two counts of the same day stand side by side: jsonDay runs from 1 to 7, the stored weekday from
// 0 to 6. The date 2011-04-13 is a Wednesday, so it gives 3 in JSON and 2 in the file.
struct DayWordCase {
    const char16_t* day;
    const char16_t* time;
    int jsonDay;
    const char16_t* stored; // the program element of "tv.qdx"
};

void PrintTo(const DayWordCase& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.day).toStdString() << "\" " << QString::fromUtf16(c.time).toStdString();
}

class CliBookingDays : public CliBookingWords, public ::testing::WithParamInterface<DayWordCase> {};

TEST_P(CliBookingDays, EveryWayOfNamingTheDayBooksItsRow) {
    const DayWordCase& c = GetParam();
    const CliRun run =
        cli({u"--json"_s, u"book"_s, u"CCTV-1"_s, QString::fromUtf16(c.day), QString::fromUtf16(c.time)});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const QJsonObject row = run.json().object();
    EXPECT_EQ(row[u"day"_s], c.jsonDay);
    EXPECT_EQ(row[u"changed"_s], true);
    EXPECT_EQ(row[u"booked"_s], true);
    EXPECT_EQ(saved().programs, QStringList{QString::fromUtf16(c.stored)});
}

// With the clock at Monday 2011-04-11, "today" is day 1 and "tomorrow" day 2. The case "tue" with
// 8:00 shows two allowances at once: the leading zero may be left out, and a time without seconds
// finds the one row in that minute. What is stored is the row's own time, 08:00:15, not the typed
// one. The full-width letters of ＭＯＮ have to be read like plain ones.
INSTANTIATE_TEST_SUITE_P(
    Table, CliBookingDays,
    ::testing::Values(
        DayWordCase{u"1", u"19:00", 1, u"CCTV-1 0 19:00"}, DayWordCase{u"一", u"19:00", 1, u"CCTV-1 0 19:00"},
        DayWordCase{u"周一", u"19:30", 1, u"CCTV-1 0 19:30"}, DayWordCase{u"星期一", u"19:30", 1, u"CCTV-1 0 19:30"},
        DayWordCase{u"mon", u"23:30", 1, u"CCTV-1 0 23:30"}, DayWordCase{u"Monday", u"23:30", 1, u"CCTV-1 0 23:30"},
        DayWordCase{u"ＭＯＮ", u"23:30", 1, u"CCTV-1 0 23:30"}, DayWordCase{u"today", u"19:00", 1, u"CCTV-1 0 19:00"},
        DayWordCase{u"tomorrow", u"08:00:15", 2, u"CCTV-1 1 08:00:15"},
        DayWordCase{u"tue", u"8:00", 2, u"CCTV-1 1 08:00:15"}, DayWordCase{u"三", u"12:00", 3, u"CCTV-1 2 12:00"},
        DayWordCase{u"2011-04-13", u"12:05:40", 3, u"CCTV-1 2 12:05:40"},
        DayWordCase{u"7", u"20:00", 7, u"CCTV-1 6 20:00"}, DayWordCase{u"日", u"20:00", 7, u"CCTV-1 6 20:00"},
        DayWordCase{u"周日", u"20:00", 7, u"CCTV-1 6 20:00"}, DayWordCase{u"sunday", u"20:00", 7, u"CCTV-1 6 20:00"},
        DayWordCase{u"2011-4-17", u"20:00", 7, u"CCTV-1 6 20:00"}));

struct BookingMissCase {
    const char* name;
    const char16_t* day;
    const char16_t* time;
    int exitCode;
    const char16_t* said; // a piece of the one error sentence
};

void PrintTo(const BookingMissCase& c, std::ostream* os) {
    *os << c.name;
}

class CliBookingMisses : public CliBookingWords, public ::testing::WithParamInterface<BookingMissCase> {};

TEST_P(CliBookingMisses, NothingIsBookedAndTheSentenceSaysWhy) {
    const BookingMissCase& c = GetParam();
    const CliRun run = cli({u"book"_s, u"CCTV-1"_s, QString::fromUtf16(c.day), QString::fromUtf16(c.time)});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.out.isEmpty()) << run.outText().toStdString();
    // One line break means one sentence, however many programmes it lists.
    EXPECT_EQ(run.errText().count(u'\n'), 1) << run.errText().toStdString();
    EXPECT_TRUE(run.errText().contains(QString::fromUtf16(c.said))) << run.errText().toStdString();
    // Neither the file of this week nor that of the next may be created by a booking that failed.
    EXPECT_FALSE(QFileInfo::exists(bookingsPath()));
    EXPECT_FALSE(QFileInfo::exists(data.filePath(u"tv.next.qdx"_s)));
}

// The suggestions take up to two rows on each side of the typed time, in time order. For 19:01 on
// Monday there is one row before, 19:00, and two after, 19:30 and 23:30, so three are named; for
// 23:45 the two before, for 06:00 the two after. Seconds that are typed must match exactly, so
// 08:00:20 misses 08:00:15. Two rows in one minute are refused with both named, because choosing
// one would be a guess.
INSTANTIATE_TEST_SUITE_P(
    Table, CliBookingMisses,
    ::testing::Values(
        BookingMissCase{"two_rows_in_the_minute", u"3", u"12:05", 1,
                        u"several programmes in the minute 12:05 on 周三 (2011-4-13): 12:05:10 午间剧场一, 12:05:40 "
                        u"午间剧场二"},
        BookingMissCase{"nearest_around", u"1", u"19:01", 1,
                        u"no programme at 19:01 on 周一 (2011-4-11); the nearest are: 19:00 新闻联播, 19:30 焦点访谈, "
                        u"23:30 晚间新闻."},
        BookingMissCase{"nearest_after", u"3", u"06:00", 1, u"the nearest are: 12:00 新闻30分, 12:05:10 午间剧场一."},
        BookingMissCase{"nearest_before", u"1", u"23:45", 1, u"the nearest are: 19:30 焦点访谈, 23:30 晚间新闻."},
        BookingMissCase{"seconds_that_differ", u"2", u"08:00:20", 1, u"the nearest are: 08:00:15 早间剧场."},
        BookingMissCase{"empty_day", u"4", u"19:00", 1, u"nor any other that can be booked"},
        BookingMissCase{"no_colon", u"1", u"1900", 2, u"not \"1900\""},
        BookingMissCase{"hour_out_of_range", u"1", u"25:00", 2, u"not \"25:00\""},
        BookingMissCase{"words", u"1", u"evening", 2, u"HH:MM"},
        BookingMissCase{"day_eight", u"8", u"19:00", 2, u"1 (Monday)"},
        BookingMissCase{"no_such_day_word", u"周八", u"19:00", 2, u"\"周八\""},
        BookingMissCase{"date_of_another_installed_week", u"2011-04-25", u"19:00", 1,
                        u"2011-04-25 lies in the week 2011-4-25, but bookings are kept for the weeks 2011-4-11, "
                        u"2011-4-18 only."},
        BookingMissCase{"date_of_no_installed_week", u"2011-05-02", u"19:00", 1,
                        u"no listings are installed for 2011-05-02"},
        BookingMissCase{"not_a_date", u"2011-02-30", u"19:00", 2, u"\"2011-02-30\""}),
    [](const ::testing::TestParamInfo<BookingMissCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// On a Sunday the installed next week's programmes are booked into "tv.next.qdx"; on Monday they
// are the current week's.

class CliNextWeekBookings : public CliBookingWords {
protected:
    // Takes the clock as a parameter because these tests step from Sunday evening into Monday
    // morning on the same data folder.
    CliRun at(const char16_t* now, const QStringList& command) const {
        return runner.run(QStringList{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s,
                                      QString::fromUtf16(now)} +
                          command);
    }
    QString sidePath() const { return data.filePath(u"tv.next.qdx"_s); }
    void writeRules() const {
        // Gives the current week something to lose: a booking for Sunday 20:00 and a rule. The
        // rule's word 剧场 occurs in titles of this week but not in the single row of the next, so
        // it adds nothing to Monday's booked list.
        data.write(u"tv.qdx"_s, "<tv><user><week date=\"2011-4-11\"><channel name=\"CCTV-1\"><program weekday=\"6\" "
                                "time=\"20:00\"/></channel></week></user><fixed><bookoption><name>r</name><program>剧场"
                                "</program><from/><to/><channel/><use>yes</use></bookoption></fixed></tv>");
    }
};

struct SundayCase {
    const char* name;
    const char16_t* day;
    int exitCode;
    const char16_t* said; // stdout, or a piece of stderr when refused
    bool kept;            // the side file holds CCTV-1 0 19:00 of 2011-4-18
};

void PrintTo(const SundayCase& c, std::ostream* os) {
    *os << c.name;
}

class CliSundayBookings : public CliNextWeekBookings, public ::testing::WithParamInterface<SundayCase> {};

TEST_P(CliSundayBookings, MondayOfTheNextWeekIsBookedBesideTvQdx) {
    const SundayCase& c = GetParam();
    writeRules();
    const QByteArray before = qarlin::test::readFile(bookingsPath());
    // Sunday evening is still inside the week of 2011-4-11, so that week remains the current one
    // and the booking has to go to the other file.
    const CliRun run = at(u"2011-04-17 21:00", {u"book"_s, u"CCTV-1"_s, QString::fromUtf16(c.day), u"19:00"_s});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errText().toStdString();
    EXPECT_TRUE((c.exitCode == 0 ? run.outText() : run.errText()).contains(QString::fromUtf16(c.said)))
        << run.outText().toStdString() << run.errText().toStdString();
    // tv.qdx keeps its week, its booking and its rule byte for byte.
    EXPECT_EQ(qarlin::test::readFile(bookingsPath()), before);
    const BookingsXml side = BookingsXml::read(sidePath());
    // When the booking was refused the side file must not exist, and a file that does not exist
    // reads as not readable.
    EXPECT_EQ(side.readable, c.kept);
    if (c.kept) {
        EXPECT_EQ(side.weekDate, u"2011-4-18"_s);
        EXPECT_EQ(side.programs, QStringList{u"CCTV-1 0 19:00"_s});
        // The rules stay in tv.qdx alone; a copy here could contradict it later.
        EXPECT_TRUE(side.rules.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliSundayBookings,
    ::testing::Values(SundayCase{"date_of_next_monday", u"2011-04-18", 0, u"booked CCTV-1 周一 19:00 新闻联播\n", true},
                      SundayCase{"tomorrow", u"tomorrow", 0, u"booked CCTV-1 周一 19:00 新闻联播\n", true},
                      // A weekday names the day of the week shown: this Monday is past.
                      SundayCase{"weekday_of_the_week_shown", u"周一", 1, u"has already started", false},
                      SundayCase{"no_row_next_monday", u"2011-04-19", 1, u"no programme at 19:00 on 周二 (2011-4-19)",
                                 false}),
    [](const ::testing::TestParamInfo<SundayCase>& info) { return std::string(info.param.name); });

TEST_F(CliNextWeekBookings, ASundayBookingIsRemindedAndKeptOnceItsWeekBegan) {
    writeRules();
    ASSERT_EQ(at(u"2011-04-17 21:00", {u"book"_s, u"CCTV-1"_s, u"2011-04-18"_s, u"19:00"_s}).exitCode, 0);
    // The next week's rows carry its bookings when they are loaded for the next change.
    const CliRun again = at(u"2011-04-17 21:00", {u"book"_s, u"CCTV-1"_s, u"2011-04-18"_s, u"19:00"_s});
    EXPECT_EQ(again.outText(), u"CCTV-1 周一 19:00 新闻联播 was booked already.\n"_s);

    // Nothing has been saved since Sunday, so tv.qdx is still dated 2011-4-11 and the booking can
    // only come from the side file. The old week's Sunday booking must not show any more, which is
    // why a single row is expected.
    const CliRun monday = at(u"2011-04-18 08:00", {u"--json"_s, u"booked"_s});
    ASSERT_EQ(monday.exitCode, 0) << monday.errText().toStdString();
    const QJsonArray rows = monday.json().object()[u"rows"_s].toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][u"time"_s], u"周一 19:00"_s);
    EXPECT_EQ(rows[0][u"title"_s], u"新闻联播"_s);
    EXPECT_EQ(rows[0][u"start"_s].toInteger(), mondayApril11 + 7 * 86400 + 19 * 3600);

    // The first save of the week writes it into tv.qdx with the rules; the side file is done.
    ASSERT_EQ(at(u"2011-04-18 08:00", {u"rules"_s, u"disable"_s, u"r"_s}).exitCode, 0);
    const BookingsXml file = saved();
    EXPECT_EQ(file.weekDate, u"2011-4-18"_s);
    // The booking of the past week, Sunday 20:00, is gone from tv.qdx together with its week date,
    // while the rule has come along, now switched off.
    EXPECT_EQ(file.programs, QStringList{u"CCTV-1 0 19:00"_s});
    EXPECT_EQ(file.rules, QStringList{u"r|剧场||||no"_s});
    EXPECT_FALSE(QFileInfo::exists(sidePath()));
}

TEST_F(CliNextWeekBookings, AnUnreadableSideFileIsNotWrittenOver) {
    // Cut off inside an element but with the week date intact, so the file plainly belongs to the
    // week that is about to be booked.
    const QByteArray cut = "<tv><user><week date=\"2011-4-18\"><channel name=\"CCTV-1\"><prog";
    data.write(u"tv.next.qdx"_s, cut);
    const CliRun run = at(u"2011-04-17 21:00", {u"book"_s, u"CCTV-1"_s, u"2011-04-18"_s, u"19:00"_s});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errText().contains(u"so as not to write over "_s + sidePath())) << run.errText().toStdString();
    EXPECT_EQ(qarlin::test::readFile(sidePath()), cut);
    // The current week is booked as ever.
    EXPECT_EQ(at(u"2011-04-17 10:00", {u"book"_s, u"CCTV-1"_s, u"7"_s, u"20:00"_s}).exitCode, 0);
    EXPECT_EQ(qarlin::test::readFile(sidePath()), cut);
}

TEST_F(CliBookingWords, AStartedProgrammeIsBookedOnlyWithForce) {
    // The clock stands at 19:10, ten minutes into the 19:00 programme and before the other two of
    // that evening.
    const auto at = [&](const QStringList& command) {
        return runner.run(QStringList{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s,
                                      u"2011-04-11 19:10"_s} +
                          command);
    };
    const CliRun refused = at({u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errText().contains(u"CCTV-1 周一 19:00 新闻联播 has already started; --force"_s))
        << refused.errText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(bookingsPath()));

    // Its very first second counts as started; the next programme does not.
    EXPECT_EQ(runner
                  .run({u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s, u"2011-04-11 19:30"_s,
                        u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:30"_s})
                  .exitCode,
              1);
    ASSERT_EQ(at({u"book"_s, u"CCTV-1"_s, u"1"_s, u"23:30"_s}).exitCode, 0);

    const CliRun forced = at({u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s, u"--force"_s});
    ASSERT_EQ(forced.exitCode, 0) << forced.errText().toStdString();
    EXPECT_EQ(forced.outText(), u"booked CCTV-1 周一 19:00 新闻联播\n"_s);
    // In time order, although 23:30 was booked first.
    EXPECT_EQ(saved().programs, (QStringList{u"CCTV-1 0 19:00"_s, u"CCTV-1 0 23:30"_s}));

    // Cancelling never needs force.
    ASSERT_EQ(at({u"unbook"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s}).exitCode, 0);
    EXPECT_EQ(saved().programs, QStringList{u"CCTV-1 0 23:30"_s});
}

// ---------------------------------------------------------------------------------------------
// What a rule books now, after it was added or switched.

TEST_F(CliBookings, RuleChangesSayHowManyProgrammesTheRuleBooks) {
    const CliRun add = cli(
        {u"rules"_s, u"add"_s, u"晚间"_s, u"--program"_s, u"新闻"_s, u"--from"_s, u"19:00"_s, u"--to"_s, u"23:59"_s});
    ASSERT_EQ(add.exitCode, 0) << add.errText().toStdString();
    // The answer to a rule change is the rule as "rules" prints it, the number of programmes it
    // books, and those programmes by channel and then by time.
    EXPECT_EQ(add.outLines(),
              (QStringList{u"[x] 晚间: \"新闻\", 19:00-23:59, every channel"_s,
                           u"the rule \"晚间\" books 3 programmes now."_s, u"  CCTV-1  周一 19:00     新闻联播"_s,
                           u"  CCTV-1  周一 23:30     晚间新闻"_s, u"  CCTV-2  周一 21:00     新闻调查"_s}));

    const CliRun off = cli({u"rules"_s, u"disable"_s, u"晚间"_s});
    ASSERT_EQ(off.exitCode, 0);
    // The number says what the rule books, not what its text would match, so a disabled rule has 0
    // although its three titles are still in the listings.
    EXPECT_EQ(off.outLines().value(1), u"the rule \"晚间\" books 0 programmes now."_s);

    const CliRun on = cli({u"--json"_s, u"rules"_s, u"enable"_s, u"晚间"_s});
    ASSERT_EQ(on.exitCode, 0);
    const QJsonObject rule = on.json().array().at(0).toObject();
    EXPECT_EQ(rule[u"count"_s], 3);
    const QJsonArray first = rule[u"first"_s].toArray();
    ASSERT_EQ(first.size(), 3);
    const QJsonObject row = first.at(2).toObject();
    // keys() returns the names sorted, so this comparison fixes the exact set: a key added or
    // dropped would fail it. Unlike in the booked list, the time here is the bare clock time, as
    // the day has a field of its own.
    EXPECT_EQ(row.keys(), (QStringList{u"channel"_s, u"day"_s, u"start"_s, u"startIso"_s, u"time"_s, u"title"_s}));
    EXPECT_EQ(row[u"channel"_s], u"CCTV-2"_s);
    EXPECT_EQ(row[u"day"_s], 1);
    EXPECT_EQ(row[u"time"_s], u"21:00"_s);
    EXPECT_EQ(row[u"title"_s], u"新闻调查"_s);
    EXPECT_EQ(row[u"start"_s].toInteger(), mondayApril11 + 21 * 3600);
    EXPECT_EQ(row[u"startIso"_s], u"2011-04-11T21:00:00+08:00"_s);

    // "rules list" is "rules"; each rule in JSON carries its reach.
    const CliRun listed = cli({u"--json"_s, u"rules"_s, u"list"_s});
    ASSERT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.json().array().at(0)[u"count"_s], 3);
    EXPECT_EQ(cli({u"rules"_s, u"list"_s}).outLines(),
              QStringList{u"[x] 晚间: \"新闻\", 19:00-23:59, every channel"_s});
}

TEST_F(CliBookings, ARuleThatBooksManyShowsTheFirstFive) {
    QByteArray films = "星期一\n";
    // The hours 12 to 18 give seven films, two more than are shown.
    for (int hour = 12; hour < 19; ++hour)
        films += QByteArray::number(hour) + ":00\t电影" + QByteArray::number(hour) + "\n";
    data.write(u"programs/2011-4-11/03.txt"_s, films);
    const CliRun add = cli({u"rules"_s, u"add"_s, u"电影"_s, u"--program"_s, u"电影"_s});
    ASSERT_EQ(add.exitCode, 0) << add.errText().toStdString();
    const QStringList lines = add.outLines();
    // The rule, the count, five programmes and the closing ellipsis make eight lines. The count
    // still says 7, so the shortening hides rows but not their number.
    ASSERT_EQ(lines.size(), 8) << add.outText().toStdString();
    EXPECT_EQ(lines.at(1), u"the rule \"电影\" books 7 programmes now."_s);
    EXPECT_TRUE(lines.at(2).endsWith(u"12:00     电影12"_s));
    EXPECT_TRUE(lines.at(6).endsWith(u"16:00     电影16"_s));
    EXPECT_EQ(lines.at(7), u"  …"_s);
}

// Booking a programme that shares air time with another booked one (a programme lasts until its
// channel's next row) says so and names the other; the booked list in JSON gives each row the
// programmes it overlaps, and its text marks such rows with "!".
struct OverlapCase {
    const char* name;
    std::vector<QStringList> steps; // qarlin-cli commands run in turn, the last a book
    const char16_t* warning;        // what the last step says on stderr, nullptr for nothing
    // Has to list all booked rows in the order of the booked list, each with its partners in
    // order, because the test compares the whole sequence.
    std::vector<std::pair<const char16_t*, QStringList>> overlaps; // booked title and its partners
};

void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

class CliBookingOverlaps : public CliBookings, public ::testing::WithParamInterface<OverlapCase> {
protected:
    // CCTV-1: 19:00 新闻联播 until 19:30, 19:30 焦点访谈 until 23:30; CCTV-2: 20:00 对话 until
    // 21:00, 21:00 新闻调查 (the last row: no known end); CCTV-3 as below.
    void SetUp() override {
        CliBookings::SetUp();
        data.write(u"programs/2011-4-11/03.txt"_s, "星期一\n"
                                                   "19:30\t足球之夜\n"
                                                   "21:30\t体育新闻\n");
    }
};

// Books on Monday, the only day on which the overlap listings place programmes against each other.
QStringList book(const char16_t* channel, const char16_t* time) {
    return {u"book"_s, QString::fromUtf16(channel), u"1"_s, QString::fromUtf16(time)};
}

TEST_P(CliBookingOverlaps, WarnsAndListsThePartners) {
    const OverlapCase& c = GetParam();
    CliRun last;
    for (const QStringList& step : c.steps) {
        last = cli(step);
        // An overlap is a warning and not a refusal, so every step has to succeed.
        ASSERT_EQ(last.exitCode, 0) << last.errText().toStdString();
    }
    EXPECT_EQ(last.errText(), c.warning ? QString::fromUtf16(c.warning) + u'\n' : QString());

    // The same book again, in JSON: the partners as rows with their days and times.
    const CliRun again = cli(QStringList{u"--json"_s} + c.steps.back());
    // Repeating the booking changes nothing but must still report the partners, so a caller can
    // learn of them at any time.
    ASSERT_EQ(again.exitCode, 0);
    QStringList named;
    for (const QJsonValue& other : again.json().object()[u"overlaps"_s].toArray())
        named.append(other[u"channel"_s].toString() + u' ' + QString::number(other[u"day"_s].toInt()) + u' ' +
                     other[u"time"_s].toString());
    EXPECT_EQ(named.isEmpty(), c.warning == nullptr) << named.join(u", "_s).toStdString();

    const QJsonObject list = booked();
    std::vector<std::pair<QString, QStringList>> got;
    for (const QJsonValue& row : list[u"rows"_s].toArray()) {
        QStringList partners;
        for (const QJsonValue& other : row[u"overlaps"_s].toArray())
            partners.append(other[u"title"_s].toString());
        got.emplace_back(row[u"title"_s].toString(), partners);
    }
    std::vector<std::pair<QString, QStringList>> expected;
    for (const auto& [title, partners] : c.overlaps)
        expected.emplace_back(QString::fromUtf16(title), partners);
    EXPECT_EQ(got, expected);

    // In text, "!" follows the booking mark of exactly the rows that overlap.
    const QStringList lines = cli({u"booked"_s}).outLines();
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(expected.size()) + 1);
    // The first character of a line is the booking mark and the second is the overlap mark, hence
    // at(1).
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines.at(static_cast<qsizetype>(i)).at(1) == u'!', !expected[i].second.isEmpty())
            << lines.at(static_cast<qsizetype>(i)).toStdString();
}

// A programme covers its start but not its end. 19:30 to 23:30 and 20:00 to 21:00 share an hour,
// so both are marked; 19:00 to 19:30 and 19:30 to 21:30 only touch, so neither is. In
// "OthersBookedByARule" the CCTV-3 row stands before the one of CCTV-2, because rows booked by a
// rule lead the list.
const OverlapCase overlapCases[] = {
    {"StartsWhileTheOtherIsOn",
     {book(u"CCTV-1", u"19:30"), book(u"CCTV-2", u"20:00")},
     u"qarlin-cli: warning: CCTV-2 周一 20:00 对话 overlaps 1 other booked programme: CCTV-1 周一 19:30 焦点访谈.",
     {{u"焦点访谈", {u"对话"_s}}, {u"对话", {u"焦点访谈"_s}}}},
    {"StartsAsTheOtherEnds",
     {book(u"CCTV-1", u"19:00"), book(u"CCTV-3", u"19:30")},
     nullptr,
     {{u"新闻联播", {}}, {u"足球之夜", {}}}},
    {"SeveralOthers",
     {book(u"CCTV-2", u"20:00"), book(u"CCTV-3", u"19:30"), book(u"CCTV-1", u"19:30")},
     u"qarlin-cli: warning: CCTV-1 周一 19:30 焦点访谈 overlaps 2 other booked programmes: CCTV-2 周一 20:00 对话, "
     u"CCTV-3 周一 19:30 足球之夜.",
     {{u"焦点访谈", {u"对话"_s, u"足球之夜"_s}},
      {u"对话", {u"焦点访谈"_s, u"足球之夜"_s}},
      {u"足球之夜", {u"焦点访谈"_s, u"对话"_s}}}},
    {"OthersBookedByARule",
     {{u"rules"_s, u"add"_s, u"足球"_s, u"--program"_s, u"足球"_s}, book(u"CCTV-2", u"20:00")},
     u"qarlin-cli: warning: CCTV-2 周一 20:00 对话 overlaps 1 other booked programme: CCTV-3 周一 19:30 足球之夜.",
     {{u"足球之夜", {u"对话"_s}}, {u"对话", {u"足球之夜"_s}}}},
    // The channel's last row has no known end: it counts at its start, inside the match.
    {"TheLastRowAtItsStart",
     {book(u"CCTV-3", u"19:30"), book(u"CCTV-2", u"21:00")},
     u"qarlin-cli: warning: CCTV-2 周一 21:00 新闻调查 overlaps 1 other booked programme: CCTV-3 周一 19:30 足球之夜.",
     {{u"新闻调查", {u"足球之夜"_s}}, {u"足球之夜", {u"新闻调查"_s}}}},
    {"TheLastRowAfterTheOther",
     {book(u"CCTV-2", u"20:00"), book(u"CCTV-3", u"21:30")},
     nullptr,
     {{u"对话", {}}, {u"体育新闻", {}}}},
};

INSTANTIATE_TEST_SUITE_P(Table, CliBookingOverlaps, ::testing::ValuesIn(overlapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// booked --ical puts the reminder lead into each event's alarm.
TEST_F(CliBookings, TheCalendarsAlarmComesWithTheReminderLead) {
    ASSERT_EQ(cli({u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s}).exitCode, 0);
    // Collects the alarm lines of the calendar. iCalendar ends its lines with CR LF, so splitting
    // at LF alone would leave a CR on each and the comparisons would fail.
    const auto triggers = [&] {
        const CliRun run = cli({u"booked"_s, u"--ical"_s});
        EXPECT_EQ(run.exitCode, 0) << run.errText().toStdString();
        QStringList found;
        for (const QString& line : run.outText().split(u"\r\n"_s))
            if (line.startsWith(u"TRIGGER"_s))
                found.append(line);
        return found;
    };
    EXPECT_EQ(triggers(), QStringList{u"TRIGGER;RELATED=START:PT0S"_s});
    // Run without --data-dir, unlike the other commands, and the next calendar run with it still
    // sees the value. A lead of 5 minutes turns the trigger from PT0S, at the start itself, into
    // -PT5M, five minutes before it.
    ASSERT_EQ(runner.run({u"config"_s, u"set"_s, u"ReminderLeadMinutes"_s, u"5"_s}).exitCode, 0);
    EXPECT_EQ(triggers(), QStringList{u"TRIGGER;RELATED=START:-PT5M"_s});
}

} // namespace
