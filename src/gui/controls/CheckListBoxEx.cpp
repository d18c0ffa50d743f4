#include "gui/controls/CheckListBoxEx.h"

#include "gui/controls/AccessibleEvents.h"
#include "gui/controls/Artwork.h"
#include "gui/controls/FocusRect.h"

#include <QAbstractItemDelegate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

namespace qarlin::gui {

namespace {

// Paints the rows of a CheckListBoxEx: background, box image, text with mnemonic underlines.
class CheckRowDelegate final : public QAbstractItemDelegate {
public:
    explicit CheckRowDelegate(CheckListBoxEx& list) : QAbstractItemDelegate(&list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ScreenScale& scale = m_list.screenScale();
        const QRect row = option.rect;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette& palette = m_list.palette();
        const QColor background = palette.color(selected ? QPalette::Highlight : QPalette::Base);
        painter->fillRect(row, background);

        const int box = scale.scaleX(12);
        const int boxHeight = scale.scaleY(12);
        const QPixmap& image = m_list.check(index.row()) != 0 ? m_list.tickedIcon() : m_list.clearIcon();
        if (!image.isNull())
            painter->drawPixmap(row.left() + scale.scaleX(2), row.top() + (row.height() - boxHeight + 1) / 2, image);

        painter->save();
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(m_list.font());
        const QRect text = row.adjusted(scale.scaleX(2) + box + scale.scaleX(2), 0, 0, 0);
        painter->setClipRect(text);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();

        if ((option.state & QStyle::State_HasFocus) != 0)
            drawFocusRect(*painter, row);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The list box row height for the list's font; the width adds no horizontal extent.
        return {1, m_list.fontMetrics().height()};
    }

private:
    CheckListBoxEx& m_list;
};

} // namespace

CheckListBoxEx::CheckListBoxEx(const ScreenScale& scale, QWidget* parent) : QListWidget(parent), m_scale(scale) {
    m_tickedIcon = Artwork::scaledIcon(IconId::BoxTicked, m_scale.scaleX(12), m_scale.scaleY(12));
    m_clearIcon = Artwork::scaledIcon(IconId::BoxClear, m_scale.scaleX(12), m_scale.scaleY(12));
    setItemDelegate(new CheckRowDelegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setSortingEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Each row's state is its item's check state, so it comes and goes with the row and the
    // accessibility bridge reads it as a checkable item: new rows start ticked.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row) {
            QListWidgetItem* added = item(row);
            added->setFlags(added->flags() | Qt::ItemIsUserCheckable);
            added->setCheckState(Qt::Checked);
        }
    });
}

CheckListBoxEx::~CheckListBoxEx() {
    // The base classes delete the model; its last signals must not reach this half-destroyed list.
    disconnect(model(), nullptr, this, nullptr);
}

int CheckListBoxEx::addString(const QString& text) {
    addItem(text);
    return count() - 1;
}

int CheckListBoxEx::insertString(int index, const QString& text) {
    if (index == -1)
        index = count();
    if (index < 0 || index > count())
        return -1;
    insertItem(index, text);
    return index;
}

int CheckListBoxEx::deleteString(int index) {
    if (index < 0 || index >= count())
        return -1;
    delete takeItem(index);
    return count();
}

void CheckListBoxEx::setCheck(int index, int state) {
    if (index < 0 || index >= stateCount() || check(index) == (state != 0 ? 1 : 0))
        return;
    storeCheck(index, state != 0);
}

int CheckListBoxEx::check(int index) const {
    if (index < 0 || index >= stateCount())
        return -1;
    return item(index)->checkState() == Qt::Checked ? 1 : 0;
}

void CheckListBoxEx::storeCheck(int row, bool on) {
    {
        // The views would repaint the whole row for the item's change: only the box changes.
        const QSignalBlocker quiet(model());
        item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    viewport()->update(markRect(row));
    QAccessible::State changed;
    changed.checked = true;
    announceStateChange(this, changed, row);
}

QRect CheckListBoxEx::markRect(int index) const {
    if (index < 0 || index >= stateCount())
        return {};
    const QRect row = visualRect(model()->index(index, 0));
    if (!row.isValid())
        return {};
    return {row.left() + m_scale.scaleX(2), row.top(), m_scale.scaleX(12), row.height()};
}

int CheckListBoxEx::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CheckListBoxEx::toggle(int row) {
    const bool on = check(row) == 0;
    storeCheck(row, on);
    Q_EMIT checkChanged(row, on);
}

void CheckListBoxEx::mousePressEvent(QMouseEvent* event) {
    if (!m_inDoubleClick && event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        const QModelIndex index = indexAt(point);
        if (index.isValid() && markRect(index.row()).contains(point)) {
            toggle(index.row());
            event->accept();
            return;
        }
    }
    QListWidget::mousePressEvent(event);
}

void CheckListBoxEx::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second tap of a double tap is the list's own (it selects the row), even on the box.
    m_inDoubleClick = true;
    QListWidget::mouseDoubleClickEvent(event);
    m_inDoubleClick = false;
}

void CheckListBoxEx::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const int row = selectedRow(); row >= 0)
            toggle(row);
        break;
    default:
        break;
    }
    QListWidget::keyPressEvent(event);
}

void CheckListBoxEx::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (count() == 0 && hasFocus()) {
        // An empty list with the focus shows the focus frame where its first row would be.
        QPainter painter(viewport());
        drawFocusRect(painter, QRect(0, 0, viewport()->width(), fontMetrics().height()));
    }
}

} // namespace qarlin::gui
