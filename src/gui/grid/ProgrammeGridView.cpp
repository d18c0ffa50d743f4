/*
 * Shows a day's grid in a scroll area and handles its keyboard, mouse, wheel and tool tips. Three
 * coordinate systems meet here: the layout's content, shifted by the scroll bars and by the fixed
 * header and names column into the viewport, and flat cell indexes for accessibility. setGrid
 * replaces the layout, the flat index table and the position together; later moves go through
 * setPosition, which repaints, scrolls and announces. Painting reads the grid, position, scroll
 * values and clock afresh, so whatever changes one of them has to ask for an update.
 */
#include "gui/grid/ProgrammeGridView.h"

#include "gui/controls/AccessibleEvents.h"
#include "gui/controls/Artwork.h"
#include "gui/controls/FocusRect.h"
#include "gui/grid/ProgrammeGridAccessible.h"
#include "gui/preview/ProgramListBox.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

constexpr std::int64_t halfHourSecs = 1800;

QString clockText(std::int64_t instant, const QTimeZone& zone) {
    return QDateTime::fromSecsSinceEpoch(instant, zone).toString(u"HH:mm"_s);
}

} // namespace

ProgrammeGridView::ProgrammeGridView(const Clock& clock, const ScreenScale& scale, QWidget* parent)
    : QAbstractScrollArea(parent), m_clock(clock), m_scale(scale) {
    // Registered before anyone can ask for this view's interface, so that the grid's own interface
    // answers and not Qt's general one.
    ProgrammeGridAccessible::install();
    setObjectName(u"programmeGrid"_s);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // With this bar permanently shown, the height left for channels does not depend on whether the
    // day fits across.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // viewport: time area, header, names column and the corner between them.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // titleSpan and paintCells work out the same size again to reserve room and to centre the
    // mark, so the three must change together.
    const int mark = m_scale.scaleX(14);
    m_markRule = Artwork::scaledIcon(IconId::MarkRule, mark, mark);
    m_markBooked = Artwork::scaledIcon(IconId::MarkBooked, mark, mark);
    m_markStarted = Artwork::scaledIcon(IconId::MarkStarted, mark, mark);
}

ProgrammeGridView::~ProgrammeGridView() = default;

void ProgrammeGridView::setGrid(ProgrammeGridLayout grid, GridCursor position) {
    m_grid = std::move(grid);
    m_firstFlat.clear();
    m_firstFlat.reserve(m_grid.lines().size());
    int flat = 0;
    for (const GridLine& line : m_grid.lines()) {
        // Each entry is the flat index of its line's first cell. Lines with 3, 0 and 2 cells give
        // 0, 3, 3, so an empty line shares its number with the one after it.
        m_firstFlat.push_back(flat);
        flat += static_cast<int>(line.cells.size());
    }
    m_position = position;
    // The order matters from here: scroll bars cut values to their range, so the new ranges must
    // stand before ensureVisible scrolls, and the old cells' interfaces must go before the focus
    // is announced with a new index.
    updateScrollRanges();
    ProgrammeGridAccessible::cellsReplaced(this);
    viewport()->update();
    ensureVisible(m_position.line, m_position.cell);
    announceFocus();
}

void ProgrammeGridView::setPosition(const GridCursor& position) {
    // The anchor alone may differ, for instance after an hour's move inside a long programme. It
    // is stored all the same, but nothing on screen changes, so the repaint and announcement are
    // skipped.
    const bool moved = position.line != m_position.line || position.cell != m_position.cell;
    // Taken before the position changes and before any scrolling, while it still says where the
    // old highlight is drawn.
    const QRect before = viewportRect(m_position.line, m_position.cell);
    m_position = position;
    if (!moved)
        return;
    viewport()->update(before);
    ensureVisible(m_position.line, m_position.cell);
    viewport()->update(viewportRect(m_position.line, m_position.cell));
    announceFocus();
}

void ProgrammeGridView::announceFocus() {
    const int flat = flatIndex(m_position.line, m_position.cell);
    // Screen readers are told of a move only while the view has the focus; focusInEvent makes up
    // for moves made before that.
    if (hasFocus() && flat >= 0)
        announceChange(this, QAccessible::Focus, flat);
}

QRect ProgrammeGridView::timeArea() const {
    const GridMetrics& m = m_grid.metrics();
    const QRect all = viewport()->rect();
    // A viewport smaller than the header or the names column gives an empty area instead of a
    // negative size.
    return {m.channelColumn, m.headerHeight, std::max(0, all.width() - m.channelColumn),
            std::max(0, all.height() - m.headerHeight)};
}

void ProgrammeGridView::updateScrollRanges() {
    const QRect area = timeArea();
    const GridMetrics& m = m_grid.metrics();
    // Content 4608 pixels wide in an area of 1000 can scroll from 0 to 3608; content that fits has
    // the range 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, m_grid.contentWidth() - area.width()));
    horizontalScrollBar()->setPageStep(std::max(1, area.width()));
    // Half a column across and one channel down; wheelEvent builds its distances from these steps.
    horizontalScrollBar()->setSingleStep(std::max(1, m.halfHourWidth / 2));
    verticalScrollBar()->setRange(0, std::max(0, m_grid.contentHeight() - area.height()));
    verticalScrollBar()->setPageStep(std::max(1, area.height()));
    verticalScrollBar()->setSingleStep(std::max(1, m.lineHeight));
}

void ProgrammeGridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
    // The keyboard's cell stays in view (a grid set before the window was shown had no room yet).
    ensureVisible(m_position.line, m_position.cell);
}

void ProgrammeGridView::scrollContentsBy(int, int) {
    // Repaints everything instead of shifting pixels, because the header and the names share the
    // viewport with the cells and must not move along with them in both directions.
    viewport()->update();
}

void ProgrammeGridView::scrollToInstant(std::int64_t instant) {
    // Leaves half an hour in view before the instant: 20:00 puts 19:30 at the left edge. Near the
    // day's ends xOf and the scroll bar's range limit the value.
    horizontalScrollBar()->setValue(m_grid.xOf(instant - halfHourSecs));
}

QRect ProgrammeGridView::viewportRect(int line, int cell) const {
    const QRect content = m_grid.cellRect(line, cell);
    if (content.isNull())
        return {};
    const GridMetrics& m = m_grid.metrics();
    // With a names column of 100 and a horizontal scroll value of 250, a cell at content x 288
    // lands at viewport x 138. The result may lie partly or wholly outside the time area.
    return content.translated(m.channelColumn - horizontalScrollBar()->value(),
                              m.headerHeight - verticalScrollBar()->value());
}

std::pair<int, int> ProgrammeGridView::cellAtPoint(QPoint point) const {
    // Points over the header or names belong to no cell, even though a scrolled cell's rectangle
    // may reach beneath them. Three results are possible: no line, a line without a cell at that
    // point, or both.
    if (!timeArea().contains(point))
        return {-1, -1};
    const GridMetrics& m = m_grid.metrics();
    const int x = point.x() - m.channelColumn + horizontalScrollBar()->value();
    const int y = point.y() - m.headerHeight + verticalScrollBar()->value();
    const int line = m_grid.lineAt(y);
    if (line < 0)
        return {-1, -1};
    // The cell whose rectangle holds x; a cell narrower than a pixel has none.
    const auto [first, last] = m_grid.cellsAcross(line, x, x + 1);
    return {line, first < last ? first : -1};
}

void ProgrammeGridView::ensureVisible(int line, int cell) {
    const QRect content = m_grid.cellRect(line, cell);
    const QRect area = timeArea();
    // Before the first real layout the area is too small to place a cell in, and scrolling would
    // settle on a meaningless value. resizeEvent calls again once there is room.
    if (area.height() < m_grid.metrics().lineHeight || area.width() < m_grid.metrics().halfHourWidth)
        return; // not laid out yet
    // The line is brought into view even when the position has no cell, as on a channel without
    // programmes that day.
    if (line >= 0 && line < m_grid.lineCount()) {
        const int top = line * m_grid.metrics().lineHeight;
        const int bottom = top + m_grid.metrics().lineHeight;
        QScrollBar& v = *verticalScrollBar();
        if (top < v.value())
            v.setValue(top);
        else if (bottom > v.value() + area.height())
            v.setValue(bottom - area.height());
    }
    if (content.isNull())
        return;
    // A cell that fits is shown whole; a wider one from the anchor's column on, when that is out of view.
    QScrollBar& h = *horizontalScrollBar();
    if (content.width() <= area.width()) {
        // Scrolls no further than needed. In an area of 800 at scroll value 1000, a cell from 1900
        // to 2092 moves the value to 1292, which puts its end at the right edge.
        if (content.left() < h.value())
            h.setValue(content.left());
        else if (content.left() + content.width() > h.value() + area.width())
            h.setValue(content.left() + content.width() - area.width());
        return;
    }
    // Uses the stored position's anchor, so callers set m_position first. Clamping to the cell's
    // columns keeps the target on the cell if the anchor lies outside it.
    const int anchorX = std::clamp(m_grid.xOf(m_position.anchor), content.left(), content.right());
    if (anchorX < h.value() || anchorX >= h.value() + area.width())
        h.setValue(anchorX);
}

// ---- texts ----------------------------------------------------------------------------------

ProgrammeGridView::TitleSpan ProgrammeGridView::titleSpan(int left, int right, bool marked) const {
    // The cell's right pixel is its end line.
    const int pad = m_scale.scaleX(3);
    const int mark = m_scale.scaleX(14);
    TitleSpan span{left + pad, -1, 0};
    // The mark is given up when no room for text would remain after it. With pad 3 and mark 14, a
    // cell from 100 to 195 has its mark at 103 and its text at 120, 72 wide; one ending at 115
    // shows no mark and gets 9 pixels for text.
    if (marked && span.x + mark + pad < right) {
        span.markX = span.x;
        span.x += mark + pad;
    }
    // This can be zero or negative in a narrow cell, so callers draw text only for a positive
    // width.
    span.width = right - pad - span.x;
    return span;
}

QString ProgrammeGridView::shownTitle(int line, int cell) const {
    const GridCell* shown = m_grid.cell(line, cell);
    if (shown == nullptr)
        return {};
    const QRect r = m_grid.cellRect(line, cell);
    // Measured on the whole cell in content coordinates, so the result does not depend on
    // scrolling. paintCells may shorten the title further when the cell is cut off at the left.
    const TitleSpan span = titleSpan(r.left(), r.right(), markOf(*shown, m_clock.nowSecs()) != nullptr);
    return span.width > 0 ? fontMetrics().elidedText(shown->entry->title, Qt::ElideRight, span.width) : QString();
}

QString ProgrammeGridView::toolTipText(int line, int cell) const {
    const GridCell* shown = m_grid.cell(line, cell);
    if (shown == nullptr)
        return {};
    const QTimeZone zone = m_clock.timeZone();
    // Gives the programme's true times, not those clipped to the day: one that runs past midnight
    // reads 23:30–01:00 on both days.
    return clockText(shown->start, zone) + u'–' + clockText(shown->end, zone) + u' ' + shown->entry->title;
}

QString ProgrammeGridView::cellText(int line, int cell) const {
    const GridCell* shown = m_grid.cell(line, cell);
    if (shown == nullptr)
        return {};
    const QString row = ProgramListBox::rowText(*shown->entry);
    const Channel* channel = m_grid.lines()[static_cast<std::size_t>(line)].channel;
    // The channel's name is put in front only when the entry carries no channel label.
    return shown->entry->channelLabel.isEmpty() ? channel->displayName + u' ' + row : row;
}

int ProgrammeGridView::flatIndex(int line, int cell) const {
    // The lookup also checks the bounds of the table, which has one entry for each line of the
    // grid.
    if (m_grid.cell(line, cell) == nullptr)
        return -1;
    return m_firstFlat[static_cast<std::size_t>(line)] + cell;
}

std::pair<int, int> ProgrammeGridView::cellOfFlatIndex(int index) const {
    if (index < 0 || index >= cellCount())
        return {-1, -1};
    // The last line that begins at or before the index and has cells.
    const auto after = std::upper_bound(m_firstFlat.begin(), m_firstFlat.end(), index);
    const int line = static_cast<int>(after - m_firstFlat.begin()) - 1;
    return {line, index - m_firstFlat[static_cast<std::size_t>(line)]};
}

int ProgrammeGridView::cellCount() const {
    if (m_firstFlat.empty())
        return 0;
    return m_firstFlat.back() + static_cast<int>(m_grid.lines().back().cells.size());
}

// ---- painting -------------------------------------------------------------------------------

const QPixmap* ProgrammeGridView::markOf(const GridCell& cell, std::int64_t now) const {
    if (!cell.entry->isBooked())
        return nullptr;
    // A rule value of 1 decides before the time does. Otherwise a programme starting now or later
    // has the booked mark and one already begun the started mark. If the picture is missing, the
    // result is null and paintCells colours the cell as if it were not booked.
    const QPixmap& mark = cell.entry->bookedByRule == 1 ? m_markRule : cell.start >= now ? m_markBooked : m_markStarted;
    return mark.isNull() ? nullptr : &mark;
}

void ProgrammeGridView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setFont(font());
    const QRect dirty = event->rect();
    const QRect area = timeArea();
    // Read once, so marks, past titles and the line for the present agree within one painting.
    const std::int64_t now = m_clock.nowSecs();
    // Cells scrolled partly out of view would otherwise run over the header and the names.
    painter.setClipRect(area.intersected(dirty));
    paintCells(painter, area, now);
    // The present instant, over the cells.
    if (now >= m_grid.dayStart() && now < m_grid.dayEnd()) {
        const int x = area.left() + m_grid.xOf(now) - horizontalScrollBar()->value();
        painter.fillRect(QRect(x - m_scale.scaleX(1) / 2, area.top(), std::max(1, m_scale.scaleX(2)), area.height()),
                         nowLine);
    }
    painter.setClipRect(dirty);
    paintHeader(painter, area);
    paintChannels(painter, area);
}

void ProgrammeGridView::paintCells(QPainter& painter, const QRect& area, std::int64_t now) const {
    painter.fillRect(area, cellFill);
    const GridMetrics& m = m_grid.metrics();
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    const int firstLine = std::max(0, v / std::max(1, m.lineHeight));
    const int lastLine = std::min(m_grid.lineCount(), (v + area.height()) / std::max(1, m.lineHeight) + 1);
    const QFontMetrics metrics = fontMetrics();
    const int mark = m_scale.scaleX(14);
    const int baseline = (m.lineHeight - metrics.height()) / 2 + metrics.ascent();
    const QPalette& colours = palette();
    const int dx = area.left() - h;
    const int dy = area.top() - v;
    for (int line = firstLine; line < lastLine; ++line) {
        const auto [first, last] = m_grid.cellsAcross(line, h, h + area.width());
        for (int index = first; index < last; ++index) {
            const GridCell& cell =
                m_grid.lines()[static_cast<std::size_t>(line)].cells[static_cast<std::size_t>(index)];
            const QRect r = m_grid.cellRect(line, index).translated(dx, dy);
            const bool current = line == m_position.line && index == m_position.cell;
            const QPixmap* markPixmap = markOf(cell, now);
            // The first match wins: the keyboard's cell is highlighted whatever its booking, then
            // come unmarked cells, those with rule value 1, and the rest by whether they have
            // begun.
            const QColor fill = current                         ? colours.color(QPalette::Highlight)
                                : markPixmap == nullptr         ? cellFill
                                : cell.entry->bookedByRule == 1 ? ruleFill
                                : cell.start >= now             ? bookedFill
                                                                : startedFill;
            painter.fillRect(r, fill);
            // A line at each cell's end and under each channel.
            painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), gridLine);
            painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), gridLine);
            // Text stays in sight when the cell began left of the view.
            const int left = r.left() < area.left() && r.right() > area.left() ? area.left() : r.left();
            // Measured from the visible left edge, so both mark and title move right with it and
            // the title is cut to what remains in sight.
            const TitleSpan span = titleSpan(left, r.right(), markPixmap != nullptr);
            if (span.markX >= 0)
                painter.drawPixmap(span.markX, r.top() + (r.height() - mark) / 2, *markPixmap);
            if (span.width > 0) {
                painter.setPen(current           ? colours.color(QPalette::HighlightedText)
                               : cell.end <= now ? pastText
                                                 : QColor(Qt::black));
                painter.drawText(QPoint(span.x, r.top() + baseline),
                                 metrics.elidedText(cell.entry->title, Qt::ElideRight, span.width));
            }
            // One pixel smaller at the right and bottom, so the focus frame stays off the grid
            // lines just drawn.
            if (current && hasFocus())
                drawFocusRect(painter, r.adjusted(0, 0, -1, -1));
        }
    }
}

void ProgrammeGridView::paintHeader(QPainter& painter, const QRect& area) const {
    const GridMetrics& m = m_grid.metrics();
    const QRect header(area.left(), 0, area.width(), m.headerHeight);
    painter.save();
    painter.setClipRect(header, Qt::IntersectClip);
    painter.fillRect(header, headerFill);
    painter.fillRect(QRect(header.left(), header.bottom(), header.width(), 1), gridLine);
    const int h = horizontalScrollBar()->value();
    const QFontMetrics metrics = fontMetrics();
    const int baseline = (m.headerHeight - metrics.height()) / 2 + metrics.ascent();
    const QTimeZone zone = m_clock.timeZone();
    painter.setPen(headerText);
    // Usually a column that is partly scrolled out: at scroll value 250 and width 96 it is column
    // 2, drawn 58 pixels left of the area and cut by the clip.
    const int firstColumn = h / std::max(1, m.halfHourWidth);
    for (int column = firstColumn;; ++column) {
        const int x = area.left() + column * m.halfHourWidth - h;
        // The second condition stops at the day's end when the area is wider than the day. It also
        // ends the loop at once without a grid, where both sides are 0.
        if (x >= header.right() || column * m.halfHourWidth >= m_grid.contentWidth())
            break;
        painter.fillRect(QRect(x, header.bottom() - m_scale.scaleY(4), 1, m_scale.scaleY(4)), headerText);
        // Labels come from elapsed seconds turned into local time, so column 5 normally reads
        // 02:30. On a day with a clock change they skip or repeat an hour, just as the cells
        // beneath them do.
        painter.drawText(QPoint(x + m_scale.scaleX(3), baseline),
                         clockText(m_grid.dayStart() + column * halfHourSecs, zone));
    }
    painter.restore();
}

void ProgrammeGridView::paintChannels(QPainter& painter, const QRect& area) const {
    const GridMetrics& m = m_grid.metrics();
    const QRect column(0, area.top(), m.channelColumn, area.height());
    // The corner lies outside the column's clip, so it is filled before that is set.
    painter.fillRect(QRect(0, 0, m.channelColumn, m.headerHeight), headerFill);
    painter.save();
    painter.setClipRect(column, Qt::IntersectClip);
    painter.fillRect(column, headerFill);
    painter.fillRect(QRect(column.right(), column.top(), 1, column.height()), gridLine);
    const int v = verticalScrollBar()->value();
    const QFontMetrics metrics = fontMetrics();
    const int pad = m_scale.scaleX(4);
    const int baseline = (m.lineHeight - metrics.height()) / 2 + metrics.ascent();
    // The same range and offsets as in paintCells, which keeps each name level with its channel's
    // cells.
    const int firstLine = std::max(0, v / std::max(1, m.lineHeight));
    const int lastLine = std::min(m_grid.lineCount(), (v + area.height()) / std::max(1, m.lineHeight) + 1);
    for (int line = firstLine; line < lastLine; ++line) {
        const int top = area.top() + line * m.lineHeight - v;
        const bool current = line == m_position.line;
        painter.setPen(current ? nowLine : channelText);
        const QString& name = m_grid.lines()[static_cast<std::size_t>(line)].channel->displayName;
        painter.drawText(QPoint(pad, top + baseline),
                         metrics.elidedText(name, Qt::ElideRight, m.channelColumn - 2 * pad));
        painter.fillRect(QRect(0, top + m.lineHeight - 1, m.channelColumn, 1), gridLine);
    }
    painter.restore();
}

// ---- input ----------------------------------------------------------------------------------

std::optional<GridCursor::Move> ProgrammeGridView::moveForKey(int key) {
    switch (key) {
    case Qt::Key_Left:
        return GridCursor::Move::Left;
    case Qt::Key_Right:
        return GridCursor::Move::Right;
    case Qt::Key_Up:
        return GridCursor::Move::Up;
    case Qt::Key_Down:
        return GridCursor::Move::Down;
    // The page keys step through time, not down the channels as in an ordinary scroll area.
    case Qt::Key_PageUp:
        return GridCursor::Move::HourBack;
    case Qt::Key_PageDown:
        return GridCursor::Move::HourOn;
    case Qt::Key_Home:
        return GridCursor::Move::DayStart;
    case Qt::Key_End:
        return GridCursor::Move::DayEnd;
    default:
        return std::nullopt;
    }
}

void ProgrammeGridView::keyPressEvent(QKeyEvent* event) {
    // Arrows and Enter on the numeric keypad carry this modifier and should work like the others.
    // Keys with Shift, Ctrl or Alt go to the base class.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (const std::optional<GridCursor::Move> move = moveForKey(event->key())) {
        // A move that cannot go on returns the same cursor, and the key still counts as handled;
        // passing it on would let the scroll area scroll under the cursor.
        setPosition(m_position.moved(*move, m_grid));
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentCell() != nullptr)
            Q_EMIT activated(m_position.line, m_position.cell);
        event->accept();
        return;
    case Qt::Key_Space:
        if (currentCell() != nullptr)
            Q_EMIT toggleRequested(m_position.line, m_position.cell);
        event->accept();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ProgrammeGridView::mousePressEvent(QMouseEvent* event) {
    const auto [line, cell] = cellAtPoint(event->position().toPoint());
    // The anchor becomes the start of the cell as shown, not the time under the mouse. A click on
    // empty space leaves the position alone.
    if (line >= 0 && cell >= 0)
        setPosition(GridCursor::onCell(m_grid, line, cell));
    event->accept();
}

void ProgrammeGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto [line, cell] = cellAtPoint(event->position().toPoint());
    if (line >= 0 && cell >= 0) {
        // The position is set first, so it is already on this cell when receivers of the signal
        // run.
        setPosition(GridCursor::onCell(m_grid, line, cell));
        Q_EMIT activated(line, cell);
    }
    event->accept();
}

void ProgrammeGridView::wheelEvent(QWheelEvent* event) {
    // Shift turns the wheel sideways, as in most desktop views that scroll both ways.
    const QPoint delta = event->angleDelta();
    // A sideways turn without any vertical part scrolls across even without Shift.
    const bool across = (event->modifiers() & Qt::ShiftModifier) != 0 || (delta.x() != 0 && delta.y() == 0);
    QScrollBar& bar = across ? *horizontalScrollBar() : *verticalScrollBar();
    // A notch (120) moves three channels or a whole half-hour column; finer wheels move less.
    const int turned = across && delta.x() != 0 ? delta.x() : delta.y();
    // Left unhandled, the event can go on to the parent widget.
    if (turned == 0) {
        event->ignore();
        return;
    }
    // One notch down is -120: with 26-pixel lines the value grows by 26 * 3 = 78. Dividing last
    // lets small turns count, as 15 still moves 9 pixels. The scroll bar stops at its ends by
    // itself.
    bar.setValue(bar.value() - turned * bar.singleStep() * (across ? 2 : 3) / 120);
    event->accept();
}

void ProgrammeGridView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The focus frame is drawn only while the view has the focus, so its cell must be repainted
    // here and in focusOutEvent.
    viewport()->update(viewportRect(m_position.line, m_position.cell));
    announceFocus();
}

void ProgrammeGridView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update(viewportRect(m_position.line, m_position.cell));
}

bool ProgrammeGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const auto [line, cell] = cellAtPoint(help->pos());
        // Passing the cell's rectangle makes Qt hide the tip once the mouse leaves that cell, so
        // the next one gets its own text.
        if (cell >= 0)
            QToolTip::showText(help->globalPos(), toolTipText(line, cell), viewport(), viewportRect(line, cell));
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace qarlin::gui
