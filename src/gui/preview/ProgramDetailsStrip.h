#pragma once

#include "core/schedule/ChannelCatalog.h"

#include <QLabel>
#include <QString>
#include <QTimeZone>

namespace qarlin::gui {

// One or two lines under the day lists about the selected row: its time range and title with the
// sub-title, then the start of the description, each cut to the strip's width. Empty when the row
// has no details. Screen readers read the whole text (its accessible description).
class ProgramDetailsStrip final : public QLabel {
    Q_OBJECT

public:
    static constexpr QStringView name = u"节目详情";

    explicit ProgramDetailsStrip(QWidget* parent = nullptr);

    // The two lines of a row of `channel`'s day list `dayIndex`; both empty when the week's
    // details say nothing of it. The first is "19:58-20:03 前情提要 · 第1集".
    struct Lines {
        QString heading;
        QString description;
        bool isEmpty() const { return heading.isEmpty(); }
        // Both lines, for a tool tip or a screen reader.
        QString whole() const;
    };
    static Lines linesOf(const Channel& channel, int dayIndex, const ProgramEntry& row, const QTimeZone& zone);

    void showLines(Lines lines);
    const Lines& lines() const { return m_lines; }

    // Two lines of the font and a little room.
    int preferredHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    Lines m_lines;
};

} // namespace qarlin::gui
