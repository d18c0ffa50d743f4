// Linked into every program of a ThreadSanitizer build (QarlinBuild.cmake). What libQt6Core does
// through the sanitizer's interceptors (its allocations, copies and locks) is left to Qt: Qt's
// locks are futexes inside an uninstrumented library, so the order that Qt's event queue gives a
// queued signal and its arguments is invisible to ThreadSanitizer, and every report a worker
// sends queued would be flagged. Races in our own code are still reported.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n";
}
#endif
