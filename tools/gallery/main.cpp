// qarlin-gallery: renders the custom controls in their typical states with sample data, at 96 and
// 192 dots per inch, to PNG files in one folder.
#include "Scenes.h"
#include "gui/booking/TimeEdit.h"
#include "gui/controls/Artwork.h"
#include "gui/controls/CheckListBoxEx.h"
#include "gui/controls/ContainerWindow.h"
#include "gui/controls/DayTabControl.h"
#include "gui/controls/GradientButton.h"
#include "gui/controls/PageTabControl.h"
#include "gui/controls/ScreenScale.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/preview/ProgramListBox.h"

#include "core/platform/Clock.h"
#include "core/schedule/ChannelCatalog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextStream>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::gallery;

namespace {

// A Wednesday of one channel: a header, plain, booked (started and not), rule-booked rows, a row
// with seconds, a note without a time, a separator and the next day's header.
std::vector<EntryPtr> wednesdayRows(const GalleryClock& clock, bool withChannels) {
    // Turns a time of that Wednesday into seconds through the clock. The text must have the form
    // "HH:mm", since it completes the "yyyy-MM-dd HH:mm" that the clock expects.
    const auto at = [&](const char* time) { return clock.secsAt(u"2011-04-13 "_s + QString::fromLatin1(time)); };
    // With channels, each row names its channel and its time starts with the weekday, as in "周三
    // 06:00". Without them these strings stay empty, and the header, note, separator and Thursday
    // rows are added instead.
    const QString cctv1 = withChannels ? u"CCTV-1"_s : QString();
    const QString wide = withChannels ? u"CCTV-新闻频道"_s : QString();
    const QString day = withChannels ? u"周三 "_s : QString();
    std::vector<EntryPtr> rows;
    if (!withChannels)
        rows.push_back(makeEntry({}, u"星期三"_s));
    rows.push_back(makeEntry(day + u"06:00"_s, u"朝闻天下"_s, cctv1, at("06:00")));
    // Seen from a clock at Wednesday 12:00, this row began earlier, the next one starts exactly at
    // the clock's instant, and the 19:00 and 19:38 rows are still to come.
    rows.push_back(makeEntry(day + u"08:30"_s, u"新闻30分 & 天气预报"_s, cctv1, at("08:30"), 1));
    rows.push_back(makeEntry(day + u"12:00"_s, u"新闻30分"_s, wide, at("12:00"), 1));
    rows.push_back(makeEntry(day + u"19:00"_s, u"新闻联播"_s, cctv1, at("19:00"), 1, 1));
    rows.push_back(makeEntry(day + u"19:38"_s, u"焦点访谈"_s, cctv1, at("19:38"), 1));
    // The seconds are only in the displayed text; the start passed along is 21:00.
    rows.push_back(makeEntry(day + u"21:00:30"_s, u"电视剧：渴望（第12集）"_s, cctv1, at("21:00")));
    if (!withChannels) {
        rows.push_back(makeEntry({}, u"以上节目如有变动，以当天播出为准"_s));
        // A null entry stands for the separator, so code that walks these rows must test for null
        // before it uses one.
        rows.push_back(nullptr);
        rows.push_back(makeEntry({}, u"星期四"_s));
        // at() yields Wednesday times only, so one day of 86400 seconds is added to reach Thursday
        // 06:00.
        rows.push_back(makeEntry(u"06:00"_s, u"朝闻天下"_s, {}, at("06:00") + 86400, 1, 1));
    }
    return rows;
}

// Paints the artwork straight onto one image, without a widget, in rows at fixed heights.
// Positions are multiples of a whole factor f: 96 dpi gives 1, 192 gives 2, and a resolution under
// 96, where the division yields 0, falls back to 1.
void renderArtwork(Gallery& gallery, const ScreenScale& scale) {
    const int f = scale.dpiX() / 96 > 0 ? scale.dpiX() / 96 : 1;
    QImage sheet(360 * f, 190 * f, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int x = 8 * f;
    // Draws at the shared x and then moves x on by the icon's side plus a gap of 10 * f. Because x
    // is captured by reference, each new row of icons has to reset it first.
    const auto put = [&](const QIcon& icon, int side, int y) {
        painter.drawPixmap(x, y, makeScaledIcon(icon, side, side));
        x += side + 10 * f;
    };
    for (IconId id : {IconId::MarkBooked, IconId::MarkStarted, IconId::MarkRule, IconId::BoxClear, IconId::BoxTicked}) {
        const int side = id == IconId::BoxClear || id == IconId::BoxTicked ? scale.scaleX(12) : scale.scaleX(14);
        // The list's own background goes under each mark, 2 * f wider than the icon on every side:
        // the patch starts at 4 * f and the icon at 6 * f.
        painter.fillRect(x - 2 * f, 4 * f, side + 4 * f, side + 4 * f, ProgramListBox::background);
        put(Artwork::icon(id), side, 6 * f);
    }
    x = 8 * f;
    for (int i = 0; i < toolBarImageCount; ++i)
        put(Artwork::icon(static_cast<ToolBarImage>(i)), 16 * f, 30 * f);
    // The black band must be painted before the two tab pictures that lie on it. With f = 1 it
    // covers heights 54 to 90 and the tabs 56 to 86.
    painter.fillRect(0, 54 * f, sheet.width(), 36 * f, Qt::black);
    painter.drawImage(8 * f, 56 * f, Artwork::render(Artwork::path(IconId::PageTab), QSize(120, 30) * f));
    painter.drawImage(138 * f, 56 * f, Artwork::render(Artwork::path(IconId::PageTabSelected), QSize(122, 30) * f));
    painter.drawImage(8 * f, 98 * f, Artwork::render(Artwork::path(BitmapId::WaitStripes), QSize(189, 9) * f));
    x = 8 * f;
    // The same icon at four sizes. With f = 1 the largest ends at height 116 + 64 = 180, inside
    // the sheet's 190.
    for (int side : {64, 32, 20, 16})
        put(Artwork::icon(IconId::Program), side * f, 116 * f);
    // Painting is ended before the image is handed over to be saved.
    painter.end();
    gallery.saveImage(sheet, u"artwork"_s, scale);
}

void renderCheckList(Gallery& gallery, const ScreenScale& scale) {
    auto scene = makeScene(scale, 120, 100, QColor(255, 218, 185));
    // The scene is the parent and deletes the list with itself, which is why the plain new here
    // and in the scenes below has no matching delete.
    auto* list = new CheckListBoxEx(scale, scene.get());
    list->setGeometry(scale.scaleX(2), scale.scaleY(4), scale.scaleX(110), scale.scaleY(88));
    for (const QString& name : {u"预订1"_s, u"新闻联播"_s, u"体育&新闻"_s, u"电影"_s, u"预订5"_s})
        list->addString(name);
    // Indexes count from zero, so 新闻联播 and 电影 get check state 0 while the other rows keep the
    // state addString() gave them.
    list->setCheck(1, 0);
    list->setCheck(3, 0);
    list->setCurrentRow(2);
    gallery.save(*scene, u"check-list"_s, scale, list);
}

void renderButtons(Gallery& gallery, const ScreenScale& scale) {
    auto scene = makeScene(scale, 220, 44, QColor(255, 218, 185));
    const int w = scale.scaleX(42);
    const int h = scale.scaleY(26);
    // These objects are declared after the scene, so they are destroyed before it, and they still
    // exist when save() takes the picture.
    GradientButton plain(scale);
    GradientButton focused(scale);
    GradientButton pushed(scale);
    GradientButton attached(scale);
    // The fourth button is left out of this loop on purpose, to show one that was given no back
    // colour.
    for (GradientButton* button : {&plain, &focused, &pushed})
        button->setBackColor(QColor(255, 218, 185));
    plain.create(scene.get(), QRect(scale.scaleX(4), scale.scaleY(8), w, h), u"添加"_s);
    QPushButton* focusTarget = focused.create(scene.get(), QRect(scale.scaleX(52), scale.scaleY(8), w, h), u"删除"_s);
    QPushButton* pressTarget = pushed.create(scene.get(), QRect(scale.scaleX(100), scale.scaleY(8), w, h), u"改名"_s);
    // An existing button of a dialog, taken over without a back colour of its own.
    auto* dialogButton = new QPushButton(u"最小化运行"_s, scene.get());
    // Wide enough for its label in the stock font.
    dialogButton->setGeometry(scale.scaleX(148), scale.scaleY(8), scale.scaleX(68), h);
    attached.attach(dialogButton);
    scene->show();
    QApplication::processEvents();
    // Space held down on the third button shows its pushed face.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
    // sendEvent() delivers straight to the third button, which therefore needs no focus. No key
    // release follows, so the button stays down while save() gives the focus to the second one.
    QApplication::sendEvent(pressTarget, &space);
    gallery.save(*scene, u"gradient-buttons"_s, scale, focusTarget);
}

void renderProgramList(Gallery& gallery, const ScreenScale& scale, const GalleryClock& clock) {
    auto scene = makeScene(scale, 240, 190, Qt::white);
    auto* list = new ProgramListBox(clock, scale, scene.get());
    list->setGeometry(0, 0, scene->width(), scene->height());
    list->setRows(wednesdayRows(clock, false));
    // The extent of 300 exceeds the list's width of 240 by 60 dialog pixels, which leaves room for
    // the scroll to 40 in the second picture.
    list->setHorizontalExtent(scale.scaleX(300));
    // Row 0 is the weekday header, so row 5 is the 19:38 programme, booked but not by a rule.
    list->setCurrentSelection(5);
    gallery.save(*scene, u"program-list"_s, scale, list);

    // The same scene is saved again, so the chosen row carries over and only the scroll position
    // differs.
    list->setHorizontalPosition(scale.scaleX(40));
    gallery.save(*scene, u"program-list-scrolled"_s, scale, list);
}

void renderContainer(Gallery& gallery, const ScreenScale& scale, const GalleryClock& clock) {
    auto scene = makeScene(scale, 260, 120, QColor(255, 218, 185));
    auto* container = new ContainerWindow(scene.get());
    auto* list = new ProgramListBox(clock, scale, container);
    list->setRows(wednesdayRows(clock, true));
    // Only the container is placed here; the list inside gets no geometry from this function. One
    // unit stays free at the left, right and bottom, and eight at the top.
    container->setGeometry(scale.scaleX(1), scale.scaleY(8), scene->width() - scale.scaleX(2),
                           scene->height() - scale.scaleY(9));
    gallery.save(*scene, u"booked-list-container"_s, scale);
}

void renderPageTabs(Gallery& gallery, const ScreenScale& scale) {
    auto scene = makeScene(scale, 240, 34, Qt::black);
    auto* tabs = new PageTabControl(scale, scene.get());
    // Two tabs of 118 take 236 of the scene's 240 units.
    tabs->setItemSize(QSize(scale.scaleX(118), scale.scaleY(28)));
    tabs->addTab(u"节目预告"_s);
    tabs->addTab(u"节目预订"_s);
    tabs->setGeometry(0, 0, scene->width(), scene->height());
    tabs->setCurrentIndex(1);
    gallery.save(*scene, u"page-tabs"_s, scale, tabs);
}

void renderDayTabs(Gallery& gallery, const ScreenScale& scale, const GalleryClock& clock, const QString& name) {
    auto scene = makeScene(scale, 240, 150, Qt::white);
    auto* tabs = new DayTabControl(clock, scale, scene.get());
    tabs->setMinTabWidth(28);
    for (const QString& label : {u"周"_s, u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s, u"六"_s, u"日"_s})
        tabs->addTab(label);
    tabs->setGeometry(0, 0, scene->width(), scene->height());
    // The list starts without a parent and is handed to the tab control by the next call.
    auto* list = new ProgramListBox(clock, scale, nullptr);
    tabs->hostList(list);
    list->setRows(wednesdayRows(clock, false));
    // The scene is shown and its events are handled before tabRowBottom() is read, because the
    // list's position and height are computed from that value.
    scene->show();
    QApplication::processEvents();
    const int top = tabs->tabRowBottom();
    list->setGeometry(scale.scaleX(1), top, tabs->width() - 2 * scale.scaleX(1),
                      tabs->height() - top - scale.scaleX(1));
    // Index 0 is the week tab 周, so the days run from 1 to 7 and this chooses 日.
    tabs->setCurrentIndex(7);
    gallery.save(*scene, name, scale, tabs);
}

void renderTree(Gallery& gallery, const ScreenScale& scale) {
    auto scene = makeScene(scale, 160, 150, Qt::white);
    auto* tree = new TintedTreeView(scene.get());
    tree->setHeaderHidden(true);
    tree->setIndentation(scale.scaleX(12));
    tree->setGeometry(scale.scaleX(1), scale.scaleY(1), scene->width() - scale.scaleX(2),
                      scene->height() - scale.scaleY(2));
    const ChannelCatalog catalog;
    QTreeWidgetItem* selected = nullptr;
    int group = 0;
    for (const ChannelGroup& channels : catalog.groups()) {
        // Building an item with a parent also inserts it there, and the tree then owns it. The
        // names are stored in the items, so the catalog need not outlive this function.
        auto* item = new QTreeWidgetItem(tree, QStringList{channels.name});
        for (const Channel& channel : channels.channels)
            new QTreeWidgetItem(item, QStringList{channel.displayName});
        if (group == 0 || group == 2)
            item->setExpanded(true);
        // The second channel of the third group is chosen; that group is one of the two expanded
        // above, so the row can be seen. The count is tested because child(1) needs at least two
        // children.
        if (group == 2 && item->childCount() > 1)
            selected = item->child(1);
        ++group;
    }
    tree->setCurrentItem(selected);
    tree->scrollToItem(selected);
    gallery.save(*scene, u"tinted-tree"_s, scale, tree);
}

void renderTimeEdit(Gallery& gallery, const ScreenScale& scale) {
    auto scene = makeScene(scale, 120, 24, QColor(255, 218, 185));
    auto* from = new TimeEdit(scene.get());
    auto* to = new TimeEdit(scene.get());
    for (TimeEdit* edit : {from, to}) {
        // Both limits are set before the texts, with 23:59 as the latest time they admit.
        edit->setHourLimit(23);
        edit->setMinuteLimit(59);
    }
    from->setText(u"00:00"_s);
    to->setText(u"23:59"_s);
    from->setGeometry(scale.scaleX(4), scale.scaleY(4), scale.scaleX(50), scale.scaleY(16));
    to->setGeometry(scale.scaleX(64), scale.scaleY(4), scale.scaleX(50), scale.scaleY(16));
    scene->show();
    QApplication::processEvents();
    from->setFocus();
    // The caret has to start at the first digit, since the keys below fill the time from the left.
    from->setCursorPosition(0);
    // Typed key by key: "1", "9", "3" give 19:30 with the caret on the last minute digit.
    for (const QChar digit : u"193"_s) {
        // Qt numbers its digit keys consecutively, so "9" becomes Key_0 + 9, which is Key_9.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (digit.unicode() - u'0'), Qt::NoModifier, QString(digit));
        QApplication::sendEvent(from, &key);
    }
    gallery.save(*scene, u"time-edit"_s, scale, from);
}

} // namespace

// Takes one folder, then draws every scene once per scale. The exit code is 0 when no failure was
// counted, 1 when the folder cannot be made or an image failed, and 2 for a wrong number of
// arguments.
int main(int argc, char** argv) {
    // QApplication picks its platform plugin while it is constructed, so the default must be in
    // the environment by then. A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"qarlin-gallery"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Renders the custom controls to PNG files at 96 and 192 dpi."_s);
    parser.addHelpOption();
    parser.addPositionalArgument(u"folder"_s, u"Folder for the PNG files (created when missing)."_s);
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();
    // showHelp() ends the process with code 2 and does not return, so first() below always finds
    // an argument.
    if (arguments.size() != 1)
        parser.showHelp(2);
    const QString folder = arguments.first();
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "cannot create " << folder << Qt::endl;
        return 1;
    }

    // One gallery serves both scales, so its failure count covers the whole run. Image names end
    // in the resolution, which keeps the second pass from overwriting the first.
    Gallery gallery(folder);
    // Pinned clocks make the pictures independent of the day the program runs. The scenes that
    // take no clock here are passed only the gallery and the scale.
    const GalleryClock wednesday(u"2011-04-13 12:00"_s);
    const GalleryClock sunday(u"2011-04-17 20:00"_s);
    for (const ScreenScale scale : {ScreenScale(96, 96), ScreenScale(192, 192)}) {
        renderArtwork(gallery, scale);
        renderCheckList(gallery, scale);
        renderButtons(gallery, scale);
        renderProgramList(gallery, scale, wednesday);
        renderContainer(gallery, scale, wednesday);
        renderPageTabs(gallery, scale);
        // By Sunday 20:00 every timed row of the sample list, the Thursday one included, has
        // already started.
        renderDayTabs(gallery, scale, sunday, u"day-tabs-sunday"_s);
        renderTree(gallery, scale);
        renderTimeEdit(gallery, scale);
        renderPreviewPage(gallery, scale);
        renderChannelGroups(gallery, scale);
        renderBookingPage(gallery, scale);
        renderDialogs(gallery, scale);
        renderMainFrame(gallery, scale);
        renderProgrammeGrid(gallery, scale);
        renderGroupFilters(gallery, scale);
    }
    return gallery.failures() == 0 ? 0 : 1;
}
