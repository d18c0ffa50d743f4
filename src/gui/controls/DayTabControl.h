#pragma once

#include "gui/controls/TabCtrlBase.h"

#include "core/platform/Clock.h"

#include <QColor>

namespace qarlin::gui {

class ProgramListBox;

// The day tabs of the preview page: light boxes framed in dark blue on a white, framed page area;
// the selected tab is raised and opens into the page; labels are blue, today's orange (read from
// the clock at every paint, so the mark moves at the first repaint after midnight; tab 0, the
// whole week, is never today's).
//
// It hosts the programme lists of its page. A list's toggle requests and double taps are passed on
// as this control's own signals through the event queue, so the page handles them after the
// list's and this control's handlers have returned. A request that arrives when its list has been
// hidden meanwhile (another day chosen) is dropped: the row it names is no longer on show.
// Nothing else a list reports goes further.
class DayTabControl final : public TabCtrlBase {
    Q_OBJECT

public:
    DayTabControl(const Clock& clock, const ScreenScale& scale, QWidget* parent = nullptr);
    ~DayTabControl() override;

    // Makes `list` a child of this control and passes its requests on.
    void hostList(ProgramListBox* list);

    // Today's tab as of the last paint (1 = Monday … 7 = Sunday).
    int paintedTodayTab() const { return m_todayTab; }

    static constexpr QColor frameColor{24, 81, 132};
    static constexpr QColor selectedFace{255, 255, 198};
    static constexpr QColor unselectedFace{240, 240, 255};
    static constexpr QColor todayLabel{204, 102, 0};
    static constexpr QColor dayLabel{52, 106, 150};

Q_SIGNALS:
    // From the shown list: Enter or Space on `row` (-1: no row selected), a double tap on `row`.
    void toggleRequested(int row);
    void rowActivated(int row);

protected:
    void doPaint(QPainter& painter) override;
    void drawBackground(QPainter& painter, const QRect& rect) override;
    void drawItemBackground(QPainter& painter, const QRect& rect, bool selected) override;
    void drawItem(QPainter& painter, const QRect& rect, bool selected, int index) override;

private:
    const Clock& m_clock;
    int m_todayTab = 0;
};

} // namespace qarlin::gui
