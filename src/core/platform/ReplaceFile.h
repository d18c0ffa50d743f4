#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qarlin {

// Replaces the file at `path` with `bytes` atomically: they are written to `temporaryPath` (in
// the same folder), flushed to the disk and renamed over `path`, so a reader, a crash or a kill
// finds either the old file or the new one, never a part. The temporary name is fixed: whatever
// an earlier, killed run left there is replaced by this one, so no leftovers pile up. Callers
// hold the lock that keeps other writers of `path` away. The new file keeps the permissions of
// the one it replaces. False on any failure; then `path` is as it was and the temporary is gone.
bool replaceFile(const QString& path, const QString& temporaryPath, QByteArrayView bytes);

// The whole file at `path`, as replaceFile leaves it; nothing when it is missing or does not read.
std::optional<QByteArray> readWholeFile(const QString& path);

} // namespace qarlin
