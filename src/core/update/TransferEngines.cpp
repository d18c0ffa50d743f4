#include "core/update/TransferEngines.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <atomic>
#include <mutex>

namespace qarlin {

namespace {

std::atomic<const TransferEngines*> linkedEngines{nullptr};

// Next to the program (the build tree), then where the installation puts modules.
QStringList moduleCandidates() {
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString file = QStringLiteral(QARLIN_TRANSFER_MODULE_FILE);
    return {programDir.filePath(file),
            QDir::cleanPath(programDir.filePath(QStringLiteral(QARLIN_MODULE_DIR_FROM_BIN "/") + file))};
}

struct OpenedModule {
    const TransferEngines* engines = nullptr;
    QString failure;
};

OpenedModule openModule() {
    // Never unloaded: the engines' code must stay as long as any engine does.
    static QLibrary module;
    QStringList failures;
    for (const QString& path : moduleCandidates()) {
        module.setFileName(path);
        if (module.load())
            break;
        failures << module.errorString();
    }
    if (!module.isLoaded())
        return {nullptr, failures.join(QStringLiteral("; "))};
    auto* entry = reinterpret_cast<TransferEnginesEntry*>(module.resolve(transferEnginesEntryName));
    if (entry == nullptr)
        return {nullptr, module.errorString()};
    return {entry(), QString()};
}

} // namespace

const TransferEngines* transferEngines(QString* why) {
    if (const TransferEngines* linked = linkedEngines.load())
        return linked;
    static const OpenedModule opened = openModule();
    if (opened.engines == nullptr && why != nullptr)
        *why = opened.failure;
    return opened.engines;
}

void useLinkedTransferEngines(const TransferEngines* engines) {
    linkedEngines.store(engines);
}

} // namespace qarlin
