/*
 * Tests the About box through rendered images and a URL opener that records instead of opening.
 * The fixture passes the dialog a callback that appends the URL to m_opened and answers with
 * m_openSucceeds, so a test chooses whether an open works. linkInk() tells from a rendering which
 * of the two link colours is drawn; the link cases use it before a click, after a failed open and
 * after a successful one. The other tests cover the texts, the background, the keyboard and
 * closing.
 */
#include "gui/help/AboutDialog.h"

#include "gui/help/LinkLabel.h"
#include "gui/probe/WidgetProbe.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

class AboutDialogTest : public ::testing::Test {
protected:
    // The label's text area in dialog coordinates, as drawn.
    QRect placeOf(const QWidget& widget) const { return QRect(widget.mapTo(&m_dialog, QPoint()), widget.size()); }

    // The colour most of the link's strokes are drawn in (a focus frame around it aside).
    QColor linkInk(LinkLabel& link) {
        // The whole dialog is rendered, not the link alone, so the link's rectangle has to be
        // mapped to dialog coordinates first.
        const QImage image = renderWidget(m_dialog);
        const QRect place = placeOf(link);
        int nearLink = 0;
        int nearVisited = 0;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel == AboutDialog::background)
                    continue;
                // The tolerance lets softened stroke pixels count. One that is off by 20 in each
                // channel has distance 60 and counts; one off by 30 in each has 90 and is ignored.
                if (distance(pixel, LinkLabel::linkColour) < 80)
                    ++nearLink;
                else if (distance(pixel, LinkLabel::visitedColour) < 80)
                    ++nearVisited;
            }
        // The verdict needs one colour without a trace of the other. A mixed or empty result gives
        // the background, which no caller expects, so the calling test fails.
        if (nearLink > 0 && nearVisited == 0)
            return LinkLabel::linkColour;
        if (nearVisited > 0 && nearLink == 0)
            return LinkLabel::visitedColour;
        return AboutDialog::background; // none, or both at once
    }

    // Sum of the three channel differences, from 0 for equal colours to 765 between black and
    // white; alpha is left out.
    static int distance(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    }

    // The callback writes to m_opened and reads m_openSucceeds through this, so both are declared
    // before m_dialog: they exist before it and outlive it.
    QList<QUrl> m_opened;
    // Read at the time of the call, so a test can change it after the dialog was made. Opens fail
    // until a test sets it.
    bool m_openSucceeds = false;
    AboutDialog m_dialog{nullptr, [this](const QUrl& url) {
                             m_opened << url;
                             return m_openSucceeds;
                         }};
};

TEST_F(AboutDialogTest, NamesTheProductAndTheMakersContacts) {
    EXPECT_EQ(m_dialog.windowTitle(), u"关于卡林"_s);
    QStringList texts;
    for (const QLabel* label : m_dialog.findChildren<QLabel*>())
        if (qobject_cast<const LinkLabel*>(label) == nullptr && !label->text().isEmpty())
            texts << label->text();
    // Links and labels without text, such as one that shows a pixmap, were left out above; the
    // links are compared through linkText() instead.
    EXPECT_EQ(texts, (QStringList{u"卡林 v1.3"_s, u"邮箱:"_s, u"网址:"_s, u"QQ:"_s, AboutDialog::contactQq()}));
    EXPECT_EQ(m_dialog.emailLink()->linkText(), AboutDialog::contactEmail());
    EXPECT_EQ(m_dialog.webLink()->linkText(), AboutDialog::contactUrl());
    EXPECT_TRUE(AboutDialog::contactUrl().startsWith(u"http"_s)) << "the web link opens its own text";
    EXPECT_FALSE(m_dialog.findChild<QLabel*>(u"icon"_s)->pixmap().isNull());
}

struct LinkCase {
    const char* label;
    // A pointer to the dialog's getter rather than to a link, because the table is built before
    // any test's dialog exists.
    LinkLabel* (AboutDialog::*link)() const;
    QString target;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.label;
}

// Takes the parameter through WithParamInterface, since the fixture already derives from
// testing::Test and TestWithParam would bring in that base a second time.
class Links : public AboutDialogTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(Links, OpenTheirTargetAndTurnVisitedOnlyAfterASuccessfulOpen) {
    ASSERT_TRUE(showActive(m_dialog));
    LinkLabel& link = *(m_dialog.*GetParam().link)();
    // Near the left edge at half height, where the text begins; the label may be wider than its
    // text, so its centre could miss the link.
    const QPoint onText(4, link.height() / 2);
    EXPECT_EQ(linkInk(link), LinkLabel::linkColour);

    QTest::mouseClick(&link, Qt::LeftButton, {}, onText);
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(GetParam().target)});
    EXPECT_FALSE(link.isVisited()) << "the open failed";
    EXPECT_EQ(linkInk(link), LinkLabel::linkColour);

    m_openSucceeds = true;
    QTest::mouseClick(&link, Qt::LeftButton, {}, onText);
    // Two, because the failed attempt was recorded as well; last() is the successful one.
    EXPECT_EQ(m_opened.size(), 2);
    EXPECT_EQ(m_opened.last(), QUrl(GetParam().target));
    EXPECT_TRUE(link.isVisited());
    EXPECT_EQ(linkInk(link), LinkLabel::visitedColour);
    EXPECT_TRUE(m_dialog.isVisible()) << "the About box stays open underneath";
}

INSTANTIATE_TEST_SUITE_P(Table, Links,
                         ::testing::Values(LinkCase{"Email", &AboutDialog::emailLink,
                                                    u"mailto:"_s + AboutDialog::contactEmail()},
                                           LinkCase{"Web", &AboutDialog::webLink, AboutDialog::contactUrl()}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.label; });

TEST_F(AboutDialogTest, ALinkOpensByKeyboardToo) {
    m_openSucceeds = true;
    ASSERT_TRUE(showActive(m_dialog));
    m_dialog.webLink()->setFocus();
    QTest::keyClick(m_dialog.webLink(), Qt::Key_Tab); // into the link's own text
    QTest::keyClick(m_dialog.webLink(), Qt::Key_Return);
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(AboutDialog::contactUrl())});
}

TEST_F(AboutDialogTest, PlainLinesOpenNothing) {
    m_openSucceeds = true;
    ASSERT_TRUE(showActive(m_dialog));
    // Clicks the same spot, 4 pixels in at half height, that opens a link in the tests above, so
    // an empty m_opened is not merely due to a missed text.
    for (QLabel* label : m_dialog.findChildren<QLabel*>())
        if (qobject_cast<LinkLabel*>(label) == nullptr)
            QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(4, label->height() / 2));
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(AboutDialogTest, EveryTextStandsOnLightYellow) {
    const QImage image = renderWidget(m_dialog);
    EXPECT_EQ(pixelAt(image, 1, 1), AboutDialog::background);
    for (QLabel* label : m_dialog.findChildren<QLabel*>()) {
        // The icon label holds a picture, so the rules about text strokes and free margins do not
        // apply to it.
        if (label->objectName() == u"icon"_s)
            continue;
        const QRect place = placeOf(*label);
        // Past the end of the text, and above its strokes, only the dialog's colour shows.
        EXPECT_EQ(pixelAt(image, place.right() - 1, place.center().y()), AboutDialog::background)
            << label->objectName().toStdString();
        EXPECT_EQ(pixelAt(image, place.left() + 1, place.top()), AboutDialog::background)
            << label->objectName().toStdString();
        EXPECT_TRUE(hasInk(image, place, AboutDialog::background)) << label->objectName().toStdString();
    }
}

TEST_F(AboutDialogTest, BackButtonAndEscapeClose) {
    for (const bool escape : {false, true}) {
        ASSERT_TRUE(showActive(m_dialog));
        QSignalSpy finished(&m_dialog, &QDialog::finished);
        auto* back = m_dialog.findChild<QPushButton*>(u"back"_s);
        EXPECT_EQ(back->text(), u"返回"_s);
        // Escape goes to the focused widget instead of the dialog, so a child that kept the key
        // for itself would make the test fail.
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(back, Qt::LeftButton);
        EXPECT_EQ(finished.size(), 1) << "escape: " << escape;
        EXPECT_FALSE(m_dialog.isVisible());
    }
}

} // namespace
