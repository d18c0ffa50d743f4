/*
 * Writes and reads the tab-separated file of extra programme details for a week, and answers
 * questions about single rows from it. An object made for a folder reads nothing until the first
 * question, when load() fetches the bytes once and index() notes where each usable record lies.
 * The text columns are unescaped only by decode(), record by record, so the bytes must stay
 * unchanged for as long as the index points into them. encode() produces the same layout, and its
 * column order has to match the one decode() expects.
 */
#include "core/schedule/WeekDetails.h"

#include "core/platform/TextScan.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingLoader.h"

#include <QByteArrayView>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// The first line has to be exactly this, ended by a line feed or the end of the file; index()
// drops the whole content otherwise.
constexpr QByteArrayView header = "qarlin-details\t1";
// Channel, day, time, duration and six texts. Categories follow as further columns, so a record
// may have more than ten but not fewer.
constexpr int fixedColumns = 10;

void appendEscaped(QByteArray& out, const QString& text) {
    // Going byte by byte is sound because UTF-8 never uses the values of these four characters
    // inside a longer sequence.
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// The field's text; nothing for an escape that is none of the four.
std::optional<QString> unescaped(QByteArrayView field) {
    if (!field.contains('\\'))
        return QString::fromUtf8(field);
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            bytes += field[i];
            continue;
        }
        // A backslash at the very end has nothing to escape, so the field is refused.
        if (++i == field.size())
            return std::nullopt;
        switch (field[i]) {
        case '\\':
            bytes += '\\';
            break;
        case 't':
            bytes += '\t';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return QString::fromUtf8(bytes);
}

// A whole decimal number of at most nine digits.
std::optional<int> smallNumber(QByteArrayView text) {
    // Nine digits cannot overflow an int: the largest value is 999999999. Signs and blanks are
    // refused too.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The tab-separated fields of a line, the first `most` of them (the last holds the rest).
qsizetype splitFields(QByteArrayView line, QByteArrayView* fields, qsizetype most) {
    qsizetype count = 0;
    qsizetype from = 0;
    // Stops one short of `most`, so that the last field keeps its tabs. With `most` 5, a line of
    // ten columns gives four single fields and one holding the other six.
    while (count + 1 < most) {
        const qsizetype tab = line.indexOf('\t', from);
        if (tab < 0)
            break;
        fields[count++] = line.sliced(from, tab - from);
        from = tab + 1;
    }
    fields[count++] = line.sliced(from);
    return count;
}

// The views point into the line that was split and are valid only as long as its bytes are.
struct LeadingFields {
    QByteArrayView channel;
    QByteArrayView time;
    int dayIndex = 0;
    int second = 0;
    std::optional<std::int64_t> duration;
    QByteArrayView rest; // the text fields
};

// The tab-separated fields in `text`, or -1 when an escape is none of the four.
qsizetype fieldCount(QByteArrayView text) {
    qsizetype fields = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\t') {
            ++fields;
        } else if (text[i] == '\\') {
            if (++i == text.size())
                return -1;
            const char c = text[i];
            if (c != '\\' && c != 't' && c != 'n' && c != 'r')
                return -1;
        }
    }
    return fields;
}

// The key columns and the duration of a record line; nothing when they do not read.
std::optional<LeadingFields> leadingFields(QByteArrayView line) {
    QByteArrayView fields[5];
    // Checked whole here, so that a line the index takes also decodes.
    if (splitFields(line, fields, 5) < 5 || fields[0].isEmpty() || fieldCount(fields[0]) < 0 ||
        fieldCount(fields[4]) < fixedColumns - 4)
        return std::nullopt;
    // Days are numbered from 1 in the file and from 0 in memory; encode() adds the 1 that is taken
    // off below.
    const std::optional<int> day = smallNumber(fields[1]);
    const std::optional<int> second = WeekDetails::secondOfDay(QString::fromLatin1(fields[2]));
    if (!day || *day < 1 || *day > daysPerWeek || !second)
        return std::nullopt;
    LeadingFields result{fields[0], fields[2], *day - 1, *second, std::nullopt, fields[4]};
    // An empty duration means none is known and the record still counts, but one that is zero,
    // malformed or above maxDuration rejects the whole record.
    if (!fields[3].isEmpty()) {
        const std::optional<int> duration = smallNumber(fields[3]);
        if (!duration || *duration <= 0 || *duration > WeekDetails::maxDuration)
            return std::nullopt;
        result.duration = *duration;
    }
    return result;
}

} // namespace

bool WeekDetails::isReservedName(QStringView bareName) {
    // A prefix match, so a name that merely continues fileName is reserved as well, in any letter
    // case.
    return bareName.startsWith(fileName, Qt::CaseInsensitive);
}

std::optional<int> WeekDetails::secondOfDay(QStringView timeText) {
    // "H:MM", "HH:MM" or either with ":SS", nothing around.
    const auto twoDigits = [&](qsizetype at) -> std::optional<int> {
        if (at + 2 > timeText.size() || !isAsciiDigit(timeText[at]) || !isAsciiDigit(timeText[at + 1]))
            return std::nullopt;
        return (timeText[at].unicode() - u'0') * 10 + (timeText[at + 1].unicode() - u'0');
    };
    const std::optional<int> hour = twoDigits(0);
    if (!hour || timeText.size() < 5 || timeText[2] != u':')
        return std::nullopt;
    const std::optional<int> minute = twoDigits(3);
    std::optional<int> second = 0;
    if (timeText.size() == 8 && timeText[5] == u':')
        second = twoDigits(6);
    else if (timeText.size() != 5)
        return std::nullopt;
    // Hours run to 47, so a time after midnight can still belong to the day before: "25:30" gives
    // 91800. As the result is in seconds, "20:00" and "20:00:00" are the same key, 72000.
    if (!minute || !second || *hour > 47 || *minute > 59 || *second > 59)
        return std::nullopt;
    return *hour * 3600 + *minute * 60 + *second;
}

QByteArray WeekDetails::encode(const std::vector<Entry>& entries) {
    QByteArray out = header.toByteArray() + '\n';
    for (const Entry& entry : entries) {
        const ProgramDetails& details = entry.details;
        // An entry without details gets no line, so it is missing when the bytes are read back.
        if (details.isEmpty())
            continue;
        appendEscaped(out, entry.channel);
        // The time goes out unescaped and must therefore hold no tab or line feed.
        out += '\t' + QByteArray::number(entry.dayIndex + 1) + '\t' + entry.timeText.toLatin1() + '\t';
        if (details.duration)
            out += QByteArray::number(*details.duration);
        // decode() assigns the columns by position, so this order and its `texts` array have to
        // change together.
        for (const QString* text : {&details.subTitle, &details.description, &details.episodeSystem, &details.episode,
                                    &details.ratingSystem, &details.rating}) {
            out += '\t';
            appendEscaped(out, *text);
        }
        for (const QString& category : details.categories) {
            out += '\t';
            appendEscaped(out, category);
        }
        out += '\n';
    }
    return out;
}

std::shared_ptr<const WeekDetails> WeekDetails::inFolder(const QString& folder) {
    const QString path = folder.endsWith(u'/') ? QString(folder + fileName) : QString(folder + u'/' + fileName);
    return std::shared_ptr<const WeekDetails>(new WeekDetails(path));
}

std::shared_ptr<const WeekDetails> WeekDetails::fromBytes(QByteArray bytes) {
    std::shared_ptr<WeekDetails> details(new WeekDetails(QString()));
    // Using up the once-flag here keeps load() from later replacing these bytes with a read of the
    // empty path.
    std::call_once(details->m_loaded, [&] {
        details->m_bytes = std::move(bytes);
        details->index();
    });
    return details;
}

void WeekDetails::load() const {
    // Threads that ask at the same time wait for one load. One byte more than allowed is requested
    // so that a file over the limit shows itself by its size; it is then treated as empty, like a
    // file that cannot be read.
    std::call_once(m_loaded, [this] {
        // Only a regular file is read, so a question never waits on a FIFO.
        if (!ListingLoader::readListingFile(m_path, m_bytes, maxFileBytes + 1) || m_bytes.size() > maxFileBytes)
            m_bytes.clear();
        index();
    });
}

void WeekDetails::index() const {
    const QByteArrayView bytes(m_bytes);
    if (!bytes.startsWith(header) || (bytes.size() > header.size() && bytes[header.size()] != '\n')) {
        m_bytes.clear();
        return;
    }
    QString channel; // lines come grouped by channel: one string for each run
    QByteArrayView channelBytes;
    for (qsizetype from = header.size() + 1; from < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        const std::optional<LeadingFields> fields = leadingFields(bytes.sliced(from, end - from));
        if (fields) {
            // A record's channel field is never empty, so the first record always differs from the
            // initial empty view and sets `channel`.
            if (fields->channel != channelBytes) {
                channelBytes = fields->channel;
                channel = unescaped(channelBytes).value_or(QString());
            }
            const Line line{from, end - from, fields->duration};
            // The first record for a channel, day and second wins. Later ones stay out of both
            // containers, so that find() and forEach() agree.
            if (!channel.isEmpty() && !m_lines.contains(Key{channel, fields->dayIndex, fields->second})) {
                m_lines.insert(Key{channel, fields->dayIndex, fields->second}, line);
                m_order.push_back(line);
            }
        }
        from = end + 1;
    }
}

bool WeekDetails::decode(const Line& line, Entry& entry) const {
    const QByteArrayView text = QByteArrayView(m_bytes).sliced(line.offset, line.length);
    const std::optional<LeadingFields> leading = leadingFields(text);
    if (!leading)
        return false;
    std::vector<QString> values;
    // Raw tabs are always separators here, since a tab within a text is stored as an escape.
    for (qsizetype from = 0;;) {
        const qsizetype tab = leading->rest.indexOf('\t', from);
        std::optional<QString> value =
            unescaped(leading->rest.sliced(from, (tab < 0 ? leading->rest.size() : tab) - from));
        if (!value)
            return false;
        values.push_back(std::move(*value));
        if (tab < 0)
            break;
        from = tab + 1;
    }
    if (values.size() < fixedColumns - 4)
        return false;
    std::optional<QString> channel = unescaped(leading->channel);
    if (!channel)
        return false;
    entry.channel = std::move(*channel);
    entry.dayIndex = leading->dayIndex;
    entry.timeText = QString::fromLatin1(leading->time);
    ProgramDetails& details = entry.details;
    // forEach() passes the same entry again and again; without this reset, the categories of one
    // record would be added to those of the one before.
    details = {};
    details.duration = leading->duration;
    QString* const texts[] = {&details.subTitle, &details.description,  &details.episodeSystem,
                              &details.episode,  &details.ratingSystem, &details.rating};
    std::size_t i = 0;
    for (QString* field : texts)
        *field = std::move(values[i++]);
    // Whatever follows the six texts is a category: eight values give six texts and two
    // categories.
    for (; i < values.size(); ++i)
        details.categories.append(std::move(values[i]));
    return true;
}

std::optional<ProgramDetails> WeekDetails::find(QStringView channel, int dayIndex, QStringView timeText) const {
    const Line* found = line(channel, dayIndex, timeText);
    Entry entry;
    if (found == nullptr || !decode(*found, entry))
        return std::nullopt;
    return std::move(entry.details);
}

std::optional<ProgramDetails> WeekDetails::find(const Channel& channel, int dayIndex, const ProgramEntry& row) const {
    return find(channel.displayName, dayIndex, row.timeText);
}

std::optional<std::int64_t> WeekDetails::stopOf(const Channel& channel, int dayIndex, const ProgramEntry& row) const {
    const Line* found = line(channel.displayName, dayIndex, row.timeText);
    // Needs only the duration kept in the index, so no text is decoded. A row whose start is 0 has
    // no stop either.
    if (found == nullptr || !found->duration || row.start == 0)
        return std::nullopt;
    return row.start + *found->duration;
}

const WeekDetails::Line* WeekDetails::line(QStringView channel, int dayIndex, QStringView timeText) const {
    // Has to come first, as m_lines is empty until the file is indexed. The index does not change
    // after that, so the returned pointer stays valid as long as this object.
    load();
    const std::optional<int> second = secondOfDay(timeText);
    if (!second || m_lines.isEmpty())
        return nullptr;
    const auto found = m_lines.constFind(Key{channel.toString(), dayIndex, *second});
    return found == m_lines.cend() ? nullptr : &*found;
}

void WeekDetails::forEach(const std::function<void(const Entry&)>& visit) const {
    load();
    // One entry is reused for all records, so `visit` must copy what it wants to keep. Records
    // come in file order.
    Entry entry;
    for (const Line& line : m_order)
        if (decode(line, entry))
            visit(entry);
}

qsizetype WeekDetails::size() const {
    load();
    // Counts distinct keys, not lines of the file: repeated and unreadable records are left out.
    return m_lines.size();
}

} // namespace qarlin
