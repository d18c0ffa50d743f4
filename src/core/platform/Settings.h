#pragma once

#include <QString>

namespace qarlin {

// The program's two settings, kept in an INI file (~/.config/Qarlin/Qarlin.conf by default):
//   ScheduleArchiveUrl  the schedule archive's URL; built-in default from the build
//                       (QARLIN_SCHEDULE_ARCHIVE_URL, the demo server on 127.0.0.1:8642)
//   CarrierProxy        the carrier's gateway proxy; when the file does not set it, the
//                       http_proxy environment variable, else the built-in default (empty)
// Values are read from the file on every call, so a command-line override is simply a value
// passed on instead of the one read here.
class Settings final {
public:
    // $XDG_CONFIG_HOME/Qarlin/Qarlin.conf (~/.config/Qarlin/Qarlin.conf).
    static QString defaultPath();

    explicit Settings(QString filePath = defaultPath());

    const QString& filePath() const { return m_filePath; }

    QString scheduleArchiveUrl() const;
    QString carrierProxy() const;

    static QString defaultScheduleArchiveUrl();
    static QString defaultCarrierProxy();

    // Writes the value into the file; true when the file was written.
    bool setScheduleArchiveUrl(const QString& url);
    bool setCarrierProxy(const QString& proxy);

private:
    bool store(const QString& key, const QString& value);

    QString m_filePath;
};

} // namespace qarlin
