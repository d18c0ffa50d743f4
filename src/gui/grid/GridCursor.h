#pragma once

#include <cstdint>

namespace qarlin::gui {

class ProgrammeGridLayout;

// The grid's keyboard position: a channel line, a cell of it (-1 on a line without cells) and
// the instant the moves between lines keep to, so that going up and down through short and long
// programmes comes back to the same time.
struct GridCursor {
    int line = -1;
    int cell = -1;
    std::int64_t anchor = 0;

    enum class Move { Left, Right, Up, Down, HourBack, HourOn, DayStart, DayEnd };

    // The position after `move` on `grid`; a move that cannot go on leaves the cursor as it is.
    // Left/Right: the previous/next cell of the line. Up/Down: the line above/below, at the cell
    // on the air at the anchor (the nearest one in a gap). HourBack/HourOn: the anchor an hour
    // earlier/later within the day, and the cell there. DayStart/DayEnd: the line's first/last cell.
    GridCursor moved(Move move, const ProgrammeGridLayout& grid) const;

    // The cursor on `cell` of `line`, anchored at the cell's shown start.
    static GridCursor onCell(const ProgrammeGridLayout& grid, int line, int cell);
    // The cursor on `line` at `instant`: the cell on the air then, or the nearest.
    static GridCursor at(const ProgrammeGridLayout& grid, int line, std::int64_t instant);

    friend bool operator==(const GridCursor&, const GridCursor&) = default;
};

} // namespace qarlin::gui
