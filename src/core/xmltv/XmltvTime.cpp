/*
 * Converts between XMLTV time texts and seconds since 1970. Parsing takes the leading digits as a
 * local date and time, then an optional offset, and subtracts the offset to reach UTC; formatting
 * asks the zone for the offset at that instant.
 */
#include "core/xmltv/XmltvTime.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// The decimal number of `count` ASCII digits at `from`; -1 when one of them is no digit.
int digits(QStringView text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

std::optional<std::int64_t> XmltvTime::parse(QStringView text) {
    text = text.trimmed();
    qsizetype length = 0;
    while (length < text.size() && text[length] >= u'0' && text[length] <= u'9')
        ++length;
    // Only whole fields count: 8 digits are a date, and each further pair adds hours, minutes,
    // then seconds. Fields left off become 0.
    if (length != 8 && length != 10 && length != 12 && length != 14)
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 4, 2);
    const int day = digits(text, 6, 2);
    const int hour = length >= 10 ? digits(text, 8, 2) : 0;
    const int minute = length >= 12 ? digits(text, 10, 2) : 0;
    const int second = length >= 14 ? digits(text, 12, 2) : 0;
    if (year < firstYear || year > lastYear || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Month and day are checked here, so 20230229 is refused.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    int offset = 0; // seconds east of UTC
    const QStringView rest = text.sliced(length).trimmed();
    if (!rest.isEmpty()) {
        // The offset is a sign and four digits; a zone name such as "UTC" is refused.
        if (rest.size() != 5 || (rest[0] != u'+' && rest[0] != u'-'))
            return std::nullopt;
        const int hours = digits(rest, 1, 2);
        const int minutes = digits(rest, 3, 2);
        // digits() gives -1 for a non-digit, which must be caught before the arithmetic.
        if (hours < 0 || minutes < 0 || hours > 14 || minutes > 59)
            return std::nullopt;
        // "+0800" gives 28800 and "-0330" gives -12600.
        offset = (hours * 3600 + minutes * 60) * (rest[0] == u'-' ? -1 : 1);
    }
    // Plain arithmetic on the UTC day: a QDateTime per programme cost a time zone each.
    constexpr qint64 unixEpochJulianDay = 2440588;
    const std::int64_t utc =
        (date.toJulianDay() - unixEpochJulianDay) * 86400 + std::int64_t{hour} * 3600 + minute * 60 + second;
    // 19700102000000 +0800 is 86400 - 28800 = 57600. Early 1970 with an eastern offset can come
    // out negative.
    return utc - offset;
}

QString XmltvTime::format(std::int64_t instant, const QTimeZone& zone) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(instant, zone);
    const int offset = local.offsetFromUtc();
    // The sign is written separately, so the divisions work on the magnitude: -12600 becomes "
    // -0330".
    const int magnitude = offset < 0 ? -offset : offset;
    return local.toString(u"yyyyMMddHHmmss"_s) + (offset < 0 ? u" -"_s : u" +"_s) +
           QStringLiteral("%1%2")
               .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 3600 / 60, 2, 10, QLatin1Char('0'));
}

} // namespace qarlin
