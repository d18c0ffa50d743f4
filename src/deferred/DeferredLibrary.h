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
    DeferredLibrary(const char* name, int majorVersion) : m_name(name), m_majorVersion(majorVersion) {}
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
    std::once_flag m_loaded;
    QLibrary m_library;
};

} // namespace qarlin
