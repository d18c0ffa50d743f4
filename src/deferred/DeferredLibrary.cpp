/*
 * Opens the library at the first look-up, under call_once; a failed load is logged, not retried,
 * and look-ups then yield null.
 */
#include "deferred/DeferredLibrary.h"

namespace qarlin {

QFunctionPointer DeferredLibrary::resolveAddress(const char* symbol) {
    std::call_once(m_loaded, [this] {
        m_library.setFileNameAndVersion(QString::fromLatin1(m_name), m_majorVersion);
        if (!m_library.load())
            qWarning("qarlin: %s", qPrintable(m_library.errorString()));
    });
    return m_library.isLoaded() ? m_library.resolve(symbol) : nullptr;
}

} // namespace qarlin
