/*
 * Computes new keyboard positions as plain values: a move reads the layout and hands back another
 * cursor, changing neither itself nor the grid. Sideways moves and jumps to the line's ends
 * re-anchor at the cell they reach, while moves between lines carry the old anchor along.
 */
#include "gui/grid/GridCursor.h"

#include "gui/grid/ProgrammeGridLayout.h"

#include <algorithm>

namespace qarlin::gui {

namespace {

constexpr std::int64_t hourSecs = 3600;

} // namespace

GridCursor GridCursor::onCell(const ProgrammeGridLayout& grid, int line, int cell) {
    const GridCell* shown = grid.cell(line, cell);
    if (shown == nullptr)
        return at(grid, line, grid.dayStart());
    return {line, cell, grid.shownStart(*shown)};
}

GridCursor GridCursor::at(const ProgrammeGridLayout& grid, int line, std::int64_t instant) {
    if (grid.lineCount() == 0)
        return {};
    const int clampedLine = std::clamp(line, 0, grid.lineCount() - 1);
    // The day's end is exclusive, so the anchor stops one second before it: an hour on from 23:30
    // gives 23:59:59. The inner max keeps the range valid for a day without length.
    const std::int64_t anchor = std::clamp(instant, grid.dayStart(), std::max(grid.dayStart(), grid.dayEnd() - 1));
    return {clampedLine, grid.nearestCell(clampedLine, anchor), anchor};
}

GridCursor GridCursor::moved(Move move, const ProgrammeGridLayout& grid) const {
    if (line < 0 || line >= grid.lineCount())
        return *this;
    const int cellCount = static_cast<int>(grid.lines()[static_cast<std::size_t>(line)].cells.size());
    switch (move) {
    case Move::Left:
        return cell > 0 ? onCell(grid, line, cell - 1) : *this;
    case Move::Right:
        return cell >= 0 && cell + 1 < cellCount ? onCell(grid, line, cell + 1) : *this;
    case Move::Up:
    case Move::Down: {
        const int to = line + (move == Move::Up ? -1 : 1);
        if (to < 0 || to >= grid.lineCount())
            return *this;
        // The anchor goes along unchanged; taking the new cell's start instead would let repeated
        // Up and Down drift in time.
        return {to, grid.nearestCell(to, anchor), anchor};
    }
    case Move::HourBack:
        return at(grid, line, anchor - hourSecs);
    case Move::HourOn:
        return at(grid, line, anchor + hourSecs);
    case Move::DayStart:
        return cellCount > 0 ? onCell(grid, line, 0) : at(grid, line, grid.dayStart());
    case Move::DayEnd:
        return cellCount > 0 ? onCell(grid, line, cellCount - 1) : at(grid, line, grid.dayEnd());
    }
    return *this;
}

} // namespace qarlin::gui
