#pragma once

#include <QLibrary>

#include <mutex>

namespace qarlin {

// A shared library that is opened on the first look-up of one of its functions, from any thread.
// Both programs reach libcurl and minizip this way: only a download needs them, and with their
// own dependencies they are a third of the libraries a program would load before it does
// anything else.
class DeferredLibrary final {
public:
    // How the library's own references are bound: as usual, the program's libraries first, or
    // its own dependencies first (RTLD_DEEPBIND), which spares looking through everything the
    // program has loaded for each of them. The latter suits a library with a large tree of
    // dependencies of its own and nothing the program means to override in them.
    enum class Binding { Usual, OwnDependenciesFirst };

    DeferredLibrary(const char* name, int majorVersion, Binding binding = Binding::Usual)
        : m_name(name), m_majorVersion(majorVersion), m_binding(binding) {}
    DeferredLibrary(const DeferredLibrary&) = delete;
    DeferredLibrary& operator=(const DeferredLibrary&) = delete;

    // The function `symbol` of the library as a pointer of type Function*, or null when the
    // library or the function cannot be found.
    template <typename Function> Function* resolve(const char* symbol) {
        return reinterpret_cast<Function*>(resolveAddress(symbol));
    }

private:
    QFunctionPointer resolveAddress(const char* symbol);

    const char* m_name;
    int m_majorVersion;
    Binding m_binding;
    std::once_flag m_loaded;
    QLibrary m_library;
};

} // namespace qarlin
