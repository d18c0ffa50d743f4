/*
 * Turns a programme row into a heading and a one-line description and keeps both fitted to the
 * label's width. linesOf builds the full texts from the channel's week details without touching a
 * widget; showLines stores them uncut, and elide derives the displayed text from that stored copy.
 * A resize repeats only this last step, so widening the strip brings cut words back.
 */
#include "gui/preview/ProgramDetailsStrip.h"

#include "core/schedule/OnAir.h"
#include "core/schedule/WeekDetails.h"

#include <QDateTime>
#include <QFontMetrics>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

// Finds the row by its address, not its contents, so two equal programmes stay distinct;
// day.size() means the row is not in this list.
std::size_t indexOf(const DayList& day, const ProgramEntry& row) {
    for (std::size_t i = 0; i < day.size(); ++i)
        if (day[i].get() == &row)
            return i;
    return day.size();
}

// Seconds appear only when they are not zero: 20:03:00 gives "20:03", 20:03:30 gives "20:03:30".
QString clockText(std::int64_t instant, const QTimeZone& zone) {
    const QTime time = QDateTime::fromSecsSinceEpoch(instant, zone).time();
    return time.toString(time.second() == 0 ? u"HH:mm"_s : u"HH:mm:ss"_s);
}

} // namespace

ProgramDetailsStrip::ProgramDetailsStrip(QWidget* parent) : QLabel(parent) {
    setObjectName(u"programDetails"_s);
    setAccessibleName(name.toString());
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

QString ProgramDetailsStrip::Lines::whole() const {
    return description.isEmpty() ? heading : heading + u'\n' + description;
}

ProgramDetailsStrip::Lines ProgramDetailsStrip::linesOf(const Channel& channel, int dayIndex, const ProgramEntry& row,
                                                        const QTimeZone& zone) {
    if (!channel.details)
        return {};
    const std::optional<ProgramDetails> details = channel.details->find(channel, dayIndex, row);
    if (!details || (details->subTitle.isEmpty() && details->description.isEmpty() && !details->duration))
        return {};
    const DayList& day = channel.days[static_cast<std::size_t>(dayIndex)];
    const std::size_t index = indexOf(day, row);
    QString heading = row.timeText;
    // A row without a start time, or one that is not in the day list, keeps its own time text and
    // gets no end.
    if (row.start != 0 && index < day.size())
        if (const std::optional<std::int64_t> end = ChannelAirtimes(channel).endOfRow(dayIndex, index))
            heading += u'-' + clockText(*end, zone);
    heading += u' ' + row.title;
    if (!details->subTitle.isEmpty())
        heading += u" · "_s + details->subTitle;
    // Line breaks of a description would make more lines than the strip has.
    QString description = details->description;
    description.replace(u'\n', u' ');
    description.replace(u'\r', u' ');
    return {heading, description.simplified()};
}

void ProgramDetailsStrip::showLines(Lines lines) {
    m_lines = std::move(lines);
    setAccessibleDescription(m_lines.whole());
    elide();
}

int ProgramDetailsStrip::preferredHeight() const {
    // Counts two lines even when only a heading is shown, so the height does not depend on the
    // selected row.
    return 2 * fontMetrics().lineSpacing() + 4;
}

void ProgramDetailsStrip::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ProgramDetailsStrip::elide() {
    const QFontMetrics metrics = fontMetrics();
    const int room = std::max(0, contentsRect().width());
    QString text = metrics.elidedText(m_lines.heading, Qt::ElideRight, room);
    if (!m_lines.description.isEmpty())
        text += u'\n' + metrics.elidedText(m_lines.description, Qt::ElideRight, room);
    setText(text);
}

} // namespace qarlin::gui
