/*
 * Builds one day of the grid and converts between instants, cells and pixels. The schedule work
 * happens at construction: addLine walks a channel's airtimes from the day's start and stores the
 * programmes in time order with their true, unclipped times. The searches by instant or pixel are
 * binary and depend on that order. Clipping to the day is left to xOf, which cell rectangles and
 * pixel searches share, so both agree on where a cell lies.
 */
#include "gui/grid/ProgrammeGridLayout.h"

#include "core/schedule/OnAir.h"

#include <QDateTime>

#include <algorithm>

namespace qarlin::gui {

namespace {

constexpr std::int64_t halfHourSecs = 1800;

// The shared row behind `row`: the day lists hand out rows with their owner. The walk meets a
// channel's rows in listing order, so the search starts where the last one was found.
EntryPtr shareRow(const Channel& channel, const ChannelRow& row, std::size_t& hint) {
    const DayList& list = channel.days[static_cast<std::size_t>(row.dayIndex)];
    // The search wraps round and looks at each row at most once: with five rows and a hint of 3 it
    // tries 3, 4, 0, 1, 2. A hint left over from another day's longer list restarts at 0.
    for (std::size_t i = hint < list.size() ? hint : 0, n = 0; n < list.size(); ++n, i = (i + 1) % list.size())
        if (list[i].get() == row.entry) {
            hint = i + 1;
            return list[i].share();
        }
    return nullptr;
}

} // namespace

GridMetrics GridMetrics::at(const ScreenScale& scale) {
    // The values fill GridMetrics by position: names column, header height, half-hour width, line
    // height.
    return {scale.scaleX(100), scale.scaleY(22), scale.scaleX(96), scale.scaleY(26)};
}

ProgrammeGridLayout::ProgrammeGridLayout(const ChannelCatalog& catalog, std::int64_t dayStart, std::int64_t dayEnd,
                                         const GridMetrics& metrics)
    : m_dayStart(dayStart), m_dayEnd(dayEnd), m_metrics(metrics) {
    m_lines.reserve(static_cast<std::size_t>(catalog.channelCount()));
    catalog.forEachChannel([this](const Channel& channel) { addLine(channel); });
}

ProgrammeGridLayout::ProgrammeGridLayout(const std::vector<const Channel*>& channels, std::int64_t dayStart,
                                         std::int64_t dayEnd, const GridMetrics& metrics)
    : m_dayStart(dayStart), m_dayEnd(dayEnd), m_metrics(metrics) {
    m_lines.reserve(channels.size());
    for (const Channel* channel : channels)
        addLine(*channel);
}

void ProgrammeGridLayout::addLine(const Channel& channel) {
    GridLine& line = m_lines.emplace_back();
    // Unlike the entries, the channel is held by a plain pointer, so it has to outlive its use
    // through this line.
    line.channel = &channel;
    const ChannelAirtimes times(channel);
    std::size_t hint = 0;
    const auto add = [&](const ChannelRow& row, std::optional<std::int64_t> until) {
        // The last row lasts until its own day's end: past the day start only when it began today.
        const std::int64_t start = row.entry->start;
        // A last row begun at 23:00 yesterday gets today's 00:00 as its end and is dropped by the
        // next check; one begun at 23:00 today lasts to the day's end.
        const std::int64_t end = until ? *until : (start >= m_dayStart ? m_dayEnd : m_dayStart);
        if (end <= m_dayStart || start >= m_dayEnd)
            return;
        if (EntryPtr shared = shareRow(channel, row, hint))
            line.cells.push_back(GridCell{std::move(shared), row.dayIndex, start, end});
    };
    // What is on the air at midnight, then each programme that follows within the day. Rows of
    // equal start are one programme: OnAir's, the last of them in listing order.
    OnAir air = times.at(m_dayStart);
    if (air.current)
        add(air.current, air.until());
    for (ChannelRow row = air.next; row && row.entry->start < m_dayEnd; row = air.next) {
        // Asking again at the row's own start settles which of several rows with that start
        // counts, and gives the next row for the loop to go on with.
        air = times.at(row.entry->start);
        add(air.current, air.until());
    }
}

std::int64_t ProgrammeGridLayout::dayStart(QDate monday, int dayIndex, const QTimeZone& zone) {
    // Midnight is worked out from the calendar date, not by adding 86400 seconds per day, so days
    // after a clock change still begin at 00:00. Index 7 gives the following Monday.
    return QDateTime(monday.addDays(dayIndex), QTime(0, 0), zone).toSecsSinceEpoch();
}

QDate ProgrammeGridLayout::weekMonday(const ChannelCatalog& catalog, const QTimeZone& zone, QDate fallback) {
    for (const ChannelGroup& group : catalog.groups())
        for (const Channel& channel : group.channels)
            for (int day = 0; day < daysPerWeek; ++day)
                for (const DayRow& row : channel.days[static_cast<std::size_t>(day)])
                    if (row && row->start != 0)
                        return QDateTime::fromSecsSinceEpoch(row->start, zone).date().addDays(-day);
    return fallback;
}

const GridCell* ProgrammeGridLayout::cell(int line, int cell) const {
    if (line < 0 || line >= lineCount())
        return nullptr;
    const std::vector<GridCell>& cells = m_lines[static_cast<std::size_t>(line)].cells;
    return cell >= 0 && cell < static_cast<int>(cells.size()) ? &cells[static_cast<std::size_t>(cell)] : nullptr;
}

int ProgrammeGridLayout::contentWidth() const {
    // Rounds up, so a last part of a half hour gets a full column. A day of 23 hours has 46
    // columns, one of 25 hours has 50.
    const std::int64_t columns = (m_dayEnd - m_dayStart + halfHourSecs - 1) / halfHourSecs;
    return static_cast<int>(columns) * m_metrics.halfHourWidth;
}

int ProgrammeGridLayout::contentHeight() const {
    return lineCount() * m_metrics.lineHeight;
}

int ProgrammeGridLayout::xOf(std::int64_t instant) const {
    const std::int64_t offset = std::clamp(instant, m_dayStart, m_dayEnd) - m_dayStart;
    return static_cast<int>(offset * m_metrics.halfHourWidth / halfHourSecs);
}

std::int64_t ProgrammeGridLayout::instantAt(int x) const {
    if (m_metrics.halfHourWidth <= 0)
        return m_dayStart;
    // Multiplying first keeps the precision: at 96 pixels per half hour, x 240 is 4500 seconds, or
    // 01:15. Both directions round down, so x 1 gives second 18, which xOf puts back at 0.
    const std::int64_t instant = m_dayStart + std::int64_t{x} * halfHourSecs / m_metrics.halfHourWidth;
    return std::clamp(instant, m_dayStart, m_dayEnd);
}

QRect ProgrammeGridLayout::cellRect(int line, int index) const {
    const GridCell* shown = cell(line, index);
    if (shown == nullptr)
        return {};
    // The width is the difference of two converted edges, so a cell that ends when the next begins
    // meets it without a gap or overlap. A very short programme can come out with width 0.
    const int left = xOf(shown->start);
    const int right = xOf(shown->end);
    return {left, line * m_metrics.lineHeight, right - left, m_metrics.lineHeight};
}

int ProgrammeGridLayout::cellAt(int line, std::int64_t instant) const {
    if (line < 0 || line >= lineCount())
        return -1;
    const std::vector<GridCell>& cells = m_lines[static_cast<std::size_t>(line)].cells;
    // The first cell that ends after the instant; it is on the air when it has begun.
    const auto found = std::upper_bound(cells.begin(), cells.end(), instant,
                                        [](std::int64_t at, const GridCell& c) { return at < c.end; });
    // Ends are exclusive: at 08:30 a cell from 08:00 to 08:30 is passed over and the one starting
    // at 08:30 is found.
    if (found == cells.end() || found->start > instant)
        return -1;
    return static_cast<int>(found - cells.begin());
}

int ProgrammeGridLayout::nearestCell(int line, std::int64_t instant) const {
    if (line < 0 || line >= lineCount())
        return -1;
    const std::vector<GridCell>& cells = m_lines[static_cast<std::size_t>(line)].cells;
    if (cells.empty())
        return -1;
    const auto found = std::upper_bound(cells.begin(), cells.end(), instant,
                                        [](std::int64_t at, const GridCell& c) { return at < c.end; });
    if (found == cells.end())
        return static_cast<int>(cells.size()) - 1;
    if (found->start <= instant || found == cells.begin())
        return static_cast<int>(found - cells.begin());
    // In a gap between two cells: the one whose edge is nearer, the earlier of two as near.
    const auto before = found - 1;
    // Between a cell ending at 10:00 and one starting at 11:00, 10:30 is 30 minutes from both and
    // goes to the earlier; 10:31 goes to the later.
    const bool earlier = instant - before->end <= found->start - instant;
    return static_cast<int>((earlier ? before : found) - cells.begin());
}

int ProgrammeGridLayout::lineAt(int y) const {
    if (y < 0 || m_metrics.lineHeight <= 0)
        return -1;
    const int line = y / m_metrics.lineHeight;
    return line < lineCount() ? line : -1;
}

std::pair<int, int> ProgrammeGridLayout::cellsAcross(int line, int fromX, int toX) const {
    if (line < 0 || line >= lineCount())
        return {0, 0};
    const std::vector<GridCell>& cells = m_lines[static_cast<std::size_t>(line)].cells;
    // Compares pixels, not instants, so the result matches the drawn rectangles. The second search
    // starts at the first hit, so an empty range comes back as two equal indexes.
    const auto first =
        std::partition_point(cells.begin(), cells.end(), [&](const GridCell& c) { return xOf(c.end) <= fromX; });
    const auto last = std::partition_point(first, cells.end(), [&](const GridCell& c) { return xOf(c.start) < toX; });
    return {static_cast<int>(first - cells.begin()), static_cast<int>(last - cells.begin())};
}

} // namespace qarlin::gui
