// A bookings file the desktop program cannot read is kept, never saved over, and the user is told.
#include "FrameFixture.h"

#include "gui/booking/BookingPage.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;

namespace {

// A file as a week of use leaves it: bookings on two channels and two rules, 400 bytes and more.
QByteArray fullFile() {
    // The first 243 bytes are ASCII; then comes the first rule's name at three bytes a character.
    // A cut at 250 therefore keeps two characters of the name and one byte of the third. The rules
    // stand last, so cutting bytes off the end reaches them first and leaves the bookings whole.
    return u"<tv><user><week date=\"2011-4-11\"><channel name=\"CCTV-1\"><program weekday=\"2\" time=\"19:00\"/>"
           u"<program weekday=\"3\" time=\"19:38\"/></channel><channel name=\"CCTV-5\"><program weekday=\"4\" "
           u"time=\"21:00\"/></channel></week></user><fixed><bookoption><name>晚间新闻</name><program>新闻</program>"
           u"<from>18:00</from><to>23:59</to><channel></channel><use>yes</use></bookoption><bookoption><name>足球"
           u"</name><program>足球</program><from></from><to></to><channel>CCTV-5</channel><use>no</use>"
           u"</bookoption></fixed></tv>"_s.toUtf8();
}

struct UnreadableCase {
    const char* name;
    std::function<void(const qarlin::test::TempDataFolder&)> place; // puts the unreadable tv.qdx there
    QString problem;                                                // what the box says was wrong
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows its name and not a
// dump of the struct's bytes.
void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnreadableBookings : public FrameFixture, public ::testing::WithParamInterface<UnreadableCase> {
protected:
    QString tvQdx() const { return data.filePath(u"tv.qdx"_s); }
    // Where the file goes at the fixture's clock, Wednesday 2011-04-13 12:00.
    QString asidePath(const QString& suffix = {}) const {
        // The clock of the fixture stands still, which is why the time in the name can be written
        // out. A second file moved aside in the same second gets the suffix "-2".
        return data.filePath(u"tv.qdx.unreadable-20110413-120000"_s + suffix);
    }

    // The save goes through Ctrl+S, sent to whichever widget has the focus after booking, as a
    // user's key press would be. A negative row fails the assert, which ends only this helper and
    // not the test that called it.
    void bookAndSave(int skip = 0) {
        ASSERT_GE(selectFutureRow(skip), 0);
        frame().previewPage().book();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    }
};

TEST_P(UnreadableBookings, AreMovedAsideTheUserToldOnceAndNeverSavedOver) {
    const UnreadableCase& c = GetParam();
    installWeek();
    c.place(data);
    // With a folder in place of the file there are no bytes to compare; the array stays null and
    // the two content checks below are skipped.
    const QByteArray unreadable = QFileInfo(tvQdx()).isFile() ? qarlin::test::readFile(tvQdx()) : QByteArray();
    build();
    ASSERT_TRUE(qarlin::test::showActive(frame()));
    startAndSettle();

    ASSERT_EQ(boxes.shown.size(), 1);
    const auto& box = boxes.shown.front();
    EXPECT_EQ(box.caption, u"卡林"_s);
    EXPECT_EQ(box.icon, MessageBoxes::Icon::Warning);
    EXPECT_TRUE(box.text.contains(tvQdx())) << "names the file: " << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(c.problem)) << "says what was wrong: " << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QFileInfo(asidePath()).fileName())) << "says where it went";
    // Moved, not copied: the old name has to be free, so that the next save starts a new file.
    EXPECT_FALSE(QFileInfo::exists(tvQdx()));
    ASSERT_TRUE(QFileInfo::exists(asidePath()));
    if (!unreadable.isNull()) {
        EXPECT_EQ(qarlin::test::readFile(asidePath()), unreadable) << "kept as it was";
    }
    // Nothing is salvaged from the readable part. The file cut 30 bytes before its end still holds
    // its first rule whole, and even that one is not taken over.
    EXPECT_TRUE(frame().bookingPage().getRules().empty());

    bookAndSave();
    const QByteArray saved = qarlin::test::readFile(tvQdx());
    // The unreadable file may have held three bookings; the new file holds just the one made here.
    EXPECT_EQ(saved.count("<program "), 1) << saved.toStdString();
    // An update and the window's destruction follow the save, so the checks after them would also
    // catch a second box or another file moved aside at either step.
    frame().runCommand(Command::UpdateListings);
    ASSERT_TRUE(waitForUpdates(2));
    destroy();
    EXPECT_EQ(boxes.shown.size(), 1) << "told once";
    if (!unreadable.isNull()) {
        EXPECT_EQ(qarlin::test::readFile(asidePath()), unreadable) << "never saved over";
    }
    // The pattern matches tv.qdx as well as the name it was moved to. QDir lists folders too by
    // default, so the count also holds when a folder was moved aside.
    EXPECT_EQ(QDir(data.path()).entryList({u"tv.qdx*"_s}).size(), 2) << "one kept file, one new";
}

// Cutting 30 bytes removes the closing tags of the second rule, of fixed and of tv (26 bytes) and
// four bytes of the closing use tag. In the Latin-1 case the byte 0xFC can occur nowhere in UTF-8,
// so the text fails as an encoding before its XML matters.
INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableBookings,
    ::testing::Values(
        UnreadableCase{"CutAt250Bytes", [](const auto& data) { data.write(u"tv.qdx"_s, fullFile().left(250)); },
                       u"文件不完整，在第250个字节处中断"_s},
        UnreadableCase{"CutInsideTheRules",
                       [](const auto& data) { data.write(u"tv.qdx"_s, fullFile().left(fullFile().size() - 30)); },
                       u"文件不完整"_s},
        UnreadableCase{"AStrayClosingTag",
                       [](const auto& data) { data.write(u"tv.qdx"_s, fullFile().replace("</week>", "</weak>")); },
                       u"个字节处的内容不是正确的XML"_s},
        UnreadableCase{"LatinOneText",
                       [](const auto& data) { data.write(u"tv.qdx"_s, fullFile().replace("足球", "F\xfc\xdf")); },
                       u"含有不是UTF-8编码的文字"_s},
        UnreadableCase{"AnotherDocument",
                       [](const auto& data) { data.write(u"tv.qdx"_s, "<html><body>tv</body></html>"); },
                       u"不是卡林的预订文件"_s},
        UnreadableCase{"Empty", [](const auto& data) { data.write(u"tv.qdx"_s, QByteArray()); }, u"文件是空的"_s},
        UnreadableCase{"AFolderInItsPlace",
                       [](const auto& data) { ASSERT_TRUE(QDir(data.path()).mkpath(u"tv.qdx/inside"_s)); },
                       u"无法打开"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// GoogleTest does not let TEST_F and TEST_P share a suite, hence a class of its own. Tests of this
// suite have no parameter and must not call GetParam().
class UnreadableBookingsLater : public UnreadableBookings {};

TEST_F(UnreadableBookingsLater, AFileCutShortWhileTheWindowRunsIsMovedAsideBeforeTheNextSave) {
    installWeek();
    writeBookings(fullFile());
    build();
    ASSERT_TRUE(qarlin::test::showActive(frame()));
    startAndSettle();
    EXPECT_TRUE(boxes.shown.isEmpty());
    ASSERT_EQ(frame().bookingPage().getRules().size(), 2u);

    // Something outside the program cuts the file, twice within the same second.
    int skip = 0;
    // The clock does not move between the two rounds, so the second file meets a name already
    // taken and must get "-2" instead of replacing the first.
    for (const QString& suffix : {QString(), u"-2"_s}) {
        SCOPED_TRACE(suffix.toStdString());
        // A saved file may be shorter than 300 bytes. Appending the full text first guarantees
        // that 300 bytes are there to keep in both rounds.
        const QByteArray cut = QByteArray(qarlin::test::readFile(tvQdx()) + fullFile()).left(300);
        writeBookings(cut);
        const qsizetype shown = boxes.shown.size();
        // The skip count grows, so the second round asks for a different row from the first.
        bookAndSave(skip++);
        ASSERT_EQ(boxes.shown.size(), shown + 1);
        EXPECT_TRUE(boxes.shown.back().text.contains(QFileInfo(asidePath(suffix)).fileName()))
            << boxes.shown.back().text.toStdString();
        EXPECT_EQ(qarlin::test::readFile(asidePath(suffix)), cut);
        const QByteArray saved = qarlin::test::readFile(tvQdx());
        // The file on disk was cut, yet both rules are written: they come from the window's
        // memory, not from what was left of the file.
        EXPECT_EQ(saved.count("<bookoption>"), 2) << "the window's rules are saved: " << saved.toStdString();
    }
}

TEST_F(UnreadableBookingsLater, AFileThatCannotBeMovedAsideIsNeverSavedOverAndTheUserToldOnce) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the data folder's permissions do not hold for root";
    installWeek();
    const QByteArray cut = fullFile().left(250);
    writeBookings(cut);
    // Nothing in the data folder can be renamed or created.
    QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::ExeOwner);
    build();
    ASSERT_TRUE(qarlin::test::showActive(frame()));
    startAndSettle();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.front().text.contains(tvQdx())) << boxes.shown.front().text.toStdString();
    EXPECT_TRUE(boxes.shown.front().text.contains(u"不会覆盖它"_s)) << boxes.shown.front().text.toStdString();

    bookAndSave();
    // After the key press come the other two occasions to write, the delayed save and the end of
    // the window. Neither may touch the file or show another box.
    saveDelay.arm();
    saveDelay.fire();
    destroy();
    // Write permission is given back before the test ends, because nothing inside a folder can be
    // deleted without it.
    QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(boxes.shown.size(), 1) << "told once";
    // The folder's permissions stop renaming and creating, not writing into an existing file.
    // Equal bytes therefore show that the program itself held back.
    EXPECT_EQ(qarlin::test::readFile(tvQdx()), cut);
}

} // namespace
