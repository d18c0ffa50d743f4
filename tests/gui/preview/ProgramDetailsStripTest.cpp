// The selected row's details under the day lists and in the list's tool tip.
#include "gui/preview/ProgramDetailsStrip.h"

#include "gui/controls/DayTabControl.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/PreviewPageScene.h"
#include "gui/preview/ProgramListBox.h"

#include "core/schedule/WeekDetails.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

// The same 3 is the second column of the details rows written in SetUp, and the day is 2011-04-13,
// two days after the Monday that names the week's folder.
constexpr int wednesdayTab = 3;

// One selection and the two lines expected for it. Both expected strings empty means the strip
// must show nothing. `name` also becomes part of the test's name, so it has to be unique and made
// of letters and digits.
struct StripCase {
    const char* name;
    int tab;
    const char16_t* time; // the Wednesday row of CCTV-1 selected in the tab's list
    const char16_t* heading;
    const char16_t* description;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const StripCase& c, std::ostream* os) {
    *os << c.name;
}

// Serves both the table and the plain TEST_F cases; the latter have no parameter, so they must not
// call GetParam().
class DetailsStrip : public ::testing::TestWithParam<StripCase> {
protected:
    void SetUp() override {
        scene.installCurrentWeek();
        // Written ahead of reloadListings() so that the reload can pick it up. The 1200 seconds at
        // 12:00 give the end 12:20, while 19:00 leaves the length empty and ends at 19:38 instead.
        // The doubled backslash puts a literal \n in the file, which the strip is expected to show
        // as a space.
        scene.data.write(u"programs/2011-4-11/details.tsv"_s,
                         "qarlin-details\t1\n"
                         "CCTV-1\t3\t12:00\t1200\t午间版\t第一行\\n第二行\t\t\t\t\n"
                         "CCTV-1\t3\t19:00\t\t\t全国新闻\t\t\t\t\n"
                         "CCTV-1\t3\t20:00\t\t\t\t\t\t\t\t电视剧\n"); // a category only
        scene.page->initialise();
        scene.page->reloadListings();
    }
    // Selects the Wednesday row of `time` in the list of `tab`.
    void select(int tab, QStringView time) {
        scene.clickTab(tab);
        ProgramListBox& list = scene.shownList();
        for (int row = 0; row < list.count(); ++row) {
            const ProgramEntry* entry = list.entryAt(row);
            // The week tab holds other days too, so a match on the time alone could stop at an
            // earlier day's 12:00; the first match from Wednesday midnight on is taken.
            if (entry != nullptr && entry->timeText == time &&
                (tab != PreviewPage::weekTab || entry->start >= scene.clock.localSecs(u"2011-04-13 00:00"_s)))
                return list.setCurrentSelection(row);
        }
        // Ends only this helper: the calling test is marked failed but carries on with its own
        // checks.
        FAIL() << "no row " << time.toString().toStdString();
    }

    PreviewPageScene scene;
};

TEST_P(DetailsStrip, SaysTheSelectedRowsDetails) {
    const StripCase& c = GetParam();
    select(c.tab, c.time);
    const ProgramDetailsStrip& strip = *scene.page->detailsStrip();
    const QString heading = QString::fromUtf16(c.heading);
    const QString description = QString::fromUtf16(c.description);
    EXPECT_EQ(strip.lines().heading, heading);
    EXPECT_EQ(strip.lines().description, description);
    const QString whole = description.isEmpty() ? heading : heading + u'\n' + description;
    EXPECT_EQ(strip.text(), whole); // wide enough to need no cut
    EXPECT_EQ(strip.accessibleDescription(), whole);
    EXPECT_EQ(strip.accessibleName(), u"节目详情"_s);
    EXPECT_EQ(scene.shownList().toolTip(), whole);
}

const StripCase stripCases[] = {
    {"StopSubTitleAndDescription", wednesdayTab, u"12:00", u"12:00-12:20 新闻30分 · 午间版", u"第一行 第二行"},
    {"DescriptionUntilTheNextRow", wednesdayTab, u"19:00", u"19:00-19:38 新闻联播", u"全国新闻"},
    {"OnTheWeekTab", PreviewPage::weekTab, u"12:00", u"12:00-12:20 新闻30分 · 午间版", u"第一行 第二行"},
    // Nothing the strip shows: no line at all.
    {"OnlyACategory", wednesdayTab, u"20:00", u"", u""},
    {"NoDetails", wednesdayTab, u"13:00", u"", u""},
};

INSTANTIATE_TEST_SUITE_P(Table, DetailsStrip, ::testing::ValuesIn(stripCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DetailsStrip, GoesBlankWhenTheSelectionMovesToARowWithout) {
    select(wednesdayTab, u"12:00");
    ASSERT_FALSE(scene.page->detailsStrip()->text().isEmpty());
    select(wednesdayTab, u"13:00");
    EXPECT_TRUE(scene.page->detailsStrip()->text().isEmpty());
    EXPECT_TRUE(scene.shownList().toolTip().isEmpty());
    // Another channel's list: its rows have no details either.
    select(wednesdayTab, u"12:00");
    // The 12:00 row is selected again first, so the strip has text to lose when the channel
    // changes.
    scene.choose(u"CCTV-2"_s);
    EXPECT_TRUE(scene.page->detailsStrip()->text().isEmpty());
}

TEST_F(DetailsStrip, CutsEachLineToItsWidthAndSitsUnderTheLists) {
    select(wednesdayTab, u"12:00");
    ProgramDetailsStrip& strip = *scene.page->detailsStrip();
    EXPECT_GE(strip.geometry().top(), scene.page->dayTabs()->geometry().bottom());
    EXPECT_LE(strip.geometry().bottom(), scene.page->height());
    // The width is measured from a prefix of the heading in the strip's own font, so the full
    // heading cannot fit whatever font is in use.
    strip.resize(strip.fontMetrics().horizontalAdvance(u"12:00-12:20 新闻"_s), strip.height());
    const QStringList lines = strip.text().split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(u'…')) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"12:00"_s));
    EXPECT_EQ(strip.accessibleDescription(), u"12:00-12:20 新闻30分 · 午间版\n第一行 第二行"_s); // read whole
}

} // namespace

namespace {

TEST(DetailsStripOfAWeekWithout, TakesNoRoomFromTheLists) {
    PreviewPageScene scene;
    scene.installCurrentWeek();
    scene.page->initialise();
    scene.page->reloadListings();
    // With a row selected, the hidden strip is due to the missing details, not to a missing
    // selection.
    scene.shownList().setCurrentSelection(5);
    EXPECT_FALSE(scene.page->detailsStrip()->isVisible());
    // QRect::bottom() is top + height - 1, hence the extra 1: with a page 400 high and scaleY(1)
    // equal to 1, the lists end at 398.
    EXPECT_EQ(scene.page->dayTabs()->geometry().bottom(), scene.page->height() - 1 - scene.scale.scaleY(1));
}

} // namespace
