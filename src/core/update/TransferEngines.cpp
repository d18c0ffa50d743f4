/*
 * Chooses the process's transfer engines: a registered linked table wins, otherwise the module is
 * opened and its entry point asked for one.
 */
#include "core/update/TransferEngines.h"

#include "core/platform/ProgramModule.h"

#include <QLibrary>

#include <atomic>
#include <mutex>

namespace qarlin {

namespace {

std::atomic<const TransferEngines*> linkedEngines{nullptr};

struct OpenedModule {
    const TransferEngines* engines = nullptr;
    QString failure;
};

OpenedModule openModule() {
    static QLibrary module;
    QString failure;
    if (!loadProgramModule(module, QStringLiteral(QARLIN_TRANSFER_MODULE_FILE),
                           QStringLiteral(QARLIN_MODULE_DIR_FROM_BIN), failure))
        return {nullptr, failure};
    auto* entry = reinterpret_cast<TransferEnginesEntry*>(module.resolve(transferEnginesEntryName));
    if (entry == nullptr)
        return {nullptr, module.errorString()};
    return {entry(), QString()};
}

} // namespace

const TransferEngines* transferEngines(QString* why) {
    // Tested before the static below, so registered engines keep the module from being opened at
    // all.
    if (const TransferEngines* linked = linkedEngines.load())
        return linked;
    // Initialised once, with concurrent first callers waiting for it. A failure is kept as well:
    // later calls report the same reason and do not try again.
    static const OpenedModule opened = openModule();
    if (opened.engines == nullptr && why != nullptr)
        *why = opened.failure;
    return opened.engines;
}

void useLinkedTransferEngines(const TransferEngines* engines) {
    linkedEngines.store(engines);
}

} // namespace qarlin
