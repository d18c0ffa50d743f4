#include "deferred/DeferredLibrary.h"

namespace qarlin {

namespace {

// The address and thread sanitizers refuse libraries opened with RTLD_DEEPBIND (their own
// functions have to come first); under them every library is bound as usual.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool deepBindingAllowed = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool deepBindingAllowed = false;
#else
constexpr bool deepBindingAllowed = true;
#endif
#else
constexpr bool deepBindingAllowed = true;
#endif

} // namespace

QFunctionPointer DeferredLibrary::resolveAddress(const char* symbol) {
    std::call_once(m_loaded, [this] {
        m_library.setFileNameAndVersion(QString::fromLatin1(m_name), m_majorVersion);
        if (m_binding == Binding::OwnDependenciesFirst && deepBindingAllowed)
            m_library.setLoadHints(QLibrary::DeepBindHint);
        if (!m_library.load())
            qWarning("qarlin: %s", qPrintable(m_library.errorString()));
    });
    return m_library.isLoaded() ? m_library.resolve(symbol) : nullptr;
}

} // namespace qarlin
