#pragma once

#include "gui/controls/ScreenScale.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

#include <QAbstractButton>
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPushButton;
class QWidget;

namespace qarlin::gui {

// A push button that paints itself: a white-to-lavender gradient inside a thin rounded border, a
// flat grey face while pushed, a centred label in the system's stock font (whatever font the
// button inherits) and a focus frame. It either creates its own
// button or takes over the painting and input of an existing one (a dialog's button); in both
// cases a click is reported as that button's clicked() signal, as any push button reports it.
//
// Input: a stylus press pushes the face and starts tracking; dragging out releases the face,
// dragging back pushes it again; lifting inside clicks while the face is still pushed. The second
// tap of a double tap is swallowed. Space pushes on key down and clicks on release; Enter clicks
// at once without pushing. Losing the stylus stream during a press (a popup opening, the window
// losing activation, the button hidden or disabled) releases the face without a click.
class GradientButton final : public QObject {
    Q_OBJECT

public:
    explicit GradientButton(const ScreenScale& scale, QObject* parent = nullptr);
    ~GradientButton() override;

    // A new push button, child of `parent`, placed at `geometry`, painted and driven by this
    // object. The parent owns the button.
    QPushButton* create(QWidget* parent, const QRect& geometry, const QString& label);
    // Takes over an existing button. False when there is none or one is already attached.
    bool attach(QAbstractButton* button);
    QAbstractButton* button() const { return m_button.data(); }

    // The colour outside the rounded corners. Until it is set, the background colour of the
    // button's parent (the dialog's own background) is used.
    void setBackColor(const QColor& color);
    QColor backColor() const;

    // The label's font: the system's general font, sized for the button's screen scale.
    QFont labelFont() const;

    bool isPressed() const { return m_pressed; }
    bool isFocused() const { return m_focused; }
    bool isTracking() const { return m_tracking; }

    static constexpr QColor gradientTop{255, 255, 255};
    static constexpr QColor gradientBottom{206, 203, 255};
    static constexpr QColor pushedFace{227, 227, 219};
    static constexpr QColor borderColor{82, 85, 82};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paint();
    void focusChanged(const QFocusEvent& event);
    // True when the key was taken here (also when it was looked at and ignored for the dialog).
    bool keyEvent(QKeyEvent& key);
    void mouseEvent(const QMouseEvent& mouse);

    // The stylus: pressed down on the button, moved inside or outside it, lifted.
    void startTracking();
    void followStylus(bool inside);
    void liftStylus();
    void setPressed(bool pressed);
    // The stylus stream is lost: the face comes up without a click.
    void endTracking();
    void sendClick();

    ScreenScale m_scale;
    QPointer<QAbstractButton> m_button;
    std::optional<QColor> m_backColor;
    bool m_pressed = false;
    bool m_focused = false;
    bool m_tracking = false;
};

} // namespace qarlin::gui
