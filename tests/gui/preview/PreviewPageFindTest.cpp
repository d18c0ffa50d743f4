// The listings page's find bar: Ctrl+F, Enter, F3, Shift+F3 and Escape, and where each search
// lands in catalog order (titles matched as the core's TextSearch matches them).
#include "gui/preview/PreviewPage.h"

#include "gui/controls/DayTabControl.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/preview/FindBar.h"
#include "gui/preview/PreviewPageScene.h"
#include "gui/preview/ProgramListBox.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

const QString cctv1 = u"CCTV-1"_s;
const QString cctv2 = u"CCTV-2"_s;
const QString hubei = u"湖北卫视"_s;

// The fixture week by tab and row: CCTV-1 Monday 4 新闻联播, Tuesday 2 新闻联播, Wednesday 1
// 早间新闻, 5 新闻30分, 10 新闻联播, 11 "19;38 焦点访谈", 13 晚间新闻, Thursday 2 新闻联播,
// Sunday 1 人与自然; CCTV-2 Monday 1 经济信息联播, Wednesday 2 经济半小时; 湖北卫视 Friday 1 湖北新闻.
class PreviewPageFind : public testing::Test {
protected:
    // The files are installed before the reload that reads them, and initialise comes first so
    // that the reload fills the list of CCTV-1 on today's tab. Pending events are then handled, so
    // tests begin with a settled page.
    void SetUp() override {
        scene.installCurrentWeek();
        page().initialise();
        page().reloadListings();
        QApplication::processEvents();
    }
    PreviewPage& page() { return *scene.page; }
    FindBar& bar() { return *page().findBar(); }

    // The user shows `tab` with `channel`'s rows and selects `row` (-1: none).
    void start(const QString& channel, int tab, int row) {
        // CCTV-3 has no rows. Going through it makes the later choice a real change of channel
        // even if that channel was already current, so its list is filled afresh and nothing is
        // left from the case before.
        scene.choose(u"CCTV-3"_s);
        scene.clickTab(tab);
        scene.choose(channel);
        scene.shownList().setCurrentSelection(row);
    }
    // A place in the listings as the user sees it. Tab 0 is the whole week and tabs 1 to 7 are
    // Monday to Sunday, so a tab's index in a channel's days is tab - 1. Row -1 means no
    // selection.
    struct Where {
        QString channel;
        int tab;
        int row;
        friend bool operator==(const Where&, const Where&) = default;
        // GoogleTest finds this function by argument-dependent lookup and uses it to print both
        // places when a comparison fails.
        friend void PrintTo(const Where& w, std::ostream* os) {
            *os << w.channel.toStdString() << " tab " << w.tab << " row " << w.row;
        }
    };
    Where where() {
        return {page().channelTree()->currentItem()->text(0), page().selectedTab(),
                scene.shownList().currentSelection()};
    }

    // What an input method hands the focused text field.
    void typeChinese(const QString& text) {
        // Simulated key clicks do not suit Chinese text, so it arrives as the commit string of an
        // input method event. sendEvent delivers it at once, so the field holds the text when this
        // returns.
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(bar().edit(), &event);
    }

    PreviewPageScene scene;
};

TEST_F(PreviewPageFind, EachSearchLandsOnTheNextMatchInCatalogOrder) {
    struct Case {
        const char* name;
        const char16_t* text;
        Where from;
        bool next;
        Where to;
        bool found;
    };
    // For example, lianbo from CCTV-1 Thursday row 2 finds nothing more in that channel, as
    // Sunday's 人与自然 does not match, and goes on to 经济信息联播 on CCTV-2's Monday. The same start with
    // 新聞聯播, which that title does not match, wraps round to CCTV-1's Monday row 4.
    const Case cases[] = {
        {"pinyin initials, later in the shown list", u"xwlb", {cctv1, 3, 5}, true, {cctv1, 3, 10}, true},
        {"on to the next day", u"xwlb", {cctv1, 3, 10}, true, {cctv1, 4, 2}, true},
        {"traditional text, wrapping to the catalog's start", u"新聞聯播", {cctv1, 4, 2}, true, {cctv1, 1, 4}, true},
        {"syllables, on to the next channel", u"lianbo", {cctv1, 4, 2}, true, {cctv2, 1, 1}, true},
        {"previous in the shown list", u"xinwen", {cctv1, 3, 5}, false, {cctv1, 3, 1}, true},
        {"previous from the day's first match goes back a day", u"xinwen", {cctv1, 3, 1}, false, {cctv1, 2, 2}, true},
        {"previous wraps to the catalog's end", u"hbxw", {cctv1, 1, 0}, false, {hubei, 5, 1}, true},
        {"from the week list to the day of the first match", u"jjbxs", {cctv2, 0, -1}, true, {cctv2, 3, 2}, true},
        {"a row without a proper time is found too", u"jdft", {cctv1, 3, 5}, true, {cctv1, 3, 11}, true},
        {"the only match is the selected row", u"ren yu zi ran", {cctv1, 7, 1}, true, {cctv1, 7, 1}, true},
        {"nothing matches: nothing moves", u"世界杯", {cctv1, 3, 5}, true, {cctv1, 3, 5}, false},
        {"nor backwards", u"xwzk", {cctv1, 3, 5}, false, {cctv1, 3, 5}, false},
    };
    page().openFindBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.from.channel, c.from.tab, c.from.row);
        bar().edit()->setText(QString::fromUtf16(c.text));
        EXPECT_EQ(c.next ? page().findNext() : page().findPrevious(), c.found);
        const Where found = where();
        EXPECT_EQ(found.channel, c.to.channel);
        EXPECT_EQ(found.tab, c.to.tab);
        EXPECT_EQ(found.row, c.to.row);
        EXPECT_TRUE(scene.shownList().isVisible());
        EXPECT_EQ(bar().status()->text(), c.found ? QString() : QString::fromUtf16(FindBar::notFoundText));
        if (c.found) {
            // The shown row must be the very entry the catalog holds for that day, which also
            // proves that the list was filled for the channel and day found.
            EXPECT_EQ(scene.shownList().sharedEntryAt(found.row), scene.entry(c.to.channel, c.to.tab - 1, found.row));
        }
    }
}

TEST_F(PreviewPageFind, TheKeysOpenSearchOnAndCloseTheBar) {
    start(cctv1, 3, 5);
    ProgramListBox& wednesday = scene.shownList();
    wednesday.setFocus();
    ASSERT_TRUE(bar().isHidden());
    // Measured while the bar is hidden, to compare with the height while it is open and again
    // after Escape.
    const int fullTabs = page().dayTabs()->height();

    QTest::keyClick(&wednesday, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), bar().edit());
    EXPECT_LT(page().dayTabs()->height(), fullTabs) << "the bar takes its room from the day tabs";
    EXPECT_LE(page().dayTabs()->geometry().bottom(), bar().geometry().top());

    QTest::keyClicks(bar().edit(), u"xwlb"_s);
    QTest::keyClick(bar().edit(), Qt::Key_Return);
    EXPECT_EQ(where(), (Where{cctv1, 3, 10}));
    QTest::keyClick(bar().edit(), Qt::Key_F3);
    EXPECT_EQ(where(), (Where{cctv1, 4, 2}));
    QTest::keyClick(bar().edit(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(where(), (Where{cctv1, 3, 10}));
    QTest::keyClick(bar().edit(), Qt::Key_Return, Qt::ShiftModifier);
    // No earlier Wednesday title matches xwlb (早间新闻 and 新闻30分 do not), so the step back from row
    // 10 reaches Tuesday.
    EXPECT_EQ(where(), (Where{cctv1, 2, 2}));
    // F3 works from the list as well.
    scene.shownList().setFocus();
    QTest::keyClick(&scene.shownList(), Qt::Key_F3);
    EXPECT_EQ(where(), (Where{cctv1, 3, 10}));

    bar().edit()->setFocus();
    // Everything is selected so that the committed text replaces xwlb instead of being added to
    // it.
    bar().edit()->selectAll();
    typeChinese(u"世界杯"_s);
    QTest::keyClick(bar().edit(), Qt::Key_Return);
    EXPECT_EQ(bar().status()->text(), QString::fromUtf16(FindBar::notFoundText));
    EXPECT_EQ(bar().edit()->accessibleDescription(), QString::fromUtf16(FindBar::notFoundText));
    // Backspace cuts 世界杯 to 世界, which is the text expected when the bar opens again at the end.
    QTest::keyClick(bar().edit(), Qt::Key_Backspace);
    EXPECT_TRUE(bar().status()->text().isEmpty()) << "a changed text is a new search";

    // The list, whatever control follows the bar in the focus chain.
    QWidget::setTabOrder(bar().edit(), page().channelTree());
    QTest::keyClick(bar().edit(), Qt::Key_Escape);
    EXPECT_TRUE(bar().isHidden());
    EXPECT_EQ(page().dayTabs()->height(), fullTabs);
    EXPECT_EQ(QApplication::focusWidget(), &scene.shownList());
    EXPECT_EQ(where(), (Where{cctv1, 3, 10}));

    // Ctrl+F again: the last text, all selected, so typing replaces it.
    QTest::keyClick(&scene.shownList(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(bar().edit()->selectedText(), u"世界"_s);
}

TEST_F(PreviewPageFind, ABarWithNothingToLookForFindsNothingAndMovesNothing) {
    start(cctv1, 3, 5);
    // The bar has not been opened in this test, so on the first pass it is findNext itself that
    // opens it. Empty text, blanks and a lone dash are alike in leaving nothing to search for.
    for (const char16_t* text : {u"", u"  ", u"-"}) {
        bar().edit()->setText(QString::fromUtf16(text));
        EXPECT_FALSE(page().findNext());
        EXPECT_TRUE(bar().isVisible()) << "F3 with nothing to look for asks for the text";
        EXPECT_EQ(where(), (Where{cctv1, 3, 5}));
    }
}

// A week imported with details is searched in its sub-titles and descriptions too.
TEST_F(PreviewPageFind, DescriptionsAreSearchedWhereTheWeekHasThem) {
    start(cctv1, 3, 5);
    page().openFindBar();
    bar().edit()->setText(u"世界杯"_s);
    ASSERT_FALSE(page().findNext()) << "no title holds it";
    // write takes a path relative to the temporary folder, while the store gives the week folder's
    // full path, hence the conversion.
    scene.data.write(QDir(scene.data.path()).relativeFilePath(scene.store.currentWeekFolder() + u"details.tsv"_s),
                     QByteArray("qarlin-details\t1\nCCTV-2\t3\t20:30\t\t\t世界杯的经济账\t\t\t\t\n"));
    // The new details take part in the search after a reload, and the start position is set again
    // because the reload refills the lists.
    page().reloadListings();
    start(cctv1, 3, 5);
    ASSERT_TRUE(page().findNext());
    EXPECT_EQ(where(), (Where{cctv2, 3, 2}));
    // The title does not contain the text searched for, so the hit can come only from the details.
    EXPECT_EQ(scene.shownList().entryAt(2)->title, u"经济半小时"_s);
}

TEST_F(PreviewPageFind, AReloadIsSearchedInItsNewTitles) {
    start(cctv1, 3, 5);
    page().openFindBar();
    bar().edit()->setText(u"tqyb"_s);
    ASSERT_TRUE(page().findNext());
    EXPECT_EQ(where(), (Where{cctv1, 3, 9}));
    // The week is replaced: 天气预报 is gone and the same text now finds nothing.
    scene.data.write(QDir(scene.data.path()).relativeFilePath(scene.store.currentWeekFolder() + u"01.txt"_s),
                     QByteArray("2011/4/11\n星期三\n09:00\t早间天气\n"));
    // 01.txt is CCTV-1's file, now down to a single Wednesday programme. The search must use the
    // reloaded titles: tqyb no longer matches, while zjtq matches the new 早间天气.
    page().reloadListings();
    EXPECT_FALSE(page().findNext());
    bar().edit()->setText(u"zjtq"_s);
    EXPECT_TRUE(page().findNext());
    EXPECT_EQ(page().currentChannel(), &scene.channel(cctv1));
}

} // namespace
