#include "core/platform/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// The zone database's folder (Debian's, else the one some systems use).
QString zoneDatabase() {
    static const QString folder =
        QFileInfo::exists(u"/usr/share/zoneinfo/zone.tab"_s) ? u"/usr/share/zoneinfo/"_s : u"/usr/lib/zoneinfo/"_s;
    return folder;
}

// Field `index` (0 first) of a line of the zone database; fields are separated by a tab or a
// blank.
QByteArrayView field(QByteArrayView line, int index) {
    qsizetype start = 0;
    for (int at = 0; start <= line.size(); ++at) {
        qsizetype stop = start;
        while (stop < line.size() && line[stop] != '\t' && line[stop] != ' ')
            ++stop;
        if (at == index)
            return line.sliced(start, stop - start);
        start = stop + 1;
    }
    return {};
}

// Whether a line of the database file `name` names `id`, in the field `nameField(line)` gives
// (negative: the line names no zone).
template <typename NameField> bool databaseNames(const QString& name, QByteArrayView id, NameField nameField) {
    QFile file(zoneDatabase() + name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    for (QByteArrayView rest(text); !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = rest.first(end < 0 ? rest.size() : end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.isEmpty() || line.front() == '#')
            continue;
        const int index = nameField(line);
        if (index >= 0 && field(line, index) == id)
            return true;
    }
    return false;
}

// Whether `id` is a name of the IANA zone database: a row of the zone table (zone.tab: country
// code, coordinates, zone name; where Qt's own list of zones comes from), else a zone or a link
// of the whole database (tzdata.zi: "Z NAME …", "L TARGET NAME"), which also holds the names Qt
// reads but does not list, such as Etc/UTC, Etc/GMT-8 and older links like PRC.
bool isIanaName(QByteArrayView id) {
    return databaseNames(u"zone.tab"_s, id, [](QByteArrayView) { return 2; }) ||
           databaseNames(u"tzdata.zi"_s, id, [](QByteArrayView line) {
               const QByteArrayView kind = field(line, 0);
               return kind == "Z" ? 1 : kind == "L" ? 2 : -1;
           });
}

// QTimeZone::isTimeZoneIdAvailable, without its cost where the answer is yes (Qt builds its whole
// list of zones for it, looking up each row's country: about half a millisecond at every start
// that names a zone), and with the database's names that Qt leaves off its list.
bool isAvailableZone(const QByteArray& id) {
    return id == "UTC" || isIanaName(id) || QTimeZone::isTimeZoneIdAvailable(id);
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
    const QTimeZone system = QTimeZone::systemTimeZone();
    return system.isValid() ? system : QTimeZone::utc();
}

std::optional<QString> Settings::unreadableSystemZone() const {
    if (source(timeZoneKey) == Source::File || QTimeZone::systemTimeZone().isValid())
        return std::nullopt;
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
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

QStringList Settings::favourites() const {
    const QSettings file(m_filePath, QSettings::IniFormat);
    QStringList names = file.value(favouritesKey).toStringList();
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

bool Settings::setFavourites(const QStringList& names) {
    QSettings file(m_filePath, QSettings::IniFormat);
    if (names.isEmpty())
        file.remove(favouritesKey);
    else
        file.setValue(favouritesKey, names);
    file.sync();
    return file.status() == QSettings::NoError;
}

bool Settings::store(const QString& key, const QString& value) {
    QSettings file(m_filePath, QSettings::IniFormat);
    file.setValue(key, value);
    file.sync();
    return file.status() == QSettings::NoError;
}

} // namespace qarlin
