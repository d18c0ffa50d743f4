#pragma once

#include <QByteArrayView>
#include <QString>

namespace qarlin {

// Replaces the file at `path` with `bytes` atomically: they are written to `temporaryPath` (in
// the same folder), flushed to the disk and renamed over `path`, so a reader, a crash or a kill
// finds either the old file or the new one, never a part. The temporary name is fixed: whatever
// an earlier, killed run left there is replaced by this one, so no leftovers pile up. Callers
// hold the lock that keeps other writers of `path` away. The new file keeps the permissions of
// the one it replaces. False on any failure; then `path` is as it was and the temporary is gone.
bool replaceFile(const QString& path, const QString& temporaryPath, QByteArrayView bytes);

} // namespace qarlin
