#pragma once

#include <QByteArray>
#include <QString>

#include <ioapi.h>

#include <memory>

namespace qarlin::zip {

// The archive's bytes, read whole with one read, as the file minizip reads: its own file
// functions go through stdio, which seeks and reads again for every header it visits (some
// 1 800 system calls for a week's archive). Archives beyond ArchiveReader::maxBytesReadWhole,
// and files that cannot be read whole, are left to those functions.
class MemoryArchive final {
public:
    // The file's bytes, or null when it is not a readable regular file of at most `largest`
    // bytes (a device or a pipe has no size to read up to).
    static std::unique_ptr<MemoryArchive> read(const QString& path, qint64 largest);

    // minizip's file functions over the bytes; the stream is this object, which outlives it.
    zlib_filefunc64_def functions();

private:
    uLong take(void* buffer, uLong size);
    // As fseek: any position from the start on, also past the end (reads there give nothing).
    long seek(ZPOS64_T offset, int origin);

    QByteArray m_bytes;
    ZPOS64_T m_at = 0;
};

} // namespace qarlin::zip
