#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace qarlin::cli {

// A day as a user types it: 1–7, 一…日, 周一…周日, mon…sun or monday…sunday (any case, any
// width), today, tomorrow, or a date YYYY-MM-DD.
struct DayWord final {
    // 0 = Monday … 6 = Sunday.
    int dayIndex = 0;
    // Set for a date, today and tomorrow: the listings are those of the week holding it. Unset
    // for a weekday, which means that day of the week shown.
    QDate date;

    // Nothing when the text names no day.
    static std::optional<DayWord> parse(QStringView typed, QDate today);
    // The usage error for a text that names no day, given as `what` ("--day", "the day").
    static QString notADay(const QString& what, const QString& typed);
};

} // namespace qarlin::cli
