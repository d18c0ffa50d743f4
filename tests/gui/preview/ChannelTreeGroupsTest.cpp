// The tree's favourites above the catalog's groups and the user's channels after them, and the
// note of a channel whose file has no programme.
#include "gui/preview/PreviewPage.h"

#include "gui/controls/TintedTreeView.h"
#include "gui/preview/PreviewPageScene.h"
#include "gui/preview/ProgramListBox.h"

#include "core/schedule/ChannelList.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

// A null group gives an empty list, so a comparison fails with readable text instead of crashing
// when the favourites group is absent.
QStringList childrenOf(const QTreeWidgetItem* group) {
    QStringList names;
    for (int i = 0; group != nullptr && i < group->childCount(); ++i)
        names.append(group->child(i)->text(0));
    return names;
}

class ChannelTreeGroups : public ::testing::Test {
protected:
    ChannelTreeGroups() { scene.page->setChannelList(&channels); }

    // The order is needed: channels is built from the scene's catalog, and tree refers to a widget
    // owned by the scene's page.
    PreviewPageScene scene{ScreenScale(96, 96), u"2011-04-13 12:10"_s, {{1, u"东方卫视"_s}, {2, u"CCTV-17"_s}}};
    ChannelList channels{scene.catalog, {u"CCTV-17"_s, u"CCTV-2"_s}};
    TintedTreeView& tree = *scene.page->channelTree();
};

TEST_F(ChannelTreeGroups, FavouritesOnTopUserChannelsLastAndTheStartStillOnCctv1) {
    // One favourites group, the 29 built-in groups and one group for the user's channels, so the
    // last has index 30.
    ASSERT_EQ(tree.topLevelItemCount(), 1 + 29 + 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), u"收藏"_s);
    EXPECT_EQ(childrenOf(tree.topLevelItem(0)), (QStringList{u"CCTV-2"_s, u"CCTV-17"_s}));
    EXPECT_EQ(tree.topLevelItem(1)->text(0), u"央视"_s);
    EXPECT_EQ(tree.topLevelItem(30)->text(0), u"更多频道"_s);
    EXPECT_EQ(childrenOf(tree.topLevelItem(30)), (QStringList{u"东方卫视"_s, u"CCTV-17"_s}));

    scene.page->initialise();
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.currentItem()->text(0), u"CCTV-1"_s);
    // The first channel in the tree is now CCTV-2 under 收藏, yet the start goes to CCTV-1 in its
    // catalog group, which has moved to index 1.
    EXPECT_EQ(tree.currentItem()->parent(), tree.topLevelItem(1));
}

TEST_F(ChannelTreeGroups, CtrlDMarksAndUnmarksTheSelectedChannelAndTheGroupGoesWhenEmpty) {
    scene.page->initialise();
    QSignalSpy changed(scene.page.get(), &PreviewPage::favouritesChanged);
    // A channel of a favourite's own group, and the same channel in 收藏: both unmark it.
    tree.setCurrentItem(tree.topLevelItem(30)->child(0));
    EXPECT_EQ(scene.page->favouriteAction()->text(), u"加入收藏"_s);
    QTest::keyClick(&tree, Qt::Key_D, Qt::ControlModifier);
    // The new favourite lands between the other two, because the group follows catalog order and
    // not the order of marking.
    EXPECT_EQ(childrenOf(scene.page->favouritesGroup()), (QStringList{u"CCTV-2"_s, u"东方卫视"_s, u"CCTV-17"_s}));
    EXPECT_EQ(scene.page->favouriteAction()->text(), u"移出收藏"_s);
    EXPECT_EQ(channels.favouriteNames(), (QStringList{u"CCTV-2"_s, u"东方卫视"_s, u"CCTV-17"_s}));

    // Three favourites remain, and each round unmarks the topmost one, so child(0) is a different
    // channel each time.
    for (int left = 3; left > 0; --left) {
        tree.setCurrentItem(scene.page->favouritesGroup()->child(0));
        // The name is copied before the key press, since that press takes this item out of the
        // favourites group.
        const QString name = tree.currentItem()->text(0);
        QTest::keyClick(&tree, Qt::Key_D, Qt::ControlModifier);
        // The selection went to the channel's own item, so its list stays.
        ASSERT_NE(tree.currentItem(), nullptr);
        EXPECT_EQ(tree.currentItem()->text(0), name);
        EXPECT_NE(tree.currentItem()->parent(), scene.page->favouritesGroup());
    }
    EXPECT_EQ(scene.page->favouritesGroup(), nullptr);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), u"央视"_s);
    // One signal for the marking above and one for each of the three unmarkings.
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(ChannelTreeGroups, ChannelWithoutProgrammesSaysSoOnceAWeekIsLoaded) {
    scene.page->initialise();
    scene.choose(u"CCTV-10"_s);
    EXPECT_TRUE(scene.shownList().emptyNote().isEmpty()) << "no week loaded yet";
    scene.installCurrentWeek();
    scene.page->reloadListings();
    scene.choose(u"CCTV-10"_s);
    EXPECT_EQ(scene.shownList().emptyNote(), u"暂无节目信息"_s);
    // Not a row: nothing that walks the listings sees it.
    for (int row = 0; row < scene.shownList().count(); ++row) {
        // A separator has no entry, hence the null check before its title is read.
        if (const ProgramEntry* entry = scene.shownList().entryAt(row)) {
            EXPECT_NE(entry->title, u"暂无节目信息"_s);
        }
    }
    scene.choose(u"CCTV-2"_s);
    EXPECT_TRUE(scene.shownList().emptyNote().isEmpty()) << "CCTV-2 has rows on other days";
    scene.choose(u"东方卫视"_s);
    EXPECT_EQ(scene.shownList().emptyNote(), u"暂无节目信息"_s) << "a user channel the week has no file for";
}

} // namespace
