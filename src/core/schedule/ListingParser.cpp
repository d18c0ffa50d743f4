#include "core/schedule/ListingParser.h"

namespace qarlin {

namespace {

// "星期" followed by one of 一二三四五六日 names a weekday, Monday to Sunday.
int weekdayOf(QChar c) {
    constexpr char16_t names[] = u"一二三四五六日";
    for (int day = 0; day < daysPerWeek; ++day)
        if (c == names[day])
            return day;
    return -1;
}

bool isTrimmed(QChar c) {
    return c == u'\t' || c == u' ' || c == u'\n';
}

QStringView trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool isTimedLine(QStringView line) {
    return line.size() > 2 && (line[2] == u':' || line[2] == u';');
}

// Lines and rows are short: a plain scan beats the general search routines here.
qsizetype find(QStringView line, QChar c, qsizetype from = 0) {
    for (qsizetype i = from; i < line.size(); ++i)
        if (line[i] == c)
            return i;
    return -1;
}

qsizetype skipRun(QStringView line, qsizetype from, QChar separator) {
    while (from < line.size() && line[from] == separator)
        ++from;
    return from;
}

} // namespace

int ListingParser::headerDay(QStringView line) {
    // One pass: any ASCII colon rules a header out; of the weekday names present, Monday's is
    // tried first, so the smallest day wins.
    int day = -1;
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = line[i];
        if (c == u':')
            return -1;
        if (c == u'星' && i + 2 < size && line[i + 1] == u'期') {
            const int named = weekdayOf(line[i + 2]);
            if (named >= 0 && (day < 0 || named < day))
                day = named;
        }
    }
    return day;
}

EntryPtr ListingParser::makeTimedEntry(QStringView line) {
    const QChar separator = find(line, u'\t') >= 0 ? QChar(u'\t') : QChar(u' ');
    const qsizetype timeEnd = find(line, separator);
    if (timeEnd < 0) // nothing to split at: keep the whole line as the title
        return makeEntry({}, line.toString());
    const qsizetype fieldStart = skipRun(line, timeEnd, separator);
    qsizetype titleStart = fieldStart;
    const qsizetype fieldEnd = find(line, separator, fieldStart);
    if (fieldEnd >= 0 && fieldEnd - fieldStart <= 3)
        titleStart = skipRun(line, fieldEnd, separator);
    return makeEntry(line.first(timeEnd).toString(), line.sliced(titleStart).toString());
}

void ListingParser::parsePiece(QStringView piece, SectionState& state, WeekLists& lists) const {
    const QStringView line = trimmed(piece);
    if (line.isEmpty())
        return;
    EntryPtr entry;
    if (const int day = headerDay(line); day >= 0) {
        state = SectionState{day, 0};
        entry = makeEntry({}, line.toString());
    } else if (isTimedLine(line)) {
        entry = makeTimedEntry(line);
    } else {
        entry = makeEntry({}, line.toString());
    }
    m_timeline.computeStart(*entry, state.day, state.latestHour);
    lists[static_cast<std::size_t>(state.day)].push_back(std::move(entry));
}

WeekLists ListingParser::parse(QStringView text) const {
    WeekLists lists;
    // Room for a typical day, below the size at which glibc malloc first tidies its free lists.
    for (DayList& day : lists)
        day.reserve(60);
    SectionState state;
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineEnd = find(text, u'\n', lineStart);
        const qsizetype next = lineEnd < 0 ? text.size() : lineEnd + 1;
        if (lineEnd < 0)
            lineEnd = text.size();
        else if (lineEnd > lineStart && text[lineEnd - 1] == u'\r')
            --lineEnd; // CR LF reads as LF
        const QStringView line = text.sliced(lineStart, lineEnd - lineStart);
        for (qsizetype at = 0; at < line.size(); at += maxPieceLength)
            parsePiece(line.sliced(at, std::min(maxPieceLength, line.size() - at)), state, lists);
        lineStart = next;
    }
    return lists;
}

} // namespace qarlin
