#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qarlin {

// "tv.next.qdx" beside "tv.qdx": the user bookings of the installed next week, in the form of the
// bookings file ("tv" holding one "user" with one "week", then "fixed"), its rule part always
// empty: the rules live in "tv.qdx" only. BookingsFile decides what goes in; this class only
// finds, reads, replaces and removes the file. Writers hold the instance lock of the data folder.
class NextWeekBookingsFile final {
public:
    static constexpr const char16_t* fileName = u"tv.next.qdx";
    static constexpr const char16_t* temporaryFileName = u"tv.next.qdx.new";

    explicit NextWeekBookingsFile(QString dataFolder);

    // <data folder>/tv.next.qdx
    QString filePath() const;
    bool exists() const;
    // The whole file; nothing when it is missing or does not read.
    std::optional<QByteArray> read() const;
    // Replaces the file atomically (a failed or killed write leaves the previous one); false when
    // that failed.
    bool write(const QByteArray& document) const;
    // True when no file is left there.
    bool remove() const;

private:
    QString m_dataFolder;
};

} // namespace qarlin
