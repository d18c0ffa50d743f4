#include "gui/booking/TimeEdit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>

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
        QLineEdit::setText(state.text); // what is shown; the value is the caller's business
    if (state.hasSelection())
        setSelection(state.selectionStart, state.selectionEnd - state.selectionStart);
    else
        setCursorPosition(state.caret());
    if (state.text != before)
        Q_EMIT textEdited(state.text);
}

void TimeEdit::setText(const QString& text) {
    m_value = text;
    QLineEdit::setText(text);
}

void TimeEdit::typePrintable(QChar c) {
    const EditState shown = editState();
    // The mask decides on the value, at the caret and selection the field shows.
    const auto onValue = [&](int position) { return std::clamp(position, 0, static_cast<int>(m_value.size())); };
    const EditState value{m_value, onValue(shown.selectionStart), onValue(shown.selectionEnd)};
    const TimeMaskResult result = m_mask.typeChar(value, c);
    // What the mask wrote (a colon, the digit, the colon after it; a colon alone before a refused
    // character) overwrites the shown text at the same places.
    const int from = value.selectionStart;
    const int to = result.state.caret();
    QString text = shown.text;
    for (int i = from; i < to; ++i) {
        if (i < text.size())
            text[i] = result.state.text.at(i);
        else
            text.append(result.state.text.at(i));
    }
    m_value = result.state.text;
    show(EditState::at(text, to));
    if (result.beep)
        m_beep();
}

void TimeEdit::backspace() {
    const EditState shown = editState();
    if (shown.hasSelection() || shown.caret() == 0 || shown.caret() > m_value.size()) {
        m_beep();
        return;
    }
    show(EditState::at(shown.text, shown.caret() - 1));
}

void TimeEdit::forward(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    // Afterwards the colon is typed when the caret stands before it; it is typed into the value too.
    const EditState before = editState();
    const EditState after = m_mask.afterForwarded(before);
    if (after.caret() != before.caret() && before.caret() < m_value.size())
        m_value[before.caret()] = after.text.at(before.caret());
    show(after);
}

void TimeEdit::typeChar(QChar c) {
    if (c == u'\b')
        backspace();
    else if (TimeMask::isPrintable(c))
        typePrintable(c);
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
    // text the platform gives them: the edit's own, like the control characters.
    const bool command = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    // Backspace arrives as a key with the text "\b" on some platforms and without text on others.
    const QString typed = key == Qt::Key_Backspace ? QStringLiteral("\b") : event->text();
    if (typed.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    for (const QChar c : typed) {
        // Paste, copy, undo, Enter … are the edit's own.
        if ((command && c != u'\b') || (!TimeMask::isPrintable(c) && c != u'\b')) {
            forward(event);
            return;
        }
        typeChar(c);
    }
    event->accept();
}

void TimeEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Compositions never reach the edit; a result types its first character.
    const QString result = event->commitString();
    if (!result.isEmpty())
        typeChar(result.front());
    event->accept();
}

} // namespace qarlin::gui
