/*
 * Turns a typed day into a weekday index and, where the text fixes one, a date. parse() folds the
 * text, then tries the weekday words, today and tomorrow, and last the two date formats; the first
 * match wins.
 */
#include "cli/DayWord.h"

#include "cli/CliText.h"
#include "core/platform/TextScan.h"

#include <array>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

// The words of each weekday, Monday first, already folded.
const std::array<QStringList, 7>& weekdayWords() {
    // The position in the array becomes the day index, so the rows must stay in week order. New
    // words must be entered folded, or parse() will not find them.
    static const std::array<QStringList, 7> words{
        QStringList{u"1"_s, u"一"_s, u"周一"_s, u"星期一"_s, u"mon"_s, u"monday"_s},
        QStringList{u"2"_s, u"二"_s, u"周二"_s, u"星期二"_s, u"tue"_s, u"tuesday"_s},
        QStringList{u"3"_s, u"三"_s, u"周三"_s, u"星期三"_s, u"wed"_s, u"wednesday"_s},
        QStringList{u"4"_s, u"四"_s, u"周四"_s, u"星期四"_s, u"thu"_s, u"thursday"_s},
        QStringList{u"5"_s, u"五"_s, u"周五"_s, u"星期五"_s, u"fri"_s, u"friday"_s},
        QStringList{u"6"_s, u"六"_s, u"周六"_s, u"星期六"_s, u"sat"_s, u"saturday"_s},
        QStringList{u"7"_s, u"日"_s, u"周日"_s, u"星期日"_s, u"天"_s, u"周天"_s, u"星期天"_s, u"sun"_s, u"sunday"_s},
    };
    return words;
}

// Qt counts Monday as 1, so 2011-04-11, a Monday, gets 0 and a Sunday 7 - 1 = 6.
DayWord onDate(QDate date) {
    return DayWord{.dayIndex = date.dayOfWeek() - 1, .date = date};
}

} // namespace

std::optional<DayWord> DayWord::parse(QStringView typed, QDate today) {
    const QString word = foldedText(typed.trimmed());
    if (word.isEmpty())
        return std::nullopt;
    for (std::size_t day = 0; day < weekdayWords().size(); ++day)
        if (weekdayWords()[day].contains(word))
            return DayWord{.dayIndex = static_cast<int>(day), .date = {}};
    if (word == u"today" || word == u"今天")
        return onDate(today);
    if (word == u"tomorrow" || word == u"明天")
        return onDate(today.addDays(1));
    // "2011-04-11" as well as the week keys' "2011-4-11".
    for (const QString& format : {u"yyyy-MM-dd"_s, u"yyyy-M-d"_s}) {
        // A day that does not exist, such as 2011-02-30, gives an invalid date and so ends as no
        // day.
        const QDate date = QDate::fromString(word, format);
        if (date.isValid())
            return onDate(date);
    }
    return std::nullopt;
}

QString DayWord::notADay(const QString& what, const QString& typed) {
    return CliText::tr("%1 takes a day: 1 (Monday) to 7 (Sunday), 一 to 日, 周一 to 周日, mon to sun, today, tomorrow "
                       "or a date YYYY-MM-DD, not \"%2\".")
        .arg(what, typed);
}

} // namespace qarlin::cli
