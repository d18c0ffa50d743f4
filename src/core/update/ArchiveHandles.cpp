// The handle interface over ArchiveReader, and the last result that it and the reader leave.
#include "core/update/ArchiveLastResult.h"
#include "core/update/ArchiveReader.h"

#include <memory>

namespace qarlin {

namespace {

// Per thread: a reader used on one thread never shows its results to another.
thread_local ArchiveResult lastResult = archiveOk;

// Only judges the handle and stores nothing, so each caller passes a failure to remember itself.
// Null is tested before kind is read: null gives 0x10000, a wrong kind or an absent reader
// 0x80000.
ArchiveResult checkHandle(const ArchiveHandle* handle) {
    if (handle == nullptr)
        return archiveArguments;
    if (handle->kind != archiveReaderKind || handle->reader == nullptr)
        return archiveNotReader;
    return archiveOk;
}

} // namespace

ArchiveResult zip::remember(ArchiveResult result) {
    lastResult = result;
    return result;
}

ArchiveResult lastArchiveResult() {
    return lastResult;
}

using zip::remember;

ArchiveHandle* openArchive(const QString& path, const QByteArray& password, const QTimeZone& zone) {
    auto reader = std::make_unique<ArchiveReader>(zone);
    // The reader's open has already stored its result, so returning null here still leaves the
    // reason for lastArchiveResult. The unique_ptr frees the unopened reader.
    if (reader->open(path, password) != archiveOk)
        return nullptr;
    // From here the handle owns the reader, and closeArchive frees both.
    return new ArchiveHandle{archiveReaderKind, reader.release()};
}

ArchiveResult getEntry(ArchiveHandle* handle, int index, ArchiveEntry& entry) {
    if (const ArchiveResult checked = checkHandle(handle); checked != archiveOk)
        return remember(checked);
    // The reader remembers its own results; only a failed handle check has to be stored above.
    return handle->reader->entry(index, entry);
}

ArchiveResult setBaseFolder(ArchiveHandle* handle, const QString& folder) {
    if (const ArchiveResult checked = checkHandle(handle); checked != archiveOk)
        return remember(checked);
    return handle->reader->setBaseFolder(folder);
}

ArchiveResult extractEntry(ArchiveHandle* handle, int index, const QString& outputName) {
    if (const ArchiveResult checked = checkHandle(handle); checked != archiveOk)
        return remember(checked);
    return handle->reader->extract(index, outputName);
}

ArchiveResult closeArchive(ArchiveHandle* handle) {
    if (const ArchiveResult checked = checkHandle(handle); checked != archiveOk)
        return remember(checked);
    // The result is taken before the reader goes. Both objects are deleted even when closing
    // reports an error, so the handle must not be used again.
    const ArchiveResult result = handle->reader->close();
    delete handle->reader;
    delete handle;
    return remember(result);
}

} // namespace qarlin
