#include "gui/controls/ContainerWindow.h"

#include "gui/controls/TabStops.h"

#include <QChildEvent>
#include <QFocusEvent>
#include <QPainter>

namespace qarlin::gui {

ContainerWindow::ContainerWindow(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
}

QWidget* ContainerWindow::child() const {
    for (QObject* object : children()) {
        if (object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (!widget->isWindow())
                return widget;
        }
    }
    return nullptr;
}

void ContainerWindow::placeChild() {
    if (QWidget* managed = child())
        managed->setGeometry(1, 1, width() - 2, height() - 2);
}

void ContainerWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    // Top and left lines, then right and bottom ones.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), frameColor);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), frameColor);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), frameColor);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), frameColor);
}

void ContainerWindow::resizeEvent(QResizeEvent*) {
    placeChild();
}

void ContainerWindow::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // A child is placed as soon as it is a complete widget (polished), and again on every resize.
    if (event->type() == QEvent::ChildPolished && event->child() == child())
        placeChild();
}

void ContainerWindow::focusInEvent(QFocusEvent* event) {
    // The first tab stop below the container takes the focus.
    if (QWidget* next = firstTabStopWithin(*this)) {
        next->setFocus(event->reason());
        return;
    }
    QWidget::focusInEvent(event);
}

} // namespace qarlin::gui
