#pragma once

#include "gui/controls/ScreenScale.h"

#include "core/platform/Clock.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ProgramEntry.h"

#include <QColor>
#include <QListView>
#include <QPixmap>

#include <array>
#include <cstdint>
#include <vector>

namespace qarlin::gui {

class ProgramRowModel;

// The list of programme rows on a light-yellow background. Each row holds an entry (shared, so a
// reload of the listings never leaves a row pointing at a freed entry) or nothing for a separator
// row; rows are drawn straight from their entries: booking mark, optional channel column, time
// and title. Selection, scrolling and keys are QListView's. Enter and Space first ask for the
// selected row's booking to be toggled (toggleRequested), then act as usual; a double tap on a row
// reports it (rowActivated).
class ProgramListBox final : public QListView {
    Q_OBJECT

public:
    ProgramListBox(const Clock& clock, const ScreenScale& scale, QWidget* parent = nullptr);
    ~ProgramListBox() override;

    // Rows. addEntry with a null entry adds a separator; both return the new row's index.
    int addEntry(EntryPtr entry);
    int addSeparator() { return addEntry(nullptr); }
    // Replaces all rows at once.
    void setRows(std::vector<EntryPtr> rows);
    void resetContent();
    int count() const;
    // The entry of `row`, null for a separator or a row that does not exist.
    const ProgramEntry* entryAt(int row) const;
    EntryPtr sharedEntryAt(int row) const;

    // The text a row reads as (screen readers, copying): channel, time, title and, for a booked
    // row, "已预订" or "规则预订", each part that is there, separated by spaces.
    static QString rowText(const ProgramEntry& entry);
    // The rows whose programmes share air time with another booked one (the booked list): drawn
    // on a warning tint with the time in red, and read with "时间冲突" after their text. Entries
    // are compared by address; the list forgets them on the next call.
    void setOverlappingEntries(std::vector<const ProgramEntry*> entries);
    bool isOverlapping(const ProgramEntry* entry) const;
    static constexpr QStringView overlapWord = u"时间冲突";
    // Row `row`'s booking changed: repaints its mark and tells the accessibility bridge.
    void rowChanged(int row);

    // The selected row, or -1; setting -1 clears the selection.
    int currentSelection() const;
    void setCurrentSelection(int row);
    // The first visible row; setting it scrolls.
    int topIndex() const;
    void setTopIndex(int row);
    // Row `row`'s rectangle in viewport coordinates, not shifted by horizontal scrolling.
    QRect itemRect(int row) const;
    // Where row `row` draws its booking mark, shifted by horizontal scrolling.
    QRect markCell(int row) const;

    // The width the rows can be scrolled over; wider than the list gives a horizontal range.
    void setHorizontalExtent(int width);
    int horizontalExtent() const { return m_horizontalExtent; }
    int horizontalPosition() const { return horizontalOffset(); }
    void setHorizontalPosition(int position);

    // The channel column a label of `labelWidth` pixels gets: the first of the eleven widths
    // 48, 56 … 128 (scaled) that holds it, or the first one when none does.
    int channelColumnWidth(int labelWidth) const;
    // The time column for a time text: 40 for "HH:MM", 58 for longer times, 86 for texts that
    // do not begin with a digit (scaled).
    int timeColumnWidth(const QString& timeText) const;

    const ScreenScale& screenScale() const { return m_scale; }

    // The channel whose rows the list shows, so that the row on the air (OnAir, at each paint)
    // gets its time on a tint; null (the booked list, a list of several channels): no row does.
    void setOnAirChannel(const Channel* channel);
    // The row drawn as on the air at the last paint, or null.
    const ProgramEntry* paintedOnAir() const { return m_onAir; }

    // Typing finds no row: the rows' texts are for reading, not a type-ahead index.
    void keyboardSearch(const QString& search) override;

    static constexpr QColor background{255, 255, 198};
    static constexpr QColor columnText{0, 51, 153};
    static constexpr QColor untimedTitle{233, 0, 0};
    static constexpr QColor overlapBackground{255, 214, 190};
    static constexpr QColor overlapTime{190, 0, 0};
    static constexpr QColor onAirBackground{255, 214, 140};
    static constexpr QColor onAirTime{168, 72, 0};
    static constexpr int channelWidthCount = 11;

    // A line drawn under the last row, or in place of rows (such as "暂无节目信息" for a channel
    // whose file has no programme); not a row: no selection, key or screen reader reaches it.
    // Empty: none; resetContent() removes it.
    void setEmptyNote(const QString& note);
    const QString& emptyNote() const { return m_emptyNote; }
    static constexpr QColor emptyNoteColour{128, 128, 128};

Q_SIGNALS:
    // Enter or Space: toggle the booking of `row`, the row selected when the key came (-1: none).
    void toggleRequested(int row);
    // A double tap on `row`.
    void rowActivated(int row);
    // Enter on `row` (-1: none selected); sent before toggleRequested.
    void rowEntered(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class ProgramRowDelegate;
    void paintRow(QPainter& painter, const QRect& itemRect, int row, bool selected, bool focused) const;

    const Clock& m_clock;
    ScreenScale m_scale;
    ProgramRowModel* m_model;
    QPixmap m_markRule;
    QPixmap m_markBooked;
    QPixmap m_markStarted;
    std::array<int, channelWidthCount> m_channelWidths{};
    int m_horizontalExtent = 0;
    std::int64_t m_paintNow = 0;
    QString m_emptyNote;
    const Channel* m_onAirChannel = nullptr;
    const ProgramEntry* m_onAir = nullptr;
};

} // namespace qarlin::gui
