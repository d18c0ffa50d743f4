#pragma once

#include "gui/controls/ScreenScale.h"
#include "gui/grid/GridCursor.h"
#include "gui/grid/ProgrammeGridLayout.h"

#include "core/platform/Clock.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPixmap>

#include <optional>

namespace qarlin::gui {

// The channels × time grid of one day: channel names down the left, half-hour times along the
// top, one cell per programme as wide as it lasts, and a red line at the present instant. Only
// what is in view is painted. Titles that do not fit are elided; the tool tip gives the whole
// title with its times. Booked cells are tinted in their mark's colour and carry the mark.
//
// Keys: the arrows move between cells (up and down keep to the same time), PageUp/PageDown an
// hour back/on, Home/End to the line's first/last cell of the day; Enter (or a double click)
// asks for the cell's programme in the listings page (activated), Space for its booking to be
// toggled (toggleRequested). The wheel scrolls the channels, and with Shift, or sideways, the time.
class ProgrammeGridView final : public QAbstractScrollArea {
    Q_OBJECT

public:
    ProgrammeGridView(const Clock& clock, const ScreenScale& scale, QWidget* parent = nullptr);
    ~ProgrammeGridView() override;

    // A new day (or the same after a reload) and where the keyboard stands on it.
    void setGrid(ProgrammeGridLayout grid, GridCursor position);
    const ProgrammeGridLayout& grid() const { return m_grid; }

    const GridCursor& position() const { return m_position; }
    // Moves the keyboard position, scrolls it into view and tells screen readers.
    void setPosition(const GridCursor& position);
    const GridCell* currentCell() const { return m_grid.cell(m_position.line, m_position.cell); }

    // Scrolls the time across so that `instant` stands half an hour in from the left edge.
    void scrollToInstant(std::int64_t instant);
    // A cell's rectangle in viewport coordinates (scrolled), null for none.
    QRect viewportRect(int line, int cell) const;
    // The cell under a viewport point: {line, cell}, cell -1 for none.
    std::pair<int, int> cellAtPoint(QPoint point) const;

    // The title as the cell shows it: elided to the cell's width, empty when nothing fits.
    QString shownTitle(int line, int cell) const;
    // What the tool tip over a cell says: its times and whole title.
    QString toolTipText(int line, int cell) const;
    // What a cell reads as: channel, time, title and the booking word, as in the programme lists.
    QString cellText(int line, int cell) const;
    // The flat index of a cell among all cells (line by line), and back; -1 / {-1, -1} for none.
    int flatIndex(int line, int cell) const;
    std::pair<int, int> cellOfFlatIndex(int index) const;
    int cellCount() const;

    // The fills of booked cells: light tints of the marks' colours.
    static constexpr QColor cellFill{255, 255, 198};
    static constexpr QColor bookedFill{255, 212, 166};  // the orange clock: booked, not begun
    static constexpr QColor startedFill{196, 232, 198}; // the green sign: booked, on the air or over
    static constexpr QColor ruleFill{196, 216, 242};    // the blue clock: booked by a rule
    static constexpr QColor gridLine{190, 190, 210};
    static constexpr QColor headerFill{240, 240, 255};
    static constexpr QColor headerText{52, 106, 150};
    static constexpr QColor channelText{0, 51, 153};
    static constexpr QColor pastText{120, 120, 120};
    static constexpr QColor nowLine{220, 0, 0};

Q_SIGNALS:
    void activated(int line, int cell);
    void toggleRequested(int line, int cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    static std::optional<GridCursor::Move> moveForKey(int key);
    void updateScrollRanges();
    void ensureVisible(int line, int cell);
    QRect timeArea() const;
    void paintCells(QPainter& painter, const QRect& area, std::int64_t now) const;
    void paintHeader(QPainter& painter, const QRect& area) const;
    void paintChannels(QPainter& painter, const QRect& area) const;
    const QPixmap* markOf(const GridCell& cell, std::int64_t now) const;
    // Where a cell from x `left` to its end line at `right` draws its mark (-1: none) and title.
    struct TitleSpan {
        int x;
        int markX;
        int width;
    };
    TitleSpan titleSpan(int left, int right, bool marked) const;
    void announceFocus();

    const Clock& m_clock;
    ScreenScale m_scale;
    ProgrammeGridLayout m_grid;
    GridCursor m_position;
    std::vector<int> m_firstFlat; // each line's first flat cell index
    QPixmap m_markRule;
    QPixmap m_markBooked;
    QPixmap m_markStarted;
};

} // namespace qarlin::gui
