/*
 * Exercises the help window: its page, its place over the owner, its links and its closing. The
 * fixture shows an owner window sized from the primary screen and gives the dialog a callback that
 * records requested URLs. anchorPoint() turns an href into a viewport point, so links are tried
 * with mouse clicks. Outside links must reach the callback and leave the page alone, while a link
 * to a place on the page must scroll without calling it.
 */
#include "gui/help/HelpDialog.h"

#include "gui/probe/WidgetProbe.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

// The viewport point of the first anchor whose href is `href`, if the document has one.
std::optional<QPoint> anchorPoint(QTextBrowser& browser, const QString& href) {
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Compares the href as written in the page, so a link within it is looked up as
            // "#exit", not as a full address.
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser.document());
            // One character into the link, so the point lies inside its text and not on its
            // border. In the two-link page below, the first link starts at position 2, after one
            // character and a space, and the cursor goes to 3.
            cursor.setPosition(fragment.position() + 1);
            // In viewport coordinates at the current scroll position, so the point has to be used
            // before the page scrolls or is laid out anew.
            return browser.cursorRect(cursor).center();
        }
    return std::nullopt;
}

class HelpDialogTest : public ::testing::Test {
protected:
    HelpDialogTest() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Leaves a margin on all sides: an area of 1920 by 1040 gives an owner of 1860 by 1000,
        // with 40 pixels free on the right and 20 at the bottom. The dialog member already exists
        // here, so it cannot have taken its place from this geometry when it was made.
        m_owner.setGeometry(area.left() + 20, area.top() + 20, area.width() - 60, area.height() - 40);
        m_owner.show();
    }

    // Declared before m_dialog, which is therefore destroyed first. A Qt parent that went first
    // would delete its child, and this one is a member, not a heap object.
    QWidget m_owner;
    QList<QUrl> m_opened;
    bool m_openSucceeds = true;
    HelpDialog m_dialog{&m_owner, [this](const QUrl& url) {
                            m_opened << url;
                            return m_openSucceeds;
                        }};
};

TEST_F(HelpDialogTest, ShowsTheOwnHelpPageNamingEveryPageAndCommand) {
    EXPECT_EQ(m_dialog.windowTitle(), u"帮助"_s);
    QTextBrowser* browser = m_dialog.browser();
    EXPECT_EQ(browser->source(), HelpDialog::pageUrl());
    // With openLinks off, QTextBrowser reports a clicked link by signal and does not load it
    // itself, which leaves the choice to the dialog.
    EXPECT_FALSE(browser->openLinks());
    const QString text = browser->toPlainText();
    for (const QString& name :
         {u"节目预告"_s,   u"节目预订"_s,   u"选单"_s,     u"保存"_s,       u"预订"_s, u"取消预订"_s,
          u"上一个预订"_s, u"下一个预订"_s, u"当前节目"_s, u"更新节目表"_s, u"帮助"_s, u"关于..."_s,
          u"退出"_s,       u"添加"_s,       u"删除"_s,     u"改名"_s,       u"应用"_s, u"Ctrl+S"_s,
          u"Ctrl+Q"_s,     u"最小化运行"_s, u"Enter"_s,    u"Esc"_s})
        EXPECT_TRUE(text.contains(name)) << name.toStdString();
}

TEST_F(HelpDialogTest, OpensOverTheOwnerInsideTheWorkAreaNotFullScreen) {
    ASSERT_TRUE(showActive(m_dialog));
    const QRect area = m_owner.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(m_dialog.frameGeometry()));
    EXPECT_LT(m_dialog.width(), area.width());
    EXPECT_GT(m_dialog.width(), 300);
    // Allows for rounding when odd and even sizes are centred: an offset of 1 in both directions
    // adds up to 2 and passes, while 2 and 1 fail.
    EXPECT_LE((m_dialog.frameGeometry().center() - m_owner.frameGeometry().center()).manhattanLength(), 2)
        << m_dialog.frameGeometry().x() << "," << m_dialog.frameGeometry().y() << " " << m_dialog.width() << "x"
        << m_dialog.height() << " owner " << m_owner.frameGeometry().x() << "," << m_owner.frameGeometry().y() << " "
        << m_owner.width() << "x" << m_owner.height();
}

TEST_F(HelpDialogTest, OutsideLinksGoToTheDesktopAndThePageStays) {
    ASSERT_TRUE(showActive(m_dialog));
    QTextBrowser* browser = m_dialog.browser();
    // Replaces the help page with a small one, so the test does not depend on which links the real
    // page has.
    browser->setHtml(
        u"<p>看 <a href=\"https://www.example.org/tv\">网站</a> 和 <a href=\"mailto:a@example.org\">邮件</a></p>"_s);
    // Taken back from the browser, because Qt writes its own form of the HTML and the source
    // string would not match it.
    const QString before = browser->toHtml();
    for (const QString& href : {u"https://www.example.org/tv"_s, u"mailto:a@example.org"_s}) {
        const std::optional<QPoint> at = anchorPoint(*browser, href);
        ASSERT_TRUE(at.has_value()) << href.toStdString();
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, *at);
    }
    EXPECT_EQ(m_opened, (QList<QUrl>{QUrl(u"https://www.example.org/tv"_s), QUrl(u"mailto:a@example.org"_s)}));
    EXPECT_EQ(browser->toHtml(), before);
    EXPECT_TRUE(m_dialog.isVisible());

    m_openSucceeds = false; // a link that cannot be opened changes nothing either
    // The loop above found this link and the page has not changed since, so the optional is used
    // without a check.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, *anchorPoint(*browser, u"https://www.example.org/tv"_s));
    EXPECT_EQ(m_opened.size(), 3);
    EXPECT_EQ(browser->toHtml(), before);
}

TEST_F(HelpDialogTest, LinksToPlacesOnThePageScrollThereWithoutTheDesktop) {
    // Makes the view low enough for the page to need scrolling; with everything visible the scroll
    // bar would stay at 0 and the last checks would fail.
    m_dialog.resize(m_dialog.width(), 300);
    ASSERT_TRUE(showActive(m_dialog));
    QTextBrowser* browser = m_dialog.browser();
    ASSERT_EQ(browser->verticalScrollBar()->value(), 0);
    const std::optional<QPoint> at = anchorPoint(*browser, u"#exit"_s);
    ASSERT_TRUE(at.has_value());
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, *at);
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_GT(browser->verticalScrollBar()->value(), 0);
    // Following the link may add its fragment to the source, so that part is removed before the
    // pages are compared.
    EXPECT_EQ(browser->source().adjusted(QUrl::RemoveFragment), HelpDialog::pageUrl());
}

TEST_F(HelpDialogTest, BackButtonAndEscapeClose) {
    for (const bool escape : {false, true}) {
        ASSERT_TRUE(showActive(m_dialog));
        // Made anew in both rounds, so the count starts at 0. The second round shows the dialog
        // again after the first has closed it.
        QSignalSpy finished(&m_dialog, &QDialog::finished);
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(m_dialog.findChild<QPushButton*>(u"back"_s), Qt::LeftButton);
        ASSERT_EQ(finished.size(), 1) << "escape: " << escape;
        EXPECT_FALSE(m_dialog.isVisible());
    }
    EXPECT_EQ(m_dialog.findChild<QPushButton*>(u"back"_s)->text(), u"返回"_s);
}

} // namespace
