#pragma once

#include <QString>
#include <QStringBuilder>
#include <QStringView>

#include <cstdint>
#include <memory>

namespace qarlin {

// The text of a listing row: a view of characters that the row's owner keeps alive (the block of
// a loaded file, or the row's own strings for a row made alone). Turning it into a QString copies
// the characters, so a QString taken from a row owns its text and may outlive the row; only a
// QStringView taken from it depends on the row.
class EntryText final : public QStringView {
public:
    constexpr EntryText() noexcept = default;
    constexpr explicit EntryText(QStringView text) noexcept : QStringView(text) {}
    // The characters of a temporary string would be gone at the end of the statement.
    EntryText(QString&&) = delete;

    operator QString() const { return toString(); }

    // Compared as text with strings (the conversion above would make these ambiguous).
    friend bool operator==(const EntryText& a, const QString& b) noexcept { return QStringView(a) == b; }
    friend bool operator==(const EntryText& a, QStringView b) noexcept { return QStringView(a) == b; }
};

// The booking marks' tests, for listing rows and booked-list rows alike.
// The booked bit is set (by the user or by a rule).
template <typename Row> constexpr bool isBooked(const Row& row) {
    return (row.booked & 1) != 0;
}
// Booked, and not by a rule: what the bookings file keeps and the user rows show.
template <typename Row> constexpr bool isBookedByUser(const Row& row) {
    return isBooked(row) && row.bookedByRule == 0;
}
// Booked and starting at `nowSecs` or later (a reminder is still due).
template <typename Row> constexpr bool isBookedFrom(const Row& row, std::int64_t nowSecs) {
    return isBooked(row) && row.start >= nowSecs;
}

// One listing row. Rows are shared: a channel's day lists hold them, and list rows or searches
// that still hold one keep its file's rows (and those that share their storage) alive across a
// reload of the channel. The texts never change; the booked marks do.
struct ProgramEntry {
    EntryText timeText;
    EntryText title;
    EntryText channelLabel;
    std::int32_t booked = 0;
    std::int32_t bookedByRule = 0;
    std::int64_t start = 0;

    // True for "HH:MM…" rows: longer than 4 characters with an ASCII colon third.
    bool isBookable() const;

    bool isBooked() const { return qarlin::isBooked(*this); }
    bool isBookedByUser() const { return qarlin::isBookedByUser(*this); }
    bool isBookedFrom(std::int64_t nowSecs) const { return qarlin::isBookedFrom(*this, nowSecs); }
};

using EntryPtr = std::shared_ptr<ProgramEntry>;

inline constexpr int daysPerWeek = 7;

// A row that owns its texts, for rows built one at a time (tests, the booked list's controls).
EntryPtr makeEntry(QString timeText, QString title, QString channelLabel = {}, std::int64_t start = 0,
                   std::int32_t booked = 0, std::int32_t bookedByRule = 0);

} // namespace qarlin

// Row texts join string builders as the views they are.
template <> struct QConcatenable<qarlin::EntryText> : QConcatenable<QStringView> { using type = qarlin::EntryText; };
