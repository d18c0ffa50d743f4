/*
 * Turns double clicks and the Enter and Space keys into signals that carry a row number, and
 * leaves the other keys to QListView.
 */
#include "gui/onnow/OnNowList.h"

#include <QKeyEvent>

namespace qarlin::gui {

OnNowList::OnNowList(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT shownRequested(index.row());
    });
}

int OnNowList::currentRow() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

// Drops the typed text, so that QListView's own search never moves the current row.
void OnNowList::keyboardSearch(const QString&) {}

void OnNowList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a current row this sends -1; OnNowWindow passes the number through rowAt, which
        // answers null for it.
        Q_EMIT shownRequested(currentRow());
        event->accept();
        return;
    case Qt::Key_Space:
        Q_EMIT toggleRequested(currentRow());
        event->accept();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

} // namespace qarlin::gui
