// What keeps a bookings file from being read, said by the same checks the load makes.
#include "core/booking/BookingsFile.h"
#include "core/booking/PlainBookingPages.h"

#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>

#include <optional>

using namespace qarlin;
using namespace Qt::StringLiterals;
using Kind = BookingsFile::ReadProblem::Kind;

namespace {

// A file as "tv.qdx" holds it: bookings of the week 2011-4-11 and one rule.
const QByteArray wholeFile = "<tv><user><week date=\"2011-4-11\"><channel name=\"CCTV-1\">"
                             "<program weekday=\"0\" time=\"19:00\"/><program weekday=\"2\" time=\"19:38\"/>"
                             "</channel></week></user><fixed><bookoption><name>晚间</name><program>新闻</program>"
                             "<from>18:00</from><to>23:59</to><channel></channel><use>yes</use></bookoption>"
                             "</fixed></tv>";

// One row gives the bytes of tv.qdx and the verdict that readProblem must reach on them; the load
// is judged by the same row.
struct ProblemCase {
    const char* name;
    QByteArray document;
    std::optional<Kind> kind; // nothing: the file loads
    // True where the document stops too early. A mismatched closing tag is NotWellFormed too, but
    // with this false, and an empty file does not count as cut.
    bool truncated;
};

void PrintTo(const ProblemCase& c, std::ostream* os) {
    *os << c.name;
}

class BookingsFileProblem : public ::testing::TestWithParam<ProblemCase> {
protected:
    test::ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    test::TempDataFolder data;
    // The store is built from the folder's path and the clock, and the file from the store.
    // Members are initialized in the order declared, so this order must stay.
    ScheduleStore store{data.path(), clock};
    BookingsFile file{store};
};

// Asks for the problem first and then loads the same bytes, so a check that only one of the two
// makes shows up as a disagreement.
TEST_P(BookingsFileProblem, IsNamedExactlyWhenTheLoadRefusesTheFile) {
    const ProblemCase& c = GetParam();
    data.write(u"tv.qdx"_s, c.document);

    const std::optional<BookingsFile::ReadProblem> problem = file.readProblem();
    ChannelCatalog catalog;
    PlainBookingPages pages;
    // Both parts are requested, so a file cut after its user part has to be refused as well.
    const bool loaded = file.loadBookings(BookingsFile::UserPart | BookingsFile::RulePart, catalog, pages);
    EXPECT_EQ(loaded, !problem.has_value()) << "the problem and the load agree";
    // An assertion that ends the test on a mismatch, because the lines below dereference both
    // optionals.
    ASSERT_EQ(problem.has_value(), c.kind.has_value());
    if (!problem)
        return;
    EXPECT_EQ(problem->kind, *c.kind);
    EXPECT_EQ(problem->size, c.document.size());
    EXPECT_EQ(problem->truncated, c.truncated);
    if (problem->kind == Kind::NotWellFormed) {
        // The size itself is an allowed offset, since a cut document may fail only at its very
        // end.
        EXPECT_TRUE(problem->offset >= 0 && problem->offset <= c.document.size()) << problem->offset;
    }
}

// Rows that alter wholeFile work on a copy, because replace edits in place. The week's date is no
// problem in itself: a file of 2011-4-4 still loads.
INSTANTIATE_TEST_SUITE_P(
    Table, BookingsFileProblem,
    ::testing::Values(
        ProblemCase{"AWholeFile", wholeFile, std::nullopt, false},
        ProblemCase{"AnotherWeeksFile", QByteArray(wholeFile).replace("2011-4-11", "2011-4-4"), std::nullopt, false},
        ProblemCase{"CutAt250Bytes", wholeFile.left(250), Kind::NotWellFormed, true},
        ProblemCase{"CutInsideAnAttribute", wholeFile.left(40), Kind::NotWellFormed, true},
        ProblemCase{"CutAfterTheUserPart", wholeFile.left(wholeFile.indexOf("<fixed>")), Kind::NotWellFormed, true},
        ProblemCase{"Empty", QByteArray(), Kind::NotBookingsDocument, false},
        ProblemCase{"AStrayClosingTag", QByteArray(wholeFile).replace("</week>", "</weak>"), Kind::NotWellFormed,
                    false},
        ProblemCase{"LatinOneBytes", QByteArray(wholeFile).replace("晚间", "\xcd\xed"), Kind::NotUtf8, false},
        ProblemCase{"AnotherRoot", "<bookings><user/><fixed/></bookings>", Kind::NotBookingsDocument, false},
        ProblemCase{"TextBesideTheRoot", wholeFile + "tail", Kind::NotBookingsDocument, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BookingsFileProblemOnDisk, AMissingFileHasNoneAndAFolderInItsPlaceCannotBeOpened) {
    test::ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    test::TempDataFolder data;
    const ScheduleStore store{data.path(), clock};
    const BookingsFile file{store};
    // Has to run before the folder is made: nothing at the path is no problem, while something
    // there that cannot be opened is one.
    EXPECT_FALSE(file.readProblem().has_value());

    ASSERT_TRUE(QDir(data.path()).mkdir(u"tv.qdx"_s));
    const std::optional<BookingsFile::ReadProblem> problem = file.readProblem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->kind, Kind::CannotOpen);
    EXPECT_FALSE(problem->detail.isEmpty()) << "the system's reason comes with it";
}

} // namespace
