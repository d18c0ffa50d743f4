#include "gui/booking/TimeEdit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace qarlin::gui {

TimeEdit::TimeEdit(QWidget* parent, std::function<void()> beep)
    : QLineEdit(parent), m_beep(beep ? std::move(beep) : std::function<void()>(&QApplication::beep)) {}

EditState TimeEdit::editState() const {
    if (!hasSelectedText())
        return EditState::at(text(), cursorPosition());
    return {text(), selectionStart(), selectionEnd()};
}

void TimeEdit::show(const EditState& state) {
    const QString before = text();
    if (state.text != before)
        setText(state.text);
    if (state.hasSelection())
        setSelection(state.selectionStart, state.selectionEnd - state.selectionStart);
    else
        setCursorPosition(state.caret());
    if (state.text != before)
        Q_EMIT textEdited(state.text);
}

void TimeEdit::apply(const TimeMaskResult& result) {
    show(result.state);
    if (result.beep)
        m_beep();
}

void TimeEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Insert || key == Qt::Key_Delete) {
        const TimeMaskResult result = m_mask.pressKey(editState(), key);
        if (!result.forward) {
            event->accept();
            return;
        }
    }

    // Keys with Control, Alt or Meta are commands (paste, copy, undo, select all …), whatever
    // text the platform gives them: the edit's own, like the control characters below.
    const bool command = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    // Backspace arrives as a key with the text "\b" on some platforms and without text on others.
    const QString typed = key == Qt::Key_Backspace ? QStringLiteral("\b") : event->text();
    if (typed.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }

    for (const QChar c : typed) {
        if (command && c != u'\b') {
            QLineEdit::keyPressEvent(event);
            show(m_mask.afterForwarded(editState()));
            return;
        }
        const TimeMaskResult result = m_mask.typeChar(editState(), c);
        if (result.forward) {
            // A control character (paste, copy, undo, select all, Enter …) is the edit's own;
            // afterwards the colon is typed when the caret stands before it.
            QLineEdit::keyPressEvent(event);
            show(m_mask.afterForwarded(editState()));
            return;
        }
        apply(result);
    }
    event->accept();
}

void TimeEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Compositions never reach the edit; a result types its first character.
    if (!event->commitString().isEmpty())
        apply(m_mask.inputMethodResult(editState(), event->commitString()));
    event->accept();
}

} // namespace qarlin::gui
