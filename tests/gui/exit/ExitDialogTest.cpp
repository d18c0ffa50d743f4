/*
 * Checks how the exit dialog is answered and how it looks. A table of Answer rows drives one
 * parameterised test: it shows the dialog, moves the focus to the row's button, sends a key or a
 * click, and compares the row's code with both the finished() signal and result(). Two plain tests
 * cover Return sent to the dialog itself, and the texts, colours and label places, the latter read
 * from one rendered image.
 */
#include "gui/app/ExitDialog.h"

#include "gui/controls/GradientButton.h"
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

enum class Focus { Ok, Cancel, Minimise };

QPushButton* button(const ExitDialog& dialog, Focus focus) {
    switch (focus) {
    case Focus::Ok:
        return dialog.okButton();
    case Focus::Cancel:
        return dialog.cancelButton();
    case Focus::Minimise:
        return dialog.minimiseButton();
    }
    // The switch has no default, so a compiler can warn when a new enumerator lacks a case; this
    // return serves values outside the enumeration.
    return nullptr;
}

struct Answer {
    // Also becomes the suffix of the test's name, so it has to be unique in the table and hold
    // nothing but letters, digits and underscores.
    const char* label;
    Focus focus;
    Qt::Key key; // Qt::Key_unknown: a mouse click on the focused button
    // An int because finished() carries one: it holds QDialog's own codes as well as
    // ExitDialog::MinimiseRunning.
    int code;
};

// Found by googletest through argument-dependent lookup; failures then show the label instead of
// the struct's raw bytes.
void PrintTo(const Answer& c, std::ostream* os) {
    *os << c.label;
}

class Answers : public ::testing::TestWithParam<Answer> {};

TEST_P(Answers, EndTheDialogWithTheirCode) {
    ExitDialog dialog(nullptr);
    ASSERT_TRUE(showActive(dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog.okButton()) << "the focus starts on 确定";
    QPushButton* target = button(dialog, GetParam().focus);
    target->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), target);
    // Made after the focus has moved, so that it records nothing but the answer. For
    // EnterOnMinimise, Return goes to the minimise button and one signal with MinimiseRunning must
    // follow.
    QSignalSpy finished(&dialog, &QDialog::finished);
    if (GetParam().key == Qt::Key_unknown)
        QTest::mouseClick(target, Qt::LeftButton);
    else
        QTest::keyClick(target, GetParam().key);
    // Fatal, because the next line takes the first emission and then its first argument, which an
    // empty spy does not have.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), GetParam().code);
    EXPECT_EQ(dialog.result(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Answers,
    ::testing::Values(Answer{"EnterOnOk", Focus::Ok, Qt::Key_Return, QDialog::Accepted},
                      Answer{"KeypadEnterOnOk", Focus::Ok, Qt::Key_Enter, QDialog::Accepted},
                      Answer{"EscapeOnOk", Focus::Ok, Qt::Key_Escape, QDialog::Rejected},
                      Answer{"EscapeOnCancel", Focus::Cancel, Qt::Key_Escape, QDialog::Rejected},
                      Answer{"EscapeOnMinimise", Focus::Minimise, Qt::Key_Escape, QDialog::Rejected},
                      Answer{"EnterOnMinimise", Focus::Minimise, Qt::Key_Return, ExitDialog::MinimiseRunning},
                      Answer{"SpaceOnMinimise", Focus::Minimise, Qt::Key_Space, ExitDialog::MinimiseRunning},
                      Answer{"ClickOk", Focus::Ok, Qt::Key_unknown, QDialog::Accepted},
                      Answer{"ClickCancel", Focus::Cancel, Qt::Key_unknown, QDialog::Rejected},
                      Answer{"ClickMinimise", Focus::Minimise, Qt::Key_unknown, ExitDialog::MinimiseRunning}),
    [](const ::testing::TestParamInfo<Answer>& info) { return info.param.label; });

TEST(ExitDialog, EnterAnywhereElseTakesTheDefaultOk) {
    ExitDialog dialog(nullptr);
    ASSERT_TRUE(showActive(dialog));
    EXPECT_TRUE(dialog.okButton()->isDefault());
    QSignalSpy finished(&dialog, &QDialog::finished);
    // Takes the focus off the OK button. Return then reaches QDialog's own key handling, which
    // clicks the default button.
    dialog.setFocus();
    QTest::keyClick(&dialog, Qt::Key_Return);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), QDialog::Accepted);
}

TEST(ExitDialog, AsksInSixLinesOnLightYellowWithABoldRedPrompt) {
    ExitDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), u"卡林"_s);
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    // Compares the whole list, so an extra, missing or reordered label fails as well as a changed
    // text.
    EXPECT_EQ(texts, (QStringList{u"卡林提示您:"_s, u"退出程序后，您预订的电视节目"_s,
                                  u"播出时间到了的时候，不会收到"_s, u"通知！"_s, u"您确定要退出卡林"_s, u"吗？"_s}));
    EXPECT_EQ(dialog.okButton()->text(), u"确定"_s);
    EXPECT_EQ(dialog.cancelButton()->text(), u"取消"_s);
    EXPECT_EQ(dialog.minimiseButton()->text(), u"最小化运行"_s);

    const QImage image = renderWidget(dialog);
    const auto* prompt = dialog.findChild<QLabel*>(u"label1039"_s);
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->font().bold());
    EXPECT_EQ(strongestInk(image, prompt->geometry(), ExitDialog::background), ExitDialog::promptColour);
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        // geometry() is relative to the parent, so it serves as image coordinates only while the
        // labels sit directly in the dialog. QRect::right() is the last column inside: a label at
        // 10 with width 100 ends at 109, so the background is sampled at 108 and column 109 is
        // searched for ink.
        const QRect place = label->geometry();
        EXPECT_EQ(pixelAt(image, place.right() - 1, place.top()), ExitDialog::background)
            << label->text().toStdString();
        // Every line fits: no ink in the last column of its place.
        EXPECT_FALSE(hasInk(image, QRect(place.right(), place.top(), 1, place.height()), ExitDialog::background))
            << label->text().toStdString();
        if (label != prompt) {
            // Asks for a lean towards black rather than for pure black, which thin antialiased
            // strokes may not reach.
            EXPECT_TRUE(nearerTo(strongestInk(image, place, ExitDialog::background), Qt::black, Qt::red));
        }
    }

    // The minimise button paints its gradient; its corners show the dialog's colour.
    const QRect minimise = dialog.minimiseButton()->geometry();
    EXPECT_EQ(pixelAt(image, minimise.left(), minimise.top()), ExitDialog::background);
    // The two inner samples keep clear of the corners, one near the top edge and one near the
    // bottom. For a button at row 100 with height 30, bottom() is 129 and the lower sample is row
    // 126.
    EXPECT_EQ(pixelAt(image, minimise.left() + 3, minimise.top() + 1), GradientButton::gradientTop);
    EXPECT_EQ(pixelAt(image, minimise.left() + 1, minimise.bottom() - 3).blue(), 255);
}

} // namespace
