#pragma once

#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace qarlin {

// The program's settings, kept in an INI file (~/.config/Qarlin/Qarlin.conf by default):
//   ScheduleArchiveUrl   the schedule archive's URL; built-in default from the build
//                        (QARLIN_SCHEDULE_ARCHIVE_URL, the demo server on 127.0.0.1:8642),
//                        which the environment variable QARLIN_DEFAULT_SCHEDULE_ARCHIVE_URL
//                        replaces when set (a demo server elsewhere, a test's own port)
//   CarrierProxy         the carrier's gateway proxy; when the file does not set it, the
//                        http_proxy environment variable, else the built-in default (empty)
//   TimeZone             the IANA zone in which listings, days and reminders are read; default
//                        the system's zone (UTC when the system names none Qt can read)
//   ReminderLeadMinutes  how many minutes (0-60) before a booked start its reminder comes;
//                        default 0, at the start
//   Favourites           the display names of the user's favourite channels (a list; kept apart
//                        from the four above, which `config` shows and sets)
// Values are read from the file on every call, so a command-line override is simply a value
// passed on instead of the one read here. Built once in each program's composition root and
// passed on by reference.
class Settings final {
public:
    static inline const QString scheduleArchiveUrlKey = QStringLiteral("ScheduleArchiveUrl");
    static inline const QString carrierProxyKey = QStringLiteral("CarrierProxy");
    static inline const QString timeZoneKey = QStringLiteral("TimeZone");
    static inline const QString reminderLeadMinutesKey = QStringLiteral("ReminderLeadMinutes");
    static inline const QString favouritesKey = QStringLiteral("Favourites");

    static constexpr int defaultReminderLeadMinutes = 0;
    static constexpr int maxReminderLeadMinutes = 60;

    // Where a value comes from.
    enum class Source { File, Environment, Default };

    // $XDG_CONFIG_HOME/Qarlin/Qarlin.conf (~/.config/Qarlin/Qarlin.conf).
    static QString defaultPath();

    explicit Settings(QString filePath = defaultPath());

    const QString& filePath() const { return m_filePath; }

    QString scheduleArchiveUrl() const;
    QString carrierProxy() const;
    // The zone named in the file when it exists, else the system's zone; UTC when the system's is
    // one Qt cannot read (see unreadableSystemZone).
    QTimeZone timeZone() const;
    // When timeZone() is UTC only because the system's zone cannot be read (TZ or /etc/localtime
    // naming no zone of the database, such as "Asia/Shangai"): the name the system gives, which
    // may be empty. Local days and week keys are then not the user's, so nothing may be written
    // from them until a usable zone is set.
    std::optional<QString> unreadableSystemZone() const;
    // The zone's name as the file gives it (empty when the file does not set it).
    QString timeZoneName() const;
    // True when the file names a zone that does not exist (timeZone() is the system's then).
    bool timeZoneUnknown() const;
    // The file's value when it is a whole number of minutes in 0-60, else the default.
    int reminderLeadMinutes() const;

    // Where the value in use for `key` (one of the four keys above) comes from: a TimeZone or
    // ReminderLeadMinutes in the file that cannot be used counts as not there.
    Source source(const QString& key) const;

    static QString defaultScheduleArchiveUrl();
    static QString defaultCarrierProxy();
    // The IANA zone `name`, when such a zone exists.
    static std::optional<QTimeZone> knownTimeZone(const QString& name);
    // `text` as lead minutes, when it is a whole number in 0-60.
    static std::optional<int> readReminderLeadMinutes(const QString& text);
    // An http:// or https:// address with a host.
    static bool isArchiveUrl(const QString& text);
    // What a proxy may be: host[:port], or a proxy URL (http, https, socks4/4a/5/5h) with a host.
    static bool isProxy(const QString& text);

    // Writes the value into the file, keeping every other key; true when the file was written.
    bool setScheduleArchiveUrl(const QString& url);
    bool setCarrierProxy(const QString& proxy);
    bool setTimeZone(const QString& name);
    bool setReminderLeadMinutes(int minutes);

    QStringList favourites() const;
    bool setFavourites(const QStringList& names);

private:
    std::optional<QString> stored(const QString& key) const;
    bool store(const QString& key, const QString& value);

    QString m_filePath;
};

} // namespace qarlin
