/*
 * Builds the word-wrapping red message label used by the settings forms; the given parent owns it,
 * and callers fill it with setText().
 */
#include "gui/settings/ProblemLabel.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

QLabel* makeProblemLabel(QWidget* parent) {
    auto* problem = new QLabel(parent);
    problem->setObjectName(u"problem"_s);
    problem->setWordWrap(true);
    QPalette red = problem->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    problem->setPalette(red);
    return problem;
}

} // namespace qarlin::gui
