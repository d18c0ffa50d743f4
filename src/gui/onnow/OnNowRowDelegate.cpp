/*
 * Paints a row straight from the model's Row, without going through data(), and takes the instant
 * from shownAt(), so the bar, the minutes and the booking mark match the model's last reading.
 * sizeHint, progressTrack and paint share one geometry: two lines of text with 2 scaled pixels
 * above each and 2 below the second. A change to these offsets has to be made in all three.
 */
#include "gui/onnow/OnNowRowDelegate.h"

#include "gui/controls/Artwork.h"
#include "gui/controls/FocusRect.h"
#include "gui/onnow/OnNowModel.h"
#include "gui/preview/ProgramListBox.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

constexpr int markSide = 14;

} // namespace

OnNowRowDelegate::OnNowRowDelegate(const OnNowModel& model, const ScreenScale& scale, QObject* parent)
    : QAbstractItemDelegate(parent), m_model(model), m_scale(scale), m_channelWidth(scale.scaleX(88)) {
    // The horizontal scale serves both sides, which keeps the marks square.
    const int mark = m_scale.scaleX(markSide);
    m_markRule = Artwork::scaledIcon(IconId::MarkRule, mark, mark);
    m_markBooked = Artwork::scaledIcon(IconId::MarkBooked, mark, mark);
    m_markStarted = Artwork::scaledIcon(IconId::MarkStarted, mark, mark);
}

QSize OnNowRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {m_scale.scaleX(240), 2 * option.fontMetrics.height() + m_scale.scaleY(6)};
}

QRect OnNowRowDelegate::progressTrack(const QRect& rowRect, const QFontMetrics& metrics) const {
    // This is the left edge at which paint starts the time of the programme. With a channel column
    // of 88 at a scale of 1 it lies 17 + 88 + 5 = 110 pixels in.
    const int left = rowRect.left() + m_scale.scaleX(1 + markSide + 2) + m_channelWidth + m_scale.scaleX(5);
    const int secondTop = rowRect.top() + m_scale.scaleY(4) + metrics.height();
    const int height = m_scale.scaleY(4);
    return {left, secondTop + (metrics.height() - height) / 2, m_scale.scaleX(34), height};
}

void OnNowRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const OnNowModel::Row* row = m_model.rowAt(index.row());
    // Leaving here, before painter->save(), keeps save and restore paired.
    if (row == nullptr)
        return;
    const QRect r = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& colours = option.palette;
    const QColor text = colours.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor column = selected ? text : ProgramListBox::columnText;
    const QColor quiet = selected ? text : secondLine;
    painter->save();
    painter->fillRect(r, selected ? colours.color(QPalette::Highlight) : ProgramListBox::background);
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), rowRule);
    painter->setFont(option.font);

    const QFontMetrics& metrics = option.fontMetrics;
    const int lineHeight = metrics.height();
    const QRect first(r.left(), r.top() + m_scale.scaleY(2), r.width(), lineHeight);
    const QRect second(r.left(), first.bottom() + 1 + m_scale.scaleY(2), r.width(), lineHeight);
    const int right = r.right() - m_scale.scaleX(2);
    // Draws a text from `left`, shortened to end before the row's right margin, and returns where
    // it ended so that another can follow. A text that would start at or beyond the margin is left
    // out and `left` comes back unchanged.
    const auto drawAt = [&](const QRect& line, int left, const QString& value, const QColor& colour) {
        if (left >= right)
            return left;
        painter->setPen(colour);
        const QString shown = metrics.elidedText(value, Qt::ElideRight, right - left);
        painter->drawText(QRect(left, line.top(), right - left, line.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        return left + metrics.horizontalAdvance(shown);
    };

    const ProgramEntry* current = row->current.get();
    if (current != nullptr && current->isBooked()) {
        // A rule's booking keeps its own mark whether or not the programme has begun. For the
        // others a start equal to shownAt() still gives m_markBooked, and an earlier one
        // m_markStarted.
        const QPixmap& mark = current->bookedByRule == 1            ? m_markRule
                              : current->start >= m_model.shownAt() ? m_markBooked
                                                                    : m_markStarted;
        painter->drawPixmap(r.left() + m_scale.scaleX(1), first.top() + (lineHeight - mark.height()) / 2, mark);
    }
    int x = r.left() + m_scale.scaleX(1 + markSide + 2);
    // The returned end is ignored on purpose of alignment: the time starts at the same x in every
    // row, however short the name.
    drawAt(first, x, row->channel->displayName, column);
    x += m_channelWidth + m_scale.scaleX(5);

    const QRect track = progressTrack(r, metrics);
    const int timeWidth = m_scale.scaleX(40);
    if (current != nullptr) {
        // Hours and minutes only, so that every title starts at the same place.
        const QStringView time = current->timeText;
        drawAt(first, x, (current->isBookable() ? time.left(5) : time).toString(), column);
        // The title starts 40 scaled pixels after the time, or further right when five characters
        // of this font plus a gap of 6 need more room.
        drawAt(first, x + std::max(timeWidth, metrics.horizontalAdvance(time.left(5).toString()) + m_scale.scaleX(6)),
               current->title, text);
    } else {
        drawAt(first, x, row->next != nullptr ? u"尚未开播"_s : u"无节目"_s, quiet);
    }

    // Without a bar the next programme's text begins here, at the left edge the bar would have
    // had.
    int after = x;
    const int progress = OnNowModel::progressOf(*row, m_model.shownAt());
    if (progress >= 0) {
        painter->fillRect(track, trackColour);
        // Integer division rounds the bar down: on a track of 34 pixels, 250 thousandths fill 8,
        // and below 30 nothing is filled yet.
        painter->fillRect(QRect(track.left(), track.top(), track.width() * progress / 1000, track.height()), barColour);
        after = drawAt(second, x + timeWidth,
                       u"还剩%1分钟"_s.arg(OnNowModel::remainingMinutesOf(*row, m_model.shownAt())), quiet);
        after += m_scale.scaleX(10);
    }
    if (row->next != nullptr)
        drawAt(second, after, u"接下来 "_s + row->next->timeText + u' ' + row->next->title, quiet);

    // Drawn last, since the fills and texts above would cover it.
    if ((option.state & QStyle::State_HasFocus) != 0)
        drawFocusRect(*painter, r);
    painter->restore();
}

} // namespace qarlin::gui
