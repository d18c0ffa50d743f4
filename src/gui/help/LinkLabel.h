#pragma once

#include "gui/help/UrlOpener.h"

#include <QColor>
#include <QLabel>
#include <QString>

namespace qarlin::gui {

// A one-line link: its text underlined in the link colour, with a hand cursor, reachable by the
// keyboard. Activating it (a click, or Enter while it has the focus) asks the opener for its
// target (its own text when none is given); once an open succeeded it is drawn in the visited
// colour. It paints no background of its own.
class LinkLabel final : public QLabel {
    Q_OBJECT

public:
    static constexpr QColor linkColour{0, 0, 255};
    static constexpr QColor visitedColour{128, 0, 128};

    LinkLabel(const QString& text, QString target, UrlOpener openUrl, QWidget* parent = nullptr);

    const QString& linkText() const { return m_text; }
    const QString& target() const { return m_target; }
    bool isVisited() const { return m_visited; }

    // What a click does; true when the target was opened.
    bool activate();

private:
    void render();

    QString m_text;
    QString m_target;
    UrlOpener m_openUrl;
    bool m_visited = false;
};

} // namespace qarlin::gui
