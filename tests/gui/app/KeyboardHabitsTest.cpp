/*
 * Sends key events to the channel tree of a shown frame and checks which command, window or menu
 * they lead to, then compares the key tables in the code with the help page and the README. The
 * frame tests need the week installed, the first update finished and the focus in the tree before
 * a key is sent, and the fixture's set-up sees to that in this order. The table test needs no
 * frame. It turns the keys into Qt's portable text and looks that text up in both documents, so
 * all three places have to spell a key alike.
 */
#include "FrameFixture.h"
#include "gui/app/CommandBar.h"
#include "gui/app/Commands.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/help/HelpDialog.h"
#include "gui/onnow/OnNowWindow.h"
#include "gui/preview/PreviewPage.h"
#include "gui/probe/WidgetProbe.h"

#include "support/TestPaths.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <set>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;

namespace {

class KeyboardHabitsTest : public FrameFixture {
protected:
    void SetUp() override {
        installWeek();
        build();
        ASSERT_TRUE(qarlin::test::showActive(frame()));
        startAndSettle();
        tree()->setFocus();
        // Focus is asked for last, because the end of an update can move it, and it arrives
        // through the event loop, so it is waited for. A fatal failure here keeps the test body
        // from running.
        ASSERT_TRUE(QTest::qWaitFor([this] { return tree()->hasFocus(); }, 2000));
    }

public:
    using FrameFixture::dialogs;
    using FrameFixture::frame;
    using FrameFixture::waitForUpdates;

    // Public, like the names re-exported above, because the case lambdas reach these through a
    // KeyboardHabitsTest reference, which a test class derived from it may not do with protected
    // members.
    TintedTreeView* tree() { return frame().previewPage().channelTree(); }
    QMenu& menu() { return *frame().commandBar().popupMenu(); }
};

// Every key of the key tables as the help page and the README write it.
std::vector<QString> tableKeys() {
    std::vector<QString> keys;
    for (const Accelerator& accelerator : frameAccelerators)
        keys.push_back(QKeySequence(accelerator.keys).toString(QKeySequence::PortableText));
    for (const QKeyCombination& combination : menuKeys)
        keys.push_back(QKeySequence(combination).toString(QKeySequence::PortableText));
    for (const QKeyCombination& combination : reservedKeys)
        keys.push_back(QKeySequence(combination).toString(QKeySequence::PortableText));
    return keys;
}

// The keys a document's key table names, each as often as it stands there.
std::multiset<QString> keysIn(const QString& table, const QRegularExpression& cell) {
    // A multiset keeps repeats, so a key listed twice counts 2 and fails a check for exactly one.
    std::multiset<QString> keys;
    // One cell may hold several keys. In the README the capture runs from the first back quote to
    // the last, so a cell with F1 and F2 gives both with the inner quotes and comma between them,
    // and the split takes those out.
    for (const QRegularExpressionMatch& match : cell.globalMatch(table))
        for (const QString& key : match.captured(1).split(QRegularExpression(u"、|`, `"_s), Qt::SkipEmptyParts))
            keys.insert(key.trimmed());
    return keys;
}

// The result begins with the from text itself. Without that text it is empty, so the caller then
// finds none of its keys and fails.
QString between(const QString& text, const QString& from, const QString& to) {
    const qsizetype start = text.indexOf(from);
    if (start < 0)
        return {};
    return text.mid(start, text.indexOf(to, start + from.size()) - start);
}

TEST_F(KeyboardHabitsTest, TheNewKeysReachTheirCommandsFromTheListings) {
    struct Case {
        const char* name;
        QKeyCombination keys;
        std::function<bool(KeyboardHabitsTest&)> happened;
    };
    const Case cases[] = {
        {"F1: help", QKeyCombination(Qt::Key_F1), [](KeyboardHabitsTest& t) { return t.dialogs.helpRuns == 1; }},
        {"Ctrl+R: update", Qt::CTRL | Qt::Key_R,
         [](KeyboardHabitsTest& t) { return t.waitForUpdates(2) && t.dialogs.updateModes.back() == 1; }},
        {"F5: on now", QKeyCombination(Qt::Key_F5),
         [](KeyboardHabitsTest& t) {
             return t.frame().onNowWindow() != nullptr && t.frame().onNowWindow()->isVisible() &&
                    t.frame().onNowWindow()->windowTitle() == u"正在播出"_s;
         }},
        {"F10: the menu", QKeyCombination(Qt::Key_F10), [](KeyboardHabitsTest& t) { return t.menu().isVisible(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key goes to the tree and not to the frame, so the case also proves that the tree
        // does not keep it for itself.
        QTest::keyClick(tree(), c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_TRUE(c.happened(*this));
        // An open menu or the on-now window would take the next case's key, so both are closed and
        // the tree gets the focus back.
        menu().close();
        if (frame().onNowWindow() != nullptr)
            frame().onNowWindow()->close();
        frame().activateWindow();
        tree()->setFocus();
        settle();
    }
}

TEST_F(KeyboardHabitsTest, AltAloneOpensTheMenuAltWithAKeyDoesNot) {
    QTest::keyPress(tree(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(tree(), Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(tree(), Qt::Key_Alt);
    EXPECT_FALSE(menu().isVisible());
    // Alt+Tab to another window: the window manager takes the Tab, the frame loses the focus.
    QTest::keyPress(tree(), Qt::Key_Alt, Qt::AltModifier);
    QEvent deactivate(QEvent::WindowDeactivate);
    // sendEvent delivers at once, so the frame has seen the deactivation before Alt is released.
    QApplication::sendEvent(&frame(), &deactivate);
    QTest::keyRelease(tree(), Qt::Key_Alt);
    EXPECT_FALSE(menu().isVisible());
    // The plain press comes last, which also shows that the two broken-off ones before it left
    // nothing behind that stops the menu.
    QTest::keyPress(tree(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(tree(), Qt::Key_Alt);
    EXPECT_TRUE(menu().isVisible());
    menu().close();
}

TEST_F(KeyboardHabitsTest, MenuItemsShowTheirKeys) {
    const std::pair<Command, const char*> shown[] = {
        {Command::Help, "F1"},           {Command::UpdateListings, "Ctrl+R"}, {Command::OnNow, "F5"},
        {Command::Save, "Ctrl+S"},       {Command::Exit, "Ctrl+Q"},           {Command::About, ""},
        {Command::CurrentProgramme, ""},
    };
    for (const auto& [command, keys] : shown)
        EXPECT_EQ(frame().commandAction(command)->shortcut().toString(QKeySequence::PortableText),
                  QString::fromLatin1(keys))
            << commandText(command).toStdString();
}

TEST(KeyTable, NoKeyStandsTwiceAndTheHelpAndTheReadmeListEveryKeyOnce) {
    const std::vector<QString> keys = tableKeys();
    // The set drops repeats, so a key bound twice makes it smaller than the vector.
    EXPECT_EQ(std::set<QString>(keys.begin(), keys.end()).size(), keys.size());

    // QFile opens resources by a path starting with a colon, not by a qrc URL, so the scheme is
    // cut down to that colon.
    QFile help(HelpDialog::pageUrl().toString().replace(u"qrc:"_s, u":"_s));
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    const QString helpTable = between(QString::fromUtf8(help.readAll()), u"<a name=\"keys\">"_s, u"<h2>"_s);
    const std::multiset<QString> inHelp = keysIn(helpTable, QRegularExpression(u"<td class=\"key\">([^<]*)</td>"_s));

    QFile readme(qarlin::test::fixturePath(u"../../README.md"_s));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString readmeTable = between(QString::fromUtf8(readme.readAll()), u"## Keys"_s, u"\n## "_s);
    const std::multiset<QString> inReadme =
        keysIn(readmeTable, QRegularExpression(u"^\\| `([^|]*)` \\|"_s, QRegularExpression::MultilineOption));

    for (const QString& key : keys) {
        EXPECT_EQ(inHelp.count(key), 1u) << "help: " << key.toStdString();
        EXPECT_EQ(inReadme.count(key), 1u) << "README: " << key.toStdString();
    }
}

} // namespace
