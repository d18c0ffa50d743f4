#pragma once

#include "cli/Console.h"

#include <QString>

namespace qarlin::cli {

// Shows the update's status texts on stderr: on a terminal one line redrawn in place, with a
// bar for the percentage of "正在获取节目信息(42%)..."; elsewhere one plain line per new text.
// Called on the main thread only: the workers' texts reach it queued.
class UpdateProgress final {
public:
    UpdateProgress(const Console& console, bool terminal) : m_console(console), m_terminal(terminal) {}

    void show(const QString& text);
    // Ends the line on a terminal so that what follows starts on a line of its own.
    void finish();

    // The percentage a status text carries, or -1.
    static int percentage(const QString& text);
    // "[#########...........]  42% text"
    static QString barLine(const QString& text, int percent);

private:
    const Console& m_console;
    const bool m_terminal;
    QString m_last;
    bool m_lineOpen = false;
};

} // namespace qarlin::cli
