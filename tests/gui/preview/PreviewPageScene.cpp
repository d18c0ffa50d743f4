/*
 * Builds a shown preview page over a temporary data folder and a manual clock, and gives tests the
 * user's actions on it: choosing a tree item and clicking a day tab. The fixture week is copied
 * separately, so a test decides when listings exist and then has the page reload them.
 */
#include "gui/preview/PreviewPageScene.h"

#include "gui/controls/DayTabControl.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"

#include "support/TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace qarlin::test {

void installFixtureWeek(const TempDataFolder& data, const QString& weekFolder) {
    const QDir fixture(fixturePath(u"preview-week"_s));
    for (const QString& name : fixture.entryList(QDir::Files))
        data.write(QDir(data.path()).relativeFilePath(weekFolder + name), readFile(fixture.filePath(name)));
}

PreviewPageScene::PreviewPageScene(const gui::ScreenScale& pageScale, const QString& now,
                                   const std::vector<UserChannel>& moreChannels)
    : clock("Asia/Shanghai", now), catalog(moreChannels), scale(pageScale) {
    page = std::make_unique<gui::PreviewPage>(catalog, store, clock, scale);
    page->resize(scale.scaleX(240), scale.scaleY(200));
    // A constructor cannot use a fatal GoogleTest assertion, so a page that fails to show ends the
    // test by an exception.
    if (!showActive(*page))
        throw std::runtime_error("the page did not show");
}

PreviewPageScene::~PreviewPageScene() = default;

QTreeWidgetItem* PreviewPageScene::item(const QString& name) const {
    // The search covers every level. A channel listed under several groups yields several items,
    // and the first one found is taken.
    const QList<QTreeWidgetItem*> found = page->channelTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void PreviewPageScene::choose(const QString& name) const {
    page->channelTree()->setCurrentItem(item(name));
}

void PreviewPageScene::clickTab(int tab) const {
    gui::DayTabControl& tabs = *page->dayTabs();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(tab).center());
}

QStringList PreviewPageScene::titles(const gui::ProgramListBox& list) {
    QStringList result;
    for (int row = 0; row < list.count(); ++row) {
        const ProgramEntry* entry = list.entryAt(row);
        result << (entry != nullptr ? entry->title.toString() : u"—"_s);
    }
    return result;
}

} // namespace qarlin::test
