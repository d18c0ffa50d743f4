/*
 * Computes what the time field shows after each input, as a function from one edit state to the
 * next; only the two limits persist between calls. Incoming selections are clamped into the text
 * first, so the code after that can index by caret. Typed characters and input-method results
 * share one path, which checks a digit against the limits before writing it and then types a colon
 * that has come due. Input handed on to the edit comes back through afterForwarded for that last
 * step.
 */
#include "core/booking/TimeMask.h"

#include <Qt>

#include <algorithm>

namespace qarlin {

namespace {

// Character `index` of a text, or code 0 past its end (the end of a C string compares lowest).
char16_t charAt(const QString& text, int index) {
    return index >= 0 && index < text.size() ? text.at(index).unicode() : u'\0';
}

// Also puts the ends in order, so caret() is the right-hand end of a selection.
EditState clamped(const EditState& state) {
    EditState out = state;
    const int size = static_cast<int>(out.text.size());
    out.selectionStart = std::clamp(out.selectionStart, 0, size);
    out.selectionEnd = std::clamp(out.selectionEnd, 0, size);
    if (out.selectionStart > out.selectionEnd)
        std::swap(out.selectionStart, out.selectionEnd);
    return out;
}

// Overwrites the character under the caret (or appends at the end) and moves the caret on.
void overwrite(EditState& state, QChar c) {
    const int p = state.caret();
    if (p < state.text.size())
        state.text[p] = c;
    else
        state.text.append(c);
    state.selectionStart = state.selectionEnd = p + 1;
}

void typeLiteralIfDue(EditState& state) {
    const int p = state.caret();
    if (p < TimeMask::length && TimeMask::pattern[p] != u'_')
        overwrite(state, TimeMask::pattern[p]);
}

} // namespace

void TimeMask::setHourLimit(int n) {
    m_hourLimit = QString::number(n);
}

void TimeMask::setMinuteLimit(int n) {
    m_minuteLimit = QString::number(n);
}

bool TimeMask::isPrintable(QChar c) {
    return c == u'\t' || c.category() != QChar::Other_Control;
}

bool TimeMask::inRange(const QString& text, int position, QChar c) const {
    const char16_t code = c.unicode();
    switch (position) {
    case 0:
        return code <= charAt(m_hourLimit, 0);
    case 1:
        // The units digit is bounded only under the highest tens digit: with limit "47", an 8 is
        // refused after 4 but passes after 3.
        return !(charAt(text, 0) == charAt(m_hourLimit, 0) && code > charAt(m_hourLimit, 1));
    case 3:
        return code <= charAt(m_minuteLimit, 0);
    case 4:
        return !(charAt(text, 3) == charAt(m_minuteLimit, 0) && code > charAt(m_minuteLimit, 1));
    default:
        return true;
    }
}

TimeMaskResult TimeMask::typeChar(const EditState& input, QChar c) const {
    EditState state = clamped(input);

    if (c == u'\b') {
        const int p = state.caret();
        if (state.hasSelection() || p == 0)
            return {state, false, true, false};
        state.selectionStart = state.selectionEnd = p - 1;
        return {state, true, false, false};
    }
    if (!isPrintable(c))
        return {state, true, false, true};

    // A selection is never replaced as a whole: typing starts at its first character.
    state.selectionEnd = state.selectionStart;
    int p = state.caret();
    if (p >= length)
        return {state, false, true, false};
    // With the caret on the colon, the digit belongs one place further: typing 3 at position 2 of
    // "12:00" gives "12:30" with the caret at 4.
    if (pattern[p] != u'_') {
        overwrite(state, pattern[p]);
        p = state.caret();
    }
    if (p >= length || mask[p] != u'0' || c < u'0' || c > u'9')
        return {state, false, true, false};
    // A digit over the limit is refused silently, while a non-digit beeps; either way a step over
    // the colon above is kept.
    if (!inRange(state.text, p, c))
        return {state, false, false, false};

    overwrite(state, c);
    typeLiteralIfDue(state);
    return {state, true, false, false};
}

TimeMaskResult TimeMask::pressKey(const EditState& state, int qtKey) const {
    const bool swallowed = qtKey == Qt::Key_Insert || qtKey == Qt::Key_Delete;
    return {clamped(state), !swallowed, false, !swallowed};
}

TimeMaskResult TimeMask::inputMethodResult(const EditState& state, QStringView result) const {
    if (result.isEmpty())
        return {clamped(state), false, false, false};
    return typeChar(state, result.front());
}

EditState TimeMask::afterForwarded(const EditState& input) const {
    EditState state = clamped(input);
    // A selection is left standing, since typing the colon would collapse it.
    if (!state.hasSelection())
        typeLiteralIfDue(state);
    return state;
}

} // namespace qarlin
