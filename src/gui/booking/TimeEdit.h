#pragma once

#include "core/booking/TimeMask.h"

#include <QLineEdit>

#include <functional>

namespace qarlin::gui {

// A time-of-day field "HH:MM": every typed character, Backspace, Insert/Delete and every
// input-method result goes through the time mask, so digits overwrite, the colon types itself,
// out-of-range digits are dropped silently and other characters beep (QApplication::beep).
// Keys without text (arrows, Home, End) and clipboard commands reach the line edit unchanged;
// so does a paste, unfiltered. Input-method compositions are not shown, only their results
// typed. Changes made by typing are announced with textEdited, like the user's own edits.
//
// The field keeps its own value, the text as last set or typed, in step with every accepted
// character; the range checks read the value, never a text the mask did not accept (a paste, a
// cut or an undo changes what the field shows, not the value).
class TimeEdit final : public QLineEdit {
    Q_OBJECT

public:
    // `beep` sounds a rejection; QApplication::beep unless one is given.
    explicit TimeEdit(QWidget* parent = nullptr, std::function<void()> beep = {});

    // Sets the value and the shown text. (It hides QLineEdit::setText: set a time through a TimeEdit.)
    void setText(const QString& text);
    // The text as last set or typed.
    const QString& value() const { return m_value; }

    void setHourLimit(int n) { m_mask.setHourLimit(n); }
    void setMinuteLimit(int n) { m_mask.setMinuteLimit(n); }
    const TimeMask& mask() const { return m_mask; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    EditState editState() const;
    void show(const EditState& state);
    // One typed character that the mask handles: Backspace or a printable character.
    void typeChar(QChar c);
    void typePrintable(QChar c);
    void backspace();
    void forward(QKeyEvent* event);

    TimeMask m_mask;
    std::function<void()> m_beep;
    QString m_value;
};

} // namespace qarlin::gui
