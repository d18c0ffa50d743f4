/*
 * Drops repeated status texts, then either notes each one plainly or draws it with a bar from the
 * percentage found in it, until finish() closes the open line.
 */
#include "cli/UpdateProgress.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

int UpdateProgress::percentage(const QString& text) {
    static const QRegularExpression pattern(u"\\((\\d{1,3})%\\)"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString UpdateProgress::barLine(const QString& text, int percent) {
    constexpr int width = 30;
    if (percent < 0)
        return text;
    // Integer division rounds down, so 42 fills 42 * 30 / 100 = 12 places; the clamp keeps 999,
    // which three digits allow, within the width.
    const int filled = std::clamp(percent, 0, 100) * width / 100;
    return u'[' + QString(filled, u'#') + QString(width - filled, u'.') + u"] "_s +
           QString::number(percent).rightJustified(3) + u"% "_s + text;
}

void UpdateProgress::show(const QString& text) {
    if (text == m_last)
        return;
    m_last = text;
    if (!m_terminal) {
        m_console.note(text);
        return;
    }
    // Carriage return, the line, then erase whatever a longer previous line left.
    m_console.rawError(u'\r' + barLine(text, percentage(text)) + u"\x1b[K"_s);
    m_lineOpen = true;
}

void UpdateProgress::finish() {
    // Off a terminal no line is ever open, so this writes nothing, as does a second call.
    if (m_lineOpen)
        m_console.rawError(u"\n"_s);
    m_lineOpen = false;
}

} // namespace qarlin::cli
