#include "core/platform/Settings.h"

#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

const QString scheduleArchiveUrlKey = u"ScheduleArchiveUrl"_s;
const QString carrierProxyKey = u"CarrierProxy"_s;

} // namespace

QString Settings::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Qarlin/Qarlin.conf"_s;
}

Settings::Settings(QString filePath) : m_filePath(std::move(filePath)) {}

QString Settings::defaultScheduleArchiveUrl() {
    return QStringLiteral(QARLIN_DEFAULT_SCHEDULE_ARCHIVE_URL);
}

QString Settings::defaultCarrierProxy() {
    return QStringLiteral(QARLIN_DEFAULT_CARRIER_PROXY);
}

QString Settings::scheduleArchiveUrl() const {
    const QSettings file(m_filePath, QSettings::IniFormat);
    if (file.contains(scheduleArchiveUrlKey))
        return file.value(scheduleArchiveUrlKey).toString();
    return defaultScheduleArchiveUrl();
}

QString Settings::carrierProxy() const {
    const QSettings file(m_filePath, QSettings::IniFormat);
    // A value in the file wins, even an empty one (which turns the proxy off).
    if (file.contains(carrierProxyKey))
        return file.value(carrierProxyKey).toString();
    const QString fromEnvironment = qEnvironmentVariable("http_proxy");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return defaultCarrierProxy();
}

bool Settings::setScheduleArchiveUrl(const QString& url) {
    return store(scheduleArchiveUrlKey, url);
}

bool Settings::setCarrierProxy(const QString& proxy) {
    return store(carrierProxyKey, proxy);
}

bool Settings::store(const QString& key, const QString& value) {
    QSettings file(m_filePath, QSettings::IniFormat);
    file.setValue(key, value);
    file.sync();
    return file.status() == QSettings::NoError;
}

} // namespace qarlin
