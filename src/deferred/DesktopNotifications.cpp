#include "deferred/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace qarlin {

namespace {

// Next to the program (the build tree), then where the installation puts modules.
QStringList moduleCandidates() {
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString file = QStringLiteral(QARLIN_NOTIFICATIONS_MODULE_FILE);
    return {programDir.filePath(file),
            QDir::cleanPath(programDir.filePath(QStringLiteral(QARLIN_MODULE_DIR_FROM_BIN "/") + file))};
}

} // namespace

std::unique_ptr<NotificationScheduler> openDesktopNotifications(const Clock& clock, WakeEvent& wake,
                                                                DesktopNotificationHandlers handlers, QString& error) {
    // Loaded once and never unloaded: a scheduler's code must stay as long as any scheduler does.
    static QLibrary module;
    if (!module.isLoaded()) {
        QStringList failures;
        for (const QString& path : moduleCandidates()) {
            module.setFileName(path);
            if (module.load())
                break;
            failures << module.errorString();
        }
        if (!module.isLoaded()) {
            error = failures.join(QStringLiteral("; "));
            return nullptr;
        }
    }
    auto* entry = reinterpret_cast<DesktopNotificationsEntry*>(module.resolve(desktopNotificationsEntryName));
    if (entry == nullptr) {
        error = module.errorString();
        return nullptr;
    }
    return std::unique_ptr<NotificationScheduler>(entry(clock, wake, handlers));
}

} // namespace qarlin
