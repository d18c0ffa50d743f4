#include "core/booking/ReminderRecord.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace qarlin;
using namespace Qt::StringLiterals;
using qarlin::test::readFile;
using qarlin::test::TempDataFolder;

namespace {

constexpr std::int64_t monday19 = 1302519600; // 2011-04-11 19:00 in Shanghai

// Two programs keep one record: what either noted is known to the other after its next load, and
// a save by one does not write away what the other saved before.
TEST(ReminderRecord, TwoProgramsSavingInTurnKeepEachOthersEntries) {
    const TempDataFolder data;
    ReminderRecord desktop(data.path());
    ReminderRecord remind(data.path());
    desktop.add(u"CCTV-1", monday19);
    desktop.advanceTo(monday19 + 60);
    ASSERT_TRUE(desktop.save());
    remind.add(u"CCTV-4（亚洲） HD", monday19 + 1800); // a name with a blank
    remind.advanceTo(monday19);                        // behind: never moves the instant back
    ASSERT_TRUE(remind.save());

    ReminderRecord later(data.path());
    later.load();
    EXPECT_TRUE(later.holds(u"CCTV-1", monday19));
    EXPECT_TRUE(later.holds(u"CCTV-4（亚洲） HD", monday19 + 1800));
    EXPECT_FALSE(later.holds(u"CCTV-1", monday19 + 1800));
    EXPECT_FALSE(later.holds(u"CCTV-4（亚洲）", monday19 + 1800));
    EXPECT_EQ(later.through(), monday19 + 60);
    // The rename leaves no temporary beside it.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), QStringList{u"reminded.txt"_s});
}

// A reminded programme that starts more than a day before the record's instant can no longer
// come up and is dropped; later ones, also those ahead of the instant, stay.
TEST(ReminderRecord, KeepsOnlyWhatCanStillComeUp) {
    const TempDataFolder data;
    ReminderRecord record(data.path());
    record.add(u"CCTV-1", monday19 - ReminderRecord::keptBeforeThrough - 1);
    record.add(u"CCTV-2", monday19 - ReminderRecord::keptBeforeThrough);
    record.add(u"CCTV-3", monday19 + 3600);
    record.advanceTo(monday19);
    ASSERT_TRUE(record.save());
    EXPECT_EQ(readFile(record.filePath()), QByteArray("Qarlin reminder record 1\n"
                                                      "through 1302519600\n"
                                                      "reminded 1302433200 CCTV-2\n"
                                                      "reminded 1302523200 CCTV-3\n"));
}

// What the file holds is outside input: a line it cannot read is skipped, a file of another kind
// is an empty record, and a save writes a whole new file over either.
TEST(ReminderRecord, ReadsWhatItCanAndSavesAWholeFile) {
    struct Case {
        const char* name;
        QByteArray text;
        std::optional<std::int64_t> through;
        bool holdsCctv1;
    };
    const Case cases[] = {
        {"Empty", "", std::nullopt, false},
        {"OtherKind", "through 5\nreminded 1302519600 CCTV-1\n", std::nullopt, false},
        {"BrokenLines",
         "Qarlin reminder record 1\nthrough x\nreminded 1302519600\nreminded y CCTV-1\nreminded 1302519600 CCTV-1\n"
         "through 1302519000\n",
         1302519000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDataFolder data;
        data.write(u"reminded.txt"_s, c.text);
        ReminderRecord record(data.path());
        record.load();
        EXPECT_EQ(record.through(), c.through);
        EXPECT_EQ(record.holds(u"CCTV-1", monday19), c.holdsCctv1);
        record.add(u"CCTV-2", monday19);
        ASSERT_TRUE(record.save());
        const ReminderRecord::State saved = ReminderRecord::parse(readFile(record.filePath()));
        EXPECT_EQ(saved.through, c.through);
        EXPECT_EQ(saved.reminded.size(), c.holdsCctv1 ? 2u : 1u);
    }
}

// A snooze is read back whole (names with blanks), and one that came stays done when the other
// program, which still held it as pending, saves after it: neither shows it again.
TEST(ReminderRecord, ASnoozeThatCameStaysDoneAcrossPrograms) {
    const TempDataFolder data;
    const RemindedProgramme programme{u"CCTV-4（亚洲） HD"_s, u"周一 19:20"_s, u"新闻 联播"_s, monday19 + 1200,
                                      monday19 + 2700};
    const std::int64_t due = monday19 + 1500;
    ReminderRecord remind(data.path());
    remind.addSnooze(due, programme);
    ASSERT_TRUE(remind.save());

    ReminderRecord desktop(data.path());
    desktop.load();
    const std::vector<ReminderRecord::Snooze> pending = desktop.pendingSnoozes();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].due, due);
    EXPECT_EQ(pending[0].programme, programme);
    desktop.finishSnooze(due, programme);
    ASSERT_TRUE(desktop.save());

    ASSERT_TRUE(remind.save()); // still pending in its memory
    ReminderRecord later(data.path());
    later.load();
    EXPECT_TRUE(later.pendingSnoozes().empty());
    EXPECT_EQ(ReminderRecord::parse(readFile(later.filePath())).snoozes.size(), 1u);

    // A day after its programme ended it is dropped.
    later.advanceTo(programme.until + ReminderRecord::keptBeforeThrough + 1);
    ASSERT_TRUE(later.save());
    EXPECT_TRUE(ReminderRecord::parse(readFile(later.filePath())).snoozes.empty());
}

} // namespace
