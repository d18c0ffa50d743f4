/*
 * Paints the tab row and page frame in fixed colours and relays requests from the lists placed on
 * the page. A paint first works out today's tab, then leaves the sequence to the base class, whose
 * drawing hooks are overridden here. Requests take a separate path: each is queued, and when its
 * turn comes the list must still exist and not be hidden, or it is dropped.
 */
#include "gui/controls/DayTabControl.h"

#include "gui/controls/FocusRect.h"
#include "gui/preview/ProgramListBox.h"

#include "core/schedule/WeekModel.h"

#include <QPainter>
#include <QPointer>

namespace qarlin::gui {

namespace {

// One-pixel lines as the platform draws them: the start pixel is drawn, the end pixel is not.
void horizontalLine(QPainter& painter, int x0, int x1, int y, const QColor& color) {
    // From 2 to 5 this fills pixels 2, 3 and 4; from 5 to 2 it fills 5, 4 and 3. Equal ends draw
    // nothing.
    if (x1 > x0)
        painter.fillRect(QRect(x0, y, x1 - x0, 1), color);
    else if (x1 < x0)
        painter.fillRect(QRect(x1 + 1, y, x0 - x1, 1), color);
}

void verticalLine(QPainter& painter, int x, int y0, int y1, const QColor& color) {
    if (y1 > y0)
        painter.fillRect(QRect(x, y0, 1, y1 - y0), color);
    else if (y1 < y0)
        painter.fillRect(QRect(x, y1 + 1, 1, y0 - y1), color);
}

} // namespace

DayTabControl::DayTabControl(const Clock& clock, const ScreenScale& scale, QWidget* parent)
    : TabCtrlBase(scale, parent), m_clock(clock) {}

DayTabControl::~DayTabControl() = default;

// Call this once for each list: every call adds two connections, so a repeated one would deliver
// each request twice.
void DayTabControl::hostList(ProgramListBox* list) {
    if (list == nullptr)
        return;
    // A visible list is hidden by setParent and has to be shown again afterwards.
    if (list->parentWidget() != this)
        list->setParent(this);
    // A queued call can run after the list has been deleted; the guarded pointer is null by then.
    const QPointer<ProgramListBox> source(list);
    const auto shown = [source] { return source != nullptr && !source->isHidden(); };
    connect(
        list, &ProgramListBox::toggleRequested, this,
        [this, shown](int row) {
            if (shown())
                Q_EMIT toggleRequested(row);
        },
        Qt::QueuedConnection);
    connect(
        list, &ProgramListBox::rowActivated, this,
        [this, shown](int row) {
            if (shown())
                Q_EMIT rowActivated(row);
        },
        Qt::QueuedConnection);
}

void DayTabControl::doPaint(QPainter& painter) {
    // Read before the base class paints, because drawItem compares tab indexes with it to choose
    // the label colour.
    m_todayTab = WeekModel(m_clock).todayTab();
    TabCtrlBase::doPaint(painter);
}

void DayTabControl::drawBackground(QPainter& painter, const QRect& rect) {
    const int bottom = tabRowBottom();
    painter.fillRect(rect, Qt::white);
    QRect frame = rect;
    // The frame overlaps the last pixel row of the tabs: with a row bottom of 30 it starts at y
    // 29. With no tab row it surrounds the whole rectangle.
    if (bottom > 0)
        frame.setTop(bottom - 1);
    if (frame.isEmpty())
        return;
    // The page area's outline, just inside its rectangle.
    painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), 1), frameColor);
    painter.fillRect(QRect(frame.left(), frame.bottom(), frame.width(), 1), frameColor);
    painter.fillRect(QRect(frame.left(), frame.top(), 1, frame.height()), frameColor);
    painter.fillRect(QRect(frame.right(), frame.top(), 1, frame.height()), frameColor);
}

void DayTabControl::drawItemBackground(QPainter& painter, const QRect& rect, bool selected) {
    if (rect.left() < this->rect().left())
        return; // scrolled out of view
    const ScreenScale& scale = screenScale();
    QRect r = rect;
    // Only the top edge moves, so a selected tab grows taller and its bottom stays in line with
    // the others.
    if (selected)
        r.setTop(r.top() - scale.scaleY(2));
    r.adjust(1, 0, -1, 0);
    painter.fillRect(r.adjusted(scale.scaleX(1), scale.scaleY(1), -scale.scaleX(1), -scale.scaleY(1)),
                     selected ? selectedFace : unselectedFace);

    // Edges as exclusive coordinates; the corner pixels stay unpainted, rounding the tab.
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    // With left 10 and right 60 this paints columns 11 to 58, leaving 10 and 59 bare.
    horizontalLine(painter, left + 1, right - 1, top, frameColor);
    verticalLine(painter, left, top + 1, bottom - 1, frameColor);
    // The selected tab opens into the page below it.
    horizontalLine(painter, left + 1, right - 1, bottom - 1, selected ? selectedFace : frameColor);
    // Runs upwards, so the pixel at bottom - 1 is painted and the one at top is not.
    verticalLine(painter, right - 1, bottom - 1, top, frameColor);
}

void DayTabControl::drawItem(QPainter& painter, const QRect& rect, bool selected, int index) {
    QRect label = rect;
    // These are fixed positions in the control, not offsets from the tab's rectangle. The two
    // pixels between them lift the centred label of a selected tab by about one.
    label.setTop(selected ? 1 : 3);
    label.adjust(3, 0, -3, 0);

    const QIcon icon = tabIcon(index);
    if (!icon.isNull()) {
        const QSize size = iconSize();
        icon.paint(&painter, QRect(label.left(), label.top() + (label.height() - size.height()) / 2, size.width(),
                                   size.height()));
        // The text is centred in what remains to the right of the icon, and the focus frame below
        // surrounds that part only.
        label.setLeft(label.left() + size.width() + 3);
    }

    painter.save();
    painter.setFont(font());
    painter.setPen(index == m_todayTab ? todayLabel : dayLabel);
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, tabText(index));
    painter.restore();

    if (selected && hasFocus())
        drawFocusRect(painter, label.adjusted(1, 2, -1, -2));
}

} // namespace qarlin::gui
