#pragma once

#include "gui/controls/ScreenScale.h"

#include <QAbstractItemDelegate>
#include <QColor>
#include <QPixmap>

namespace qarlin::gui {

class OnNowModel;

// Draws a row of the on-now window on two lines, on the lists' light-yellow background: the
// booking mark and the channel, the time and title of the programme on the air; below them a thin
// bar of how much of it has passed, the minutes left and the next programme with its start.
// Titles that do not fit end in "…".
class OnNowRowDelegate final : public QAbstractItemDelegate {
    Q_OBJECT

public:
    OnNowRowDelegate(const OnNowModel& model, const ScreenScale& scale, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The channel column's width (scaled pixels), so that every channel name of the window fits.
    void setChannelColumnWidth(int width) { m_channelWidth = width; }
    int channelColumnWidth() const { return m_channelWidth; }
    // Where a row's progress bar lies within the row's rectangle.
    QRect progressTrack(const QRect& rowRect, const QFontMetrics& metrics) const;

    static constexpr QColor trackColour{214, 222, 236};
    static constexpr QColor barColour{24, 81, 132};
    static constexpr QColor secondLine{96, 96, 96};
    static constexpr QColor rowRule{232, 226, 170};

private:
    const OnNowModel& m_model;
    ScreenScale m_scale;
    int m_channelWidth;
    QPixmap m_markRule;
    QPixmap m_markBooked;
    QPixmap m_markStarted;
};

} // namespace qarlin::gui
