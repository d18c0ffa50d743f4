/*
 * Sits as an event filter on one button and takes over its painting, focus, keys and mouse. Input
 * changes the pressed, focused and tracking flags and asks for an update; the next paint event
 * draws from those flags. Clicks go out through the button's own click(), and the code that they
 * run may destroy the button or this object. The button is held by a QPointer, which turns null
 * when the button dies; the input and paint helpers use it without a check, so they need an
 * attached button.
 */
#include "gui/controls/GradientButton.h"

#include "gui/controls/FocusRect.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace qarlin::gui {

namespace {

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

GradientButton::GradientButton(const ScreenScale& scale, QObject* parent) : QObject(parent), m_scale(scale) {}

GradientButton::~GradientButton() {
    // The button may be gone already; one that lives on gets its own painting and input back.
    if (m_button)
        m_button->removeEventFilter(this);
}

QPushButton* GradientButton::create(QWidget* parent, const QRect& geometry, const QString& label) {
    // One button at a time: once it is destroyed, m_button is null again and another can be
    // created.
    if (m_button)
        return nullptr;
    auto* button = new QPushButton(label, parent);
    // Keeps a QDialog from making this its default button, which Enter pressed in another field
    // would click.
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    attach(button);
    return button;
}

bool GradientButton::attach(QAbstractButton* button) {
    if (button == nullptr || m_button)
        return false;
    m_button = button;
    // A button that has the focus already sends no FocusIn event to tell so.
    m_focused = button->hasFocus();
    button->installEventFilter(this);
    button->update();
    return true;
}

QFont GradientButton::labelFont() const {
    // The system's own font, not the page's: sized for this button's screen scale.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Points to pixels at the scale's dpi: 9 points give 12 pixels at 96 dpi and 15 at 120. A font
    // given in pixels reports -1 points and keeps its size.
    if (font.pointSizeF() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSizeF() * m_scale.dpiY() / 72.0))));
    // Every property set explicitly, so the painter does not fill any in from the button's font.
    font.setFamilies(font.families().isEmpty() ? QStringList{font.family()} : font.families());
    // A setter marks its property as set even when the value stays the same.
    font.setWeight(font.weight());
    font.setItalic(font.italic());
    font.setUnderline(font.underline());
    font.setStrikeOut(font.strikeOut());
    font.setOverline(font.overline());
    font.setStretch(font.stretch());
    font.setLetterSpacing(font.letterSpacingType(), font.letterSpacing());
    font.setWordSpacing(font.wordSpacing());
    font.setCapitalization(font.capitalization());
    font.setStyleHint(font.styleHint(), font.styleStrategy());
    font.setKerning(font.kerning());
    font.setFixedPitch(font.fixedPitch());
    font.setHintingPreference(font.hintingPreference());
    return font;
}

void GradientButton::setBackColor(const QColor& color) {
    m_backColor = color;
    if (m_button)
        m_button->update();
}

QColor GradientButton::backColor() const {
    if (m_backColor)
        return *m_backColor;
    const QWidget* owner = m_button ? m_button->parentWidget() : nullptr;
    // Without a parent the button's own window colour is used, and without a button white.
    if (owner == nullptr)
        return m_button ? m_button->palette().color(QPalette::Window) : QColor(Qt::white);
    return owner->palette().color(owner->backgroundRole());
}

void GradientButton::setPressed(bool pressed) {
    m_pressed = pressed;
    m_button->update();
}

void GradientButton::endTracking() {
    if (!m_tracking)
        return;
    m_tracking = false;
    setPressed(false);
}

// Slots connected directly to clicked() run before this returns and may destroy this object, so
// callers must not use a member afterwards without a check.
void GradientButton::sendClick() {
    m_button->click();
}

// True ends the event here; false lets the button handle it as usual.
bool GradientButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_button)
        return false;
    switch (event->type()) {
    // The filter runs while Qt delivers the paint event, so a QPainter may be opened on the
    // button.
    case QEvent::Paint:
        paint();
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        focusChanged(*static_cast<QFocusEvent*>(event));
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return m_button->isEnabled() && keyEvent(*static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (!m_button->isEnabled())
            return false;
        mouseEvent(*static_cast<QMouseEvent*>(event));
        // A click may have destroyed this object by now, so no member is read after the call.
        return true;
    case QEvent::MouseButtonDblClick:
        // The second tap of a double tap: one click came from the first tap already.
        return m_button->isEnabled();
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::UngrabMouse:
        // Only the press ends here; the button still needs the event for its own handling.
        endTracking();
        return false;
    case QEvent::EnabledChange:
        if (!m_button->isEnabled())
            endTracking();
        return false;
    default:
        return false;
    }
}

void GradientButton::focusChanged(const QFocusEvent& event) {
    m_focused = event.gotFocus();
    m_button->update();
    // A popup or another window taking over ends the press like a loss of the stylus.
    if (event.lostFocus() && (event.reason() == Qt::PopupFocusReason || event.reason() == Qt::ActiveWindowFocusReason))
        endTracking();
}

bool GradientButton::keyEvent(QKeyEvent& key) {
    // Focus movement belongs to the dialog around the button.
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
        return false;
    const bool down = key.type() == QEvent::KeyPress;
    if (down && isEnterKey(key.key())) {
        key.accept();
        sendClick(); // each key repeat clicks again
    } else if (key.key() == Qt::Key_Space) {
        // A held key also sends auto-repeat releases. They are skipped, so one hold gives one
        // click, at the real release.
        key.accept();
        if (down)
            setPressed(true);
        else if (!key.isAutoRepeat() && m_pressed) {
            // The face comes up before the click, because afterwards this object may be gone.
            setPressed(false);
            sendClick();
        }
    } else {
        // Other keys do nothing here; the dialog around may still use them (Escape, arrows).
        key.ignore();
    }
    // Qt offers a key that was filtered but ignored to the parent widget, so true keeps it from
    // the button and not from the dialog.
    return true;
}

void GradientButton::mouseEvent(const QMouseEvent& mouse) {
    switch (mouse.type()) {
    case QEvent::MouseButtonPress:
        if (mouse.button() == Qt::LeftButton)
            startTracking();
        break;
    case QEvent::MouseMove:
        // Qt keeps sending moves to the button while the mouse button is down, also from outside
        // its rectangle.
        if (m_tracking)
            followStylus(m_button->rect().contains(mouse.position().toPoint()));
        break;
    case QEvent::MouseButtonRelease:
        if (mouse.button() == Qt::LeftButton && m_tracking)
            liftStylus();
        break;
    default:
        break;
    }
}

void GradientButton::startTracking() {
    m_tracking = true;
    setPressed(true);
    // Asked for directly, so a button whose focus policy leaves out clicks gets the focus too.
    m_button->setFocus(Qt::MouseFocusReason);
}

void GradientButton::followStylus(bool inside) {
    // Only crossing the edge changes the face, so other moves cause no repaint.
    if (m_pressed != inside)
        setPressed(inside);
}

void GradientButton::liftStylus() {
    const QPointer<GradientButton> self(this);
    if (m_pressed)
        sendClick(); // sent while the face is still pushed
    // The click may have destroyed this object or its button.
    if (!self || !m_button)
        return;
    m_tracking = false;
    setPressed(false);
}

void GradientButton::paint() {
    QAbstractButton& button = *m_button;
    QPainter painter(&button);
    const QRect r = button.rect();
    painter.fillRect(r, backColor());

    const QRect face = r.adjusted(1, 1, -1, -1);
    if (m_pressed) {
        painter.fillRect(face, pushedFace);
    } else if (!face.isEmpty()) {
        // Exactly the top colour on the first row and the bottom colour on the last.
        QLinearGradient gradient(0, face.top() + 0.5, 0, face.bottom() + 0.5);
        gradient.setColorAt(0, gradientTop);
        gradient.setColorAt(1, gradientBottom);
        painter.fillRect(face, gradient);
    }

    painter.setPen(Qt::black);
    painter.setFont(labelFont());
    // Moving just the left and top edges by 2 shifts the centre by 1: a width of 100 becomes 98
    // starting at 2, centred on 51 instead of 50.
    const QRect label = m_pressed ? r.adjusted(2, 2, 0, 0) : r;
    // A single & in the text is not drawn but underlines the character after it.
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, button.text());

    // A thin border whose corner pixels stay in the back colour.
    if (r.width() > 2 && r.height() > 2) {
        const QColor border = borderColor;
        // QRect's right() and bottom() are the last column and row inside it, so the lines stay
        // within the button. At a width of 100 this one covers columns 1 to 98.
        painter.fillRect(QRect(r.left() + 1, r.top(), r.width() - 2, 1), border);
        painter.fillRect(QRect(r.left() + 1, r.bottom(), r.width() - 2, 1), border);
        painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), border);
        painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), border);
    }

    // Drawn last, because it inverts the pixels that are already there.
    if (m_focused)
        drawFocusRect(painter,
                      r.adjusted(m_scale.scaleX(2), m_scale.scaleY(2), -m_scale.scaleX(2), -m_scale.scaleY(2)));
}

} // namespace qarlin::gui
