#pragma once

// TimeMask: the typing rules of a five-character "HH:MM" field, without any widget.
//
//   TimeMask mask;                 // hour limit "47", minute limit "59"
//   mask.setHourLimit(23);
//   TimeMaskResult r = mask.typeChar(EditState::at(u"00:00"_s, 0), u'2');
//   // r.state.text == "20:00", r.state.caret() == 1, r.accepted, !r.beep
//
// A line edit feeds every typed character (Backspace included), Insert/Delete key presses and
// input-method results through it and shows `state` afterwards. Characters the mask hands on
// (`forward`: paste, copy, undo and other control characters) are left to the edit itself; the
// edit then calls `afterForwarded` with its new text and caret so the colon is typed for it.

#include <QChar>
#include <QString>
#include <QStringView>

#include <utility>

namespace qarlin {

// Text and selection of the edit. With no selection, start == end == the caret.
struct EditState {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;

    static EditState at(QString text, int caret) { return {std::move(text), caret, caret}; }
    bool hasSelection() const { return selectionStart != selectionEnd; }
    int caret() const { return selectionEnd; }

    bool operator==(const EditState&) const = default;
};

struct TimeMaskResult {
    EditState state;       // what the edit shows now
    bool accepted = false; // the input took effect: written, caret moved, or handed on to the edit
    bool beep = false;     // sound the default beep
    bool forward = false;  // let the edit handle this character itself, then call afterForwarded
};

class TimeMask final {
public:
    static constexpr QStringView mask = u"00:00";    // "0": a digit position
    static constexpr QStringView pattern = u"__:__"; // "_": typed by the user; others typed by the mask
    static constexpr int length = 5;

    // Limits are texts of a decimal number ("%d"): the first character bounds the tens digit,
    // the second the units digit when the tens digit equals the limit's first character.
    void setHourLimit(int n);
    void setMinuteLimit(int n);
    const QString& hourLimit() const { return m_hourLimit; }
    const QString& minuteLimit() const { return m_minuteLimit; }

    // A typed character: digits overwrite the character under the caret, the colon is typed by
    // the mask, Backspace (u'\b') only moves the caret left, other control characters are forwarded.
    TimeMaskResult typeChar(const EditState& state, QChar c) const;
    // Insert and Delete are swallowed (the text never shrinks); every other key is forwarded.
    TimeMaskResult pressKey(const EditState& state, int qtKey) const;
    // Only the first character of an input-method result is typed; an empty result does nothing.
    TimeMaskResult inputMethodResult(const EditState& state, QStringView result) const;
    // After the edit handled a forwarded character: types the colon when the caret stands before it.
    EditState afterForwarded(const EditState& state) const;

    // Characters the mask filters; control characters other than tab are not (tab counts as blank).
    static bool isPrintable(QChar c);

private:
    bool inRange(const QString& text, int position, QChar c) const;

    QString m_hourLimit = QStringLiteral("47");
    QString m_minuteLimit = QStringLiteral("59");
};

} // namespace qarlin
