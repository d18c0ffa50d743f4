/*
 * Drives a GradientButton with synthetic mouse and key events and compares its clicks, pushed
 * state and painted pixels with fixed expectations. ButtonScene holds a dialog with the button and
 * an edit, and notes at the moment of a click whether the face was pushed. A table of scripts runs
 * through it for both ways of making the button, and the painting tests render it at 96 and 192
 * dpi. The dialog must be shown before input or rendering, and several painting tests first give
 * the focus to the edit so that the focus frame stays out of the picture.
 */
#include "gui/controls/GradientButton.h"

#include "gui/probe/WidgetProbe.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Qt::StringLiterals;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

// Created lets the GradientButton make its own button; Attached hands it an existing QPushButton.
// The scripts expect the same behaviour from both.
enum class Form { Created, Attached };

enum class Act {
    Press,
    Release,
    MoveOutside,
    MoveInside,
    ReleaseOutside,
    SecondTapOfDoubleTap, // the double-click event and its release
    KeyDown,
    KeyRepeat,
    KeyUp,
    OpenPopup,
    Hide,
};

// The key matters to the three key acts alone; mouse, popup and hide steps leave it at
// Key_unknown.
struct Step {
    Act act;
    Qt::Key key = Qt::Key_unknown;
};

// The length of clicks is also the expected number of clicks, so an empty list means that the
// steps must not click at all.
struct Script {
    std::string name;
    std::vector<Step> steps;
    // For every click, whether the face was pushed when it was sent.
    std::vector<bool> clicks;
    // Expected isPressed() once the last step has run; true where a script ends with the mouse
    // button or the space bar still down.
    bool pushedAfter = false;
};

// A dialog with the button and an edit beside it.
class ButtonScene {
public:
    // Members are destroyed in reverse order, so gradient goes before dialog. An attached button,
    // being the dialog's child, therefore still exists while gradient is torn down.
    ButtonScene(Form form, const ScreenScale& scale) : gradient(scale) {
        dialog.setFont(scale.dialogFont());
        dialog.resize(scale.scaleX(200), scale.scaleY(60));
        const QRect place(scale.scaleX(10), scale.scaleY(10), scale.scaleX(60), scale.scaleY(24));
        if (form == Form::Created) {
            button = gradient.create(&dialog, place, u"应用"_s);
        } else {
            button = new QPushButton(u"最小化运行"_s, &dialog);
            button->setGeometry(place);
            // An ASSERT macro returns from the function, which a constructor does not allow, so a
            // failed attach is reported and construction goes on.
            EXPECT_TRUE(gradient.attach(button));
        }
        other = new QLineEdit(&dialog);
        other->setGeometry(scale.scaleX(100), scale.scaleY(10), scale.scaleX(60), scale.scaleY(24));
        // Sender and dialog live in one thread, so the lambda runs inside the clicked signal. It
        // sees the face as it is when the click is sent, not after the release has finished.
        QObject::connect(button, &QAbstractButton::clicked, &dialog,
                         [this] { pushedAtClicks.push_back(gradient.isPressed()); });
    }

    QPoint inside() const { return button->rect().center(); }
    // 15 pixels past the right edge. At 96 dpi the button covers dialog columns 10 to 69, and this
    // point falls at 85, still short of the edit at 100.
    QPoint outside() const { return {button->width() + 15, button->height() / 2}; }

    void run(const Step& step) {
        switch (step.act) {
        case Act::Press:
            QTest::mousePress(button, Qt::LeftButton, {}, inside());
            break;
        case Act::Release:
            QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
            break;
        case Act::MoveOutside:
            QTest::mouseMove(button, outside());
            break;
        case Act::MoveInside:
            QTest::mouseMove(button, inside());
            break;
        case Act::ReleaseOutside:
            QTest::mouseRelease(button, Qt::LeftButton, {}, outside());
            break;
        case Act::SecondTapOfDoubleTap:
            QTest::mouseDClick(button, Qt::LeftButton, {}, inside());
            QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
            break;
        case Act::KeyDown:
            QTest::sendKeyEvent(QTest::KeyAction::Press, button, step.key, QString(), Qt::NoModifier);
            break;
        // A repeat is sent as a release and a press that both carry the auto-repeat flag, which is
        // the last constructor argument. With the release first, a button that mistook it for the
        // real one would click while space is still held, and SpaceHeldDownPushesOnly would fail.
        case Act::KeyRepeat: {
            QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier, QString(), true);
            QKeyEvent release(QEvent::KeyRelease, step.key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(button, &release);
            QApplication::sendEvent(button, &press);
            break;
        }
        case Act::KeyUp:
            QTest::sendKeyEvent(QTest::KeyAction::Release, button, step.key, QString(), Qt::NoModifier);
            break;
        // Events are processed while the popup is open and again after it closes, so the button
        // has met both changes before the next step. A release that follows must not click.
        case Act::OpenPopup:
            popup = std::make_unique<QWidget>(nullptr, Qt::Popup);
            popup->resize(40, 40);
            popup->show();
            QApplication::processEvents();
            popup->close();
            QApplication::processEvents();
            break;
        // The button is shown again at once, so the release in the script goes to a visible
        // button. What must have ended is the press, not the button's ability to take events.
        case Act::Hide:
            button->hide();
            button->show();
            break;
        }
    }

    QWidget dialog;
    GradientButton gradient;
    QAbstractButton* button = nullptr;
    QLineEdit* other = nullptr;
    std::unique_ptr<QWidget> popup;
    std::vector<bool> pushedAtClicks;
};

// A row gives the steps, the pushed state at each click and, if true, the pushed state at the end.
// TapInside expects {true} because the click is sent while the face is still down, whereas space
// expects {false}: the face comes up first. EnterRepeatsWithTheKey expects {false, false}, one
// click for the key press and one for its repeat, with the face never pushed at either.
const Script scripts[] = {
    {"TapInside", {{Act::Press}, {Act::Release}}, {true}},
    {"DragOutAndReleaseOutside", {{Act::Press}, {Act::MoveOutside}, {Act::ReleaseOutside}}, {}},
    {"DragOutAndBackIn", {{Act::Press}, {Act::MoveOutside}, {Act::MoveInside}, {Act::Release}}, {true}},
    {"DoubleTapGivesOneClick", {{Act::Press}, {Act::Release}, {Act::SecondTapOfDoubleTap}}, {true}},
    {"PressOnlyKeepsTheFacePushed", {{Act::Press}}, {}, true},
    {"PopupDuringPressTakesTheStylus", {{Act::Press}, {Act::OpenPopup}, {Act::Release}}, {}},
    {"HiddenDuringPress", {{Act::Press}, {Act::Hide}, {Act::Release}}, {}},
    {"SpaceClicksOnRelease", {{Act::KeyDown, Qt::Key_Space}, {Act::KeyUp, Qt::Key_Space}}, {false}},
    {"SpaceHeldDownPushesOnly", {{Act::KeyDown, Qt::Key_Space}, {Act::KeyRepeat, Qt::Key_Space}}, {}, true},
    {"SpaceHeldThenReleasedClicksOnce",
     {{Act::KeyDown, Qt::Key_Space}, {Act::KeyRepeat, Qt::Key_Space}, {Act::KeyUp, Qt::Key_Space}},
     {false}},
    {"SpaceReleaseWithoutPressDoesNothing", {{Act::KeyUp, Qt::Key_Space}}, {}},
    {"EnterClicksOnKeyDownWithoutPushing", {{Act::KeyDown, Qt::Key_Return}}, {false}},
    {"EnterRepeatsWithTheKey", {{Act::KeyDown, Qt::Key_Enter}, {Act::KeyRepeat, Qt::Key_Enter}}, {false, false}},
    {"EnterReleaseDoesNothing", {{Act::KeyDown, Qt::Key_Return}, {Act::KeyUp, Qt::Key_Return}}, {false}},
    {"OtherKeysDoNothing", {{Act::KeyDown, Qt::Key_A}, {Act::KeyUp, Qt::Key_A}}, {}},
};

// GoogleTest finds this overload through the namespace of Script and prints the name for a failing
// parameter. It has to stay in the same namespace as the type.
void PrintTo(const Script& script, std::ostream* out) {
    *out << script.name;
}

// Pairs the scripts with the two forms: 15 scripts give 30 tests.
class GradientButtonScript : public testing::TestWithParam<std::tuple<Script, Form>> {};

TEST_P(GradientButtonScript, ReportsExactlyTheClicksOfThePlatformButton) {
    const auto& [script, form] = GetParam();
    ButtonScene scene(form, ScreenScale(96, 96));
    ASSERT_TRUE(showActive(scene.dialog));
    for (const Step& step : script.steps)
        scene.run(step);
    // Comparing the whole vector checks the number of clicks and the face at each one together.
    EXPECT_EQ(scene.pushedAtClicks, script.clicks);
    EXPECT_EQ(scene.gradient.isPressed(), script.pushedAfter);
}

INSTANTIATE_TEST_SUITE_P(Scripts, GradientButtonScript,
                         testing::Combine(testing::ValuesIn(scripts), testing::Values(Form::Created, Form::Attached)),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique results, so script names must keep to that. The first
                             // row yields TapInside_Created and TapInside_Attached.
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) == Form::Created ? "_Created" : "_Attached");
                         });

// Separates two states that a plain tap would not tell apart: tracking lasts from the press to the
// release, while pressed follows the pointer in and out of the button.
TEST(GradientButtonInput, DragShowsTheFaceReleasedOutsideAndPushedInside) {
    ButtonScene scene(Form::Created, ScreenScale(96, 96));
    ASSERT_TRUE(showActive(scene.dialog));
    QTest::mousePress(scene.button, Qt::LeftButton, {}, scene.inside());
    EXPECT_TRUE(scene.gradient.isPressed());
    EXPECT_TRUE(scene.gradient.isTracking());
    QTest::mouseMove(scene.button, scene.outside());
    EXPECT_FALSE(scene.gradient.isPressed());
    EXPECT_TRUE(scene.gradient.isTracking());
    QTest::mouseMove(scene.button, scene.inside());
    EXPECT_TRUE(scene.gradient.isPressed());
    QTest::mouseRelease(scene.button, Qt::LeftButton, {}, scene.inside());
    EXPECT_FALSE(scene.gradient.isPressed());
    EXPECT_FALSE(scene.gradient.isTracking());
}

TEST(GradientButtonInput, APressTakesTheFocus) {
    ButtonScene scene(Form::Attached, ScreenScale(96, 96));
    ASSERT_TRUE(showActive(scene.dialog));
    // The edit holds the focus beforehand, so finding it on the button afterwards is the work of
    // the click.
    scene.other->setFocus();
    QTest::mouseClick(scene.button, Qt::LeftButton, {}, scene.inside());
    EXPECT_TRUE(scene.button->hasFocus());
    EXPECT_TRUE(scene.gradient.isFocused());
}

TEST(GradientButtonInput, TabAndKeysTheButtonDoesNotUseGoOnToTheDialog) {
    ButtonScene scene(Form::Created, ScreenScale(96, 96));
    // Counts Escape presses that arrive at the dialog. Qt hands a key event on to the parent
    // widget when the receiver ignores it, so a count of 1 means that the button let the key
    // through.
    struct KeyCounter final : QObject {
        int escapes = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                ++escapes;
            // Returning false lets the event continue to the dialog, so that counting does not
            // change what is being tested.
            return false;
        }
    } counter;
    scene.dialog.installEventFilter(&counter);
    ASSERT_TRUE(showActive(scene.dialog));
    scene.button->setFocus();

    QTest::keyClick(scene.button, Qt::Key_Escape);
    EXPECT_EQ(counter.escapes, 1);
    QTest::keyClick(scene.button, Qt::Key_Tab);
    EXPECT_TRUE(scene.other->hasFocus());
    EXPECT_TRUE(scene.pushedAtClicks.empty());
}

TEST(GradientButtonInput, DisabledButtonTakesNoInput) {
    ButtonScene scene(Form::Created, ScreenScale(96, 96));
    ASSERT_TRUE(showActive(scene.dialog));
    scene.button->setEnabled(false);
    QTest::mouseClick(scene.button, Qt::LeftButton, {}, scene.inside());
    // Enter clicks on key down according to the scripts, so the press alone would be enough to
    // produce a click if the button were enabled.
    QTest::sendKeyEvent(QTest::KeyAction::Press, scene.button, Qt::Key_Return, QString(), Qt::NoModifier);
    EXPECT_TRUE(scene.pushedAtClicks.empty());
    EXPECT_FALSE(scene.gradient.isPressed());
}

// ---- painting, at both scales ---------------------------------------------------------------

class GradientButtonPainting : public testing::TestWithParam<int> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() may be used in
    // a member initializer. Both axes get the same dpi.
    ScreenScale scale{GetParam(), GetParam()};
};

TEST_P(GradientButtonPainting, GradientBorderAndCornersAsGiven) {
    ButtonScene scene(Form::Created, scale);
    const QColor back(255, 218, 185);
    scene.gradient.setBackColor(back);
    ASSERT_TRUE(showActive(scene.dialog));
    const QImage image = renderWidget(*scene.button);
    const int w = image.width();
    const int h = image.height();
    // Away from the centred label.
    const int x = 3;
    // The border is one pixel thick, so rows 1 and h - 2 are the first and last of the face and
    // must show the end colours exactly.
    EXPECT_EQ(pixelAt(image, x, 1), GradientButton::gradientTop);
    EXPECT_EQ(pixelAt(image, x, h - 2), GradientButton::gradientBottom);
    const QColor middle = pixelAt(image, x, h / 2);
    // Strict bounds on both sides make the middle row a mixture; a flat face whose red is 206 or
    // 255 would fail.
    EXPECT_LT(middle.red(), 255);
    EXPECT_GT(middle.red(), 206);
    // The points (1, 0) and (0, 1) touch the top left corner pixel and still have the border
    // colour, so the rounding there takes away a single pixel.
    for (const QPoint border :
         {QPoint(w / 2, 0), QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(1, 0), QPoint(0, 1)})
        EXPECT_EQ(pixelAt(image, border.x(), border.y()), GradientButton::borderColor)
            << border.x() << "," << border.y();
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(pixelAt(image, corner.x(), corner.y()), back) << corner.x() << "," << corner.y();
}

TEST_P(GradientButtonPainting, FaceIsFlatGreyWhilePushedAndWhenTheClickIsSent) {
    ButtonScene scene(Form::Attached, scale);
    std::vector<QColor> faceAtClick;
    // Rendering inside the handler captures the face during the click; after mouseRelease returns
    // it already shows the gradient again.
    QObject::connect(scene.button, &QAbstractButton::clicked, &scene.dialog,
                     [&] { faceAtClick.push_back(pixelAt(renderWidget(*scene.button), 3, 3)); });
    ASSERT_TRUE(showActive(scene.dialog));
    QTest::mousePress(scene.button, Qt::LeftButton, {}, scene.inside());
    const QImage pushed = renderWidget(*scene.button);
    EXPECT_EQ(pixelAt(pushed, 3, 1), GradientButton::pushedFace);
    EXPECT_EQ(pixelAt(pushed, 3, pushed.height() - 2), GradientButton::pushedFace);
    QTest::mouseRelease(scene.button, Qt::LeftButton, {}, scene.inside());
    // Stops the test unless there was exactly one click, since element 0 is read next.
    ASSERT_EQ(faceAtClick.size(), 1u);
    EXPECT_EQ(faceAtClick[0], GradientButton::pushedFace);
    EXPECT_EQ(pixelAt(renderWidget(*scene.button), 3, 1), GradientButton::gradientTop);
}

TEST_P(GradientButtonPainting, LabelMovesWithThePushedFace) {
    ButtonScene scene(Form::Created, scale);
    ASSERT_TRUE(showActive(scene.dialog));
    // The dark pixels of the label, inside the focus frame (which the press brings).
    const auto labelInk = [&] {
        const QImage image = renderWidget(*scene.button);
        const QRect inner =
            image.rect().adjusted(scale.scaleX(2) + 1, scale.scaleY(2) + 1, -scale.scaleX(2) - 1, -scale.scaleY(2) - 1);
        QRect box;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    QTest::mousePress(scene.button, Qt::LeftButton, {}, scene.inside());
    const QRect pushed = labelInk();
    // Leaving the button brings the face up without ending the press, so the two boxes differ by
    // the pushed state and not by the focus.
    QTest::mouseMove(scene.button, scene.outside());
    const QRect released = labelInk();
    QTest::mouseRelease(scene.button, Qt::LeftButton, {}, scene.outside());
    // Two empty boxes would have equal sizes, so a label that was not found must stop the test
    // first.
    ASSERT_FALSE(released.isEmpty());
    // The label is centred in the button with its left and top edges moved in by 2: it moves by 1.
    EXPECT_EQ(pushed.topLeft() - released.topLeft(), QPoint(1, 1));
    EXPECT_EQ(pushed.size(), released.size());
}

TEST_P(GradientButtonPainting, FocusFrameFollowsTheFocus) {
    ButtonScene scene(Form::Created, scale);
    ASSERT_TRUE(showActive(scene.dialog));
    scene.other->setFocus();
    const QImage unfocused = renderWidget(*scene.button);
    scene.button->setFocus();
    ASSERT_TRUE(scene.gradient.isFocused());
    const QImage focused = renderWidget(*scene.button);
    scene.other->setFocus();
    EXPECT_FALSE(scene.gradient.isFocused());
    // The whole picture has to match, so losing the focus may leave no trace of the frame.
    EXPECT_EQ(renderWidget(*scene.button), unfocused);

    // The frame lies scaleX(2) / scaleY(2) inside the edges, and nowhere else.
    const int left = scale.scaleX(2);
    const int top = scale.scaleY(2);
    const int w = focused.width();
    const int h = focused.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool onFrame = ((x == left || x == w - 1 - left) && y >= top && y <= h - 1 - top) ||
                                 ((y == top || y == h - 1 - top) && x >= left && x <= w - 1 - left);
            // Pixels on the frame may stay unchanged, as they do between the dots of a dotted
            // line; outside it no difference is allowed. ASSERT ends the test at the first stray
            // pixel instead of reporting thousands.
            if (!onFrame) {
                ASSERT_EQ(focused.pixel(x, y), unfocused.pixel(x, y)) << x << "," << y;
            }
        }
    }
    // The added remainder makes the row an even distance from the top of the frame, where a line
    // of alternating dots starting at the corner has a dot. With h = 24 and top = 2 it is 12 + 10
    // % 2 = 12.
    EXPECT_NE(focused.pixel(left, h / 2 + (h / 2 - top) % 2), unfocused.pixel(left, h / 2 + (h / 2 - top) % 2));
}

TEST_P(GradientButtonPainting, AttachedButtonShowsTheDialogBackgroundInItsCorners) {
    ButtonScene scene(Form::Attached, scale);
    QPalette palette = scene.dialog.palette();
    // The colour changes after the button was attached, so a background remembered from that
    // moment would fail.
    palette.setColor(QPalette::Window, QColor(10, 120, 200));
    scene.dialog.setPalette(palette);
    ASSERT_TRUE(showActive(scene.dialog));
    EXPECT_EQ(pixelAt(renderWidget(*scene.button), 0, 0), QColor(10, 120, 200));
}

TEST_P(GradientButtonPainting, DisabledButtonLooksLikeAnEnabledOne) {
    ButtonScene scene(Form::Created, scale);
    ASSERT_TRUE(showActive(scene.dialog));
    // Disabling a focused widget takes its focus away. With the focus on the edit beforehand, no
    // focus frame can vanish between the two pictures.
    scene.other->setFocus();
    const QImage enabled = renderWidget(*scene.button);
    scene.button->setEnabled(false);
    EXPECT_EQ(renderWidget(*scene.button), enabled);
}

TEST_P(GradientButtonPainting, LabelIsInTheStockFontWhateverFontTheButtonInherits) {
    // The same button under a small and a very large page font draws the very same label.
    ButtonScene small(Form::Created, scale);
    ButtonScene large(Form::Created, scale);
    QFont big = scale.dialogFont(30);
    big.setBold(true);
    // The font goes on the dialog and not on the button, so it could reach the label only by
    // inheritance.
    large.dialog.setFont(big);
    ASSERT_TRUE(showActive(small.dialog));
    ASSERT_TRUE(showActive(large.dialog));
    small.other->setFocus();
    large.other->setFocus();
    const QImage image = renderWidget(*small.button);
    // Rules out that the two pictures are equal merely because neither has a label.
    EXPECT_TRUE(hasInk(image, image.rect().adjusted(2, 2, -2, -2), GradientButton::gradientTop));
    EXPECT_EQ(renderWidget(*large.button), image);
    // A point is 1/72 inch, so pixels are points × dpi / 72: a system font of 9 points gives 12
    // pixels at 96 dpi and 24 at 192.
    EXPECT_EQ(small.gradient.labelFont().pixelSize(),
              qRound(QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF() * scale.dpiY() / 72.0));
}

INSTANTIATE_TEST_SUITE_P(Dpi, GradientButtonPainting, testing::Values(96, 192),
                         [](const auto& info) { return "Dpi" + std::to_string(info.param); });

} // namespace
