#include "core/platform/Settings.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// Whether the system's zone table (zone.tab, where Qt's own list of zones comes from) has a row for
// `id`: tab-separated country code, coordinates, zone name and an optional comment.
bool isInZoneTable(QByteArrayView id) {
    QFile table(u"/usr/share/zoneinfo/zone.tab"_s);
    if (!table.exists())
        table.setFileName(u"/usr/lib/zoneinfo/zone.tab"_s);
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = table.readAll();
    for (QByteArrayView rest(text); !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = rest.first(end < 0 ? rest.size() : end).trimmed();
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.isEmpty() || line.front() == '#')
            continue;
        const qsizetype afterCountry = line.indexOf('\t');
        const qsizetype afterPosition = afterCountry <= 0 ? -1 : line.indexOf('\t', afterCountry + 1);
        if (afterPosition < 0)
            continue;
        const QByteArrayView name = line.sliced(afterPosition + 1);
        const qsizetype afterName = name.indexOf('\t');
        if ((afterName < 0 ? name : name.first(afterName)) == id)
            return true;
    }
    return false;
}

// QTimeZone::isTimeZoneIdAvailable, without its cost where the answer is yes: Qt builds its whole
// list of zones for it, looking up each row's country (about half a millisecond, at every start
// that names a zone). "UTC" and the rows of the zone table are on that list; any other name is
// left to Qt.
bool isAvailableZone(const QByteArray& id) {
    return id == "UTC" || isInZoneTable(id) || QTimeZone::isTimeZoneIdAvailable(id);
}

} // namespace

QString Settings::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Qarlin/Qarlin.conf"_s;
}

Settings::Settings(QString filePath) : m_filePath(std::move(filePath)) {}

QString Settings::defaultScheduleArchiveUrl() {
    const QString fromEnvironment = qEnvironmentVariable("QARLIN_DEFAULT_SCHEDULE_ARCHIVE_URL");
    return fromEnvironment.isEmpty() ? QStringLiteral(QARLIN_DEFAULT_SCHEDULE_ARCHIVE_URL) : fromEnvironment;
}

QString Settings::defaultCarrierProxy() {
    return QStringLiteral(QARLIN_DEFAULT_CARRIER_PROXY);
}

std::optional<QString> Settings::stored(const QString& key) const {
    const QSettings file(m_filePath, QSettings::IniFormat);
    if (!file.contains(key))
        return std::nullopt;
    return file.value(key).toString();
}

QString Settings::scheduleArchiveUrl() const {
    return stored(scheduleArchiveUrlKey).value_or(defaultScheduleArchiveUrl());
}

QString Settings::carrierProxy() const {
    // A value in the file wins, even an empty one (which turns the proxy off).
    if (std::optional<QString> value = stored(carrierProxyKey))
        return *value;
    const QString fromEnvironment = qEnvironmentVariable("http_proxy");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return defaultCarrierProxy();
}

std::optional<QTimeZone> Settings::knownTimeZone(const QString& name) {
    // Only IANA names: QTimeZone also takes its own "UTC+08:00" offsets, which know no
    // daylight-saving rules and are not what the setting promises (IANA spells no name so).
    const QByteArray id = name.trimmed().toUtf8();
    if (id.isEmpty() || id.startsWith("UTC+") || id.startsWith("UTC-") || !isAvailableZone(id))
        return std::nullopt;
    QTimeZone zone(id);
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

QString Settings::timeZoneName() const {
    return stored(timeZoneKey).value_or(QString());
}

bool Settings::timeZoneUnknown() const {
    const std::optional<QString> name = stored(timeZoneKey);
    return name && !name->trimmed().isEmpty() && !knownTimeZone(*name);
}

QTimeZone Settings::timeZone() const {
    if (std::optional<QString> name = stored(timeZoneKey))
        if (std::optional<QTimeZone> zone = knownTimeZone(*name))
            return *zone;
    return QTimeZone::systemTimeZone();
}

std::optional<int> Settings::readReminderLeadMinutes(const QString& text) {
    bool ok = false;
    const int minutes = text.trimmed().toInt(&ok);
    if (!ok || minutes < 0 || minutes > maxReminderLeadMinutes)
        return std::nullopt;
    return minutes;
}

int Settings::reminderLeadMinutes() const {
    if (std::optional<QString> text = stored(reminderLeadMinutesKey))
        return readReminderLeadMinutes(*text).value_or(defaultReminderLeadMinutes);
    return defaultReminderLeadMinutes;
}

bool Settings::isArchiveUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

bool Settings::isProxy(const QString& text) {
    static const QStringList schemes{u"http"_s, u"https"_s, u"socks4"_s, u"socks4a"_s, u"socks5"_s, u"socks5h"_s};
    if (text.contains(u"://"_s)) {
        const QUrl url(text, QUrl::StrictMode);
        return url.isValid() && schemes.contains(url.scheme()) && !url.host().isEmpty() && url.port() != 0;
    }
    // host[:port] alone: read as the authority of an address, and nothing more than that.
    const QUrl url(u"http://"_s + text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && url.path().isEmpty() && url.userInfo().isEmpty() &&
           !url.hasQuery() && !url.hasFragment() && url.port() != 0;
}

Settings::Source Settings::source(const QString& key) const {
    const std::optional<QString> value = stored(key);
    const bool usable = value && (key == timeZoneKey              ? knownTimeZone(*value).has_value()
                                  : key == reminderLeadMinutesKey ? readReminderLeadMinutes(*value).has_value()
                                                                  : true);
    if (usable)
        return Source::File;
    if (key == carrierProxyKey && !qEnvironmentVariableIsEmpty("http_proxy"))
        return Source::Environment;
    return Source::Default;
}

bool Settings::setScheduleArchiveUrl(const QString& url) {
    return store(scheduleArchiveUrlKey, url);
}

bool Settings::setCarrierProxy(const QString& proxy) {
    return store(carrierProxyKey, proxy);
}

bool Settings::setTimeZone(const QString& name) {
    return store(timeZoneKey, name);
}

bool Settings::setReminderLeadMinutes(int minutes) {
    return store(reminderLeadMinutesKey, QString::number(minutes));
}

bool Settings::store(const QString& key, const QString& value) {
    QSettings file(m_filePath, QSettings::IniFormat);
    file.setValue(key, value);
    file.sync();
    return file.status() == QSettings::NoError;
}

} // namespace qarlin
