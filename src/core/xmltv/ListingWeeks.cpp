/*
 * Gathers programme rows per catalog channel, keyed by start second, and renders one week of them
 * at a time as listing text files plus a details file. The two add overloads fill m_rows and the
 * other methods only read it, so a week's rows have to be added before that week is written. Week
 * and weekday are not stored but worked out from the start in m_zone. writeWeek drives the output
 * and merges in the days kept from an installed folder. Text and details are both built from the
 * walk in forEachWritten, so their day and time texts agree.
 */
#include "core/xmltv/ListingWeeks.h"

#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingDecoder.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ListingParser.h"
#include "core/schedule/WeekDetails.h"

#include <QDateTime>
#include <QFile>

#include <array>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

constexpr std::array<QStringView, 7> weekdayHeaders = {u"星期一", u"星期二", u"星期三", u"星期四",
                                                       u"星期五", u"星期六", u"星期日"};

} // namespace

ListingWeeks::ListingWeeks(QTimeZone zone) : m_zone(std::move(zone)) {}

bool ListingWeeks::add(const QString& catalogName, std::int64_t start, const QString& title) {
    // emplace leaves an existing row alone, so the first programme added for a start wins and a
    // later one is dropped.
    return m_rows[catalogName].emplace(start, Kept{title, nullptr}).second;
}

bool ListingWeeks::add(const QString& catalogName, Row row) {
    return m_rows[catalogName].emplace(row.start, Kept{std::move(row.title), std::move(row.details)}).second;
}

QDate ListingWeeks::mondayOf(std::int64_t start) const {
    const QDate day = QDateTime::fromSecsSinceEpoch(start, m_zone).date();
    // dayOfWeek() runs from 1 (Monday) to 7 (Sunday): a Thursday gives 1 - 4 = -3, three days
    // back, and a Monday moves by 0.
    return day.addDays(1 - day.dayOfWeek());
}

QList<QDate> ListingWeeks::mondays() const {
    // The map serves as a sorted set: a Monday met many times is kept once, and the dates come out
    // ascending.
    std::map<QDate, bool> seen;
    for (const auto& rows : m_rows)
        for (const auto& row : rows)
            seen.emplace(mondayOf(row.first), true);
    QList<QDate> result;
    for (const auto& week : seen)
        result.append(week.first);
    return result;
}

// Counts the gathered rows, including those whose title turns out empty and which forEachWritten
// leaves out, so the result can exceed the lines written.
int ListingWeeks::count(const QString& catalogName, QDate monday) const {
    const auto rows = m_rows.constFind(catalogName);
    if (rows == m_rows.cend())
        return 0;
    int result = 0;
    for (const auto& row : *rows)
        result += mondayOf(row.first) == monday ? 1 : 0;
    return result;
}

QString ListingWeeks::rowTitle(const QString& title, qsizetype timeLength) {
    QString text = title;
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    text = text.trimmed();
    // The 1 is the tab between time and title: "HH:mm" leaves 511 - 5 - 1 = 505 units for the
    // title, "HH:mm:ss" leaves 502.
    const qsizetype room = maxLineLength - timeLength - 1;
    if (text.size() > room) {
        qsizetype cut = room;
        // A high surrogate as the last unit would lose its other half to the cut, so it goes too:
        // 505 becomes 504.
        if (cut > 0 && text[cut - 1].isHighSurrogate())
            --cut;
        text.truncate(cut);
        // The cut can fall just after a blank, which the first trim could not see.
        text = text.trimmed();
    }
    return text;
}

// One programme on one channel covers the day for all channels; writeWeek then drops the kept rows
// of that day everywhere.
std::array<bool, 7> ListingWeeks::coveredDays(QDate monday) const {
    std::array<bool, 7> covered{};
    // Both ends are taken as local midnights rather than adding seven times 24 hours, so a week
    // with a clock change keeps its right bounds. The end is exclusive: a programme at the next
    // Monday's midnight belongs to the next week.
    const std::int64_t from = QDateTime(monday, QTime(0, 0), m_zone).toSecsSinceEpoch();
    const std::int64_t to = QDateTime(monday.addDays(7), QTime(0, 0), m_zone).toSecsSinceEpoch();
    for (const auto& rows : m_rows)
        for (auto row = rows.lower_bound(from); row != rows.end() && row->first < to; ++row)
            covered[static_cast<std::size_t>(QDateTime::fromSecsSinceEpoch(row->first, m_zone).date().dayOfWeek() -
                                             1)] = true;
    return covered;
}

// Splits the text at line feeds and collects the lines under the header last seen. A carriage
// return is removed and a line feed put back, so kept rows end the same way whatever the file
// used; blank lines are dropped.
ListingWeeks::DayTexts ListingWeeks::daySections(QStringView text) {
    DayTexts days;
    int day = -1; // lines before the first header (the week's date) belong to no day
    for (QStringView rest = text; !rest.isEmpty();) {
        const qsizetype end = rest.indexOf(u'\n');
        QStringView line = rest.first(end < 0 ? rest.size() : end);
        // A last line without a line feed leaves an empty view, which ends the loop.
        rest = end < 0 ? QStringView() : rest.sliced(end + 1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (const int header = ListingParser::headerDay(line); header >= 0)
            day = header;
        else if (day >= 0 && !line.trimmed().isEmpty())
            days[static_cast<std::size_t>(day)] += line + u'\n';
    }
    return days;
}

template <typename Visit>
void ListingWeeks::forEachWritten(const QString& catalogName, QDate monday, Visit&& visit) const {
    const auto rows = m_rows.constFind(catalogName);
    if (rows == m_rows.cend())
        return;
    // The rows are sorted by start, so lower_bound jumps to the week and the loop stops at the
    // first row beyond it.
    const QDateTime from(monday, QTime(0, 0), m_zone);
    const QDateTime to(monday.addDays(7), QTime(0, 0), m_zone);
    for (auto row = rows->lower_bound(from.toSecsSinceEpoch());
         row != rows->end() && row->first < to.toSecsSinceEpoch(); ++row) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(row->first, m_zone);
        const int day = local.date().dayOfWeek() - 1;
        const QString time = local.time().toString(local.time().second() == 0 ? u"HH:mm"_s : u"HH:mm:ss"_s);
        // The title's room depends on whether the time shows seconds, so the time text has to be
        // made first. A row whose title comes out empty is not visited and gets neither a line nor
        // details.
        const QString title = rowTitle(row->second.title, time.size());
        if (!title.isEmpty())
            visit(day, time, title, row->second);
    }
}

QByteArray ListingWeeks::channelFile(const Channel& channel, QDate monday, const DayTexts& kept) const {
    QString text;
    // Month and day are not padded: 4 March 2024 becomes "2024/3/4".
    if (channel.fileName == u"01.txt")
        text += QString::number(monday.year()) + u'/' + QString::number(monday.month()) + u'/' +
                QString::number(monday.day()) + u'\n';
    std::array<QString, 7> days;
    forEachWritten(channel.displayName, monday, [&](int day, const QString& time, const QString& title, const Kept&) {
        days[static_cast<std::size_t>(day)] += time + u'\t' + title + u'\n';
    });
    // A day comes whole from one side: kept text replaces the guide's rows, the two are not mixed.
    // Headers are written even for days without rows.
    for (std::size_t day = 0; day < days.size(); ++day)
        text += weekdayHeaders[day] + u'\n' + (kept[day].isEmpty() ? days[day] : kept[day]);
    return text.toUtf8();
}

QByteArray ListingWeeks::detailsFile(const ChannelCatalog& catalog, QDate monday, const QString& keptFolder,
                                     const std::array<bool, 7>& covered) const {
    std::vector<WeekDetails::Entry> entries;
    catalog.forEachChannel([&](const Channel& channel) {
        forEachWritten(channel.displayName, monday, [&](int day, const QString& time, const QString&, const Kept& row) {
            if (row.details)
                entries.push_back({channel.displayName, day, time, *row.details});
        });
    });
    // The kept days keep their details too.
    if (!keptFolder.isEmpty())
        WeekDetails::inFolder(keptFolder)->forEach([&](const WeekDetails::Entry& entry) {
            // The range is tested before the index is used, as the entry was read from a file.
            // Details of covered days are left out because their rows give way to the guide's.
            if (entry.dayIndex >= 0 && entry.dayIndex < 7 && !covered[static_cast<std::size_t>(entry.dayIndex)])
                entries.push_back(entry);
        });
    return entries.empty() ? QByteArray() : WeekDetails::encode(entries);
}

bool ListingWeeks::writeWeek(const ChannelCatalog& catalog, QDate monday, const QString& folder, QString* error,
                             const QString& keptFolder) const {
    bool ok = true;
    const std::array<bool, 7> covered = keptFolder.isEmpty() ? std::array<bool, 7>{} : coveredDays(monday);
    catalog.forEachChannel([&](const Channel& channel) {
        // The walk over the channels is not broken off, so after the first failure the remaining
        // channels are skipped here and *error keeps the first reason. Files written before it
        // stay in the folder, for the caller to remove.
        if (!ok)
            return;
        DayTexts kept;
        QByteArray installed;
        if (!keptFolder.isEmpty() && ListingLoader::readListingFile(keptFolder + u'/' + channel.fileName, installed)) {
            kept = daySections(ListingDecoder::decode(installed));
            // Clearing a covered day makes channelFile fall back to the guide's rows, even where
            // this channel has none that day.
            for (std::size_t day = 0; day < kept.size(); ++day)
                if (covered[day])
                    kept[day].clear();
        }
        QFile file(folder + u'/' + channel.fileName);
        const QByteArray bytes = channelFile(channel, monday, kept);
        // Written bytes may still sit in QFile's buffer, so a full disk can show only at flush().
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
            !file.flush()) {
            *error = u"cannot write "_s + file.fileName() + u": "_s + file.errorString();
            ok = false;
        }
    });
    // A week without details gets no side file, and reads as a week always did.
    const QByteArray details = ok ? detailsFile(catalog, monday, keptFolder, covered) : QByteArray();
    if (!details.isEmpty()) {
        QFile file(folder + u'/' + WeekDetails::fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(details) != details.size() ||
            !file.flush()) {
            *error = u"cannot write "_s + file.fileName() + u": "_s + file.errorString();
            ok = false;
        }
    }
    return ok;
}

} // namespace qarlin
