/*
 * Serves an archive held in memory through minizip's file-function table. read() loads the bytes,
 * functions() binds the table to the object, and minizip's reads and seeks then move one shared
 * position, so one object serves one stream at a time.
 */
#include "core/update/MemoryArchive.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>

namespace qarlin::zip {

std::unique_ptr<MemoryArchive> MemoryArchive::read(const QString& path, qint64 largest) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential() || file.size() > largest)
        return nullptr;
    auto archive = std::make_unique<MemoryArchive>();
    archive->m_bytes = file.readAll();
    // A short read, or a file whose size changed meanwhile, is refused rather than served in part.
    if (archive->m_bytes.size() != file.size() || file.error() != QFileDevice::NoError)
        return nullptr;
    return archive;
}

zlib_filefunc64_def MemoryArchive::functions() {
    zlib_filefunc64_def table{};
    // Receives the table's opaque pointer and returns it as the stream, which the other functions
    // then get as their second argument.
    table.zopen64_file = [](voidpf self, const void*, int) -> voidpf { return self; };
    table.zread_file = [](voidpf, voidpf self, void* buffer, uLong size) -> uLong {
        return static_cast<MemoryArchive*>(self)->take(buffer, size);
    };
    table.zwrite_file = [](voidpf, voidpf, const void*, uLong) -> uLong { return 0; };
    table.ztell64_file = [](voidpf, voidpf self) -> ZPOS64_T { return static_cast<MemoryArchive*>(self)->m_at; };
    table.zseek64_file = [](voidpf, voidpf self, ZPOS64_T offset, int origin) -> long {
        return static_cast<MemoryArchive*>(self)->seek(offset, origin);
    };
    // Closing frees nothing, since the bytes belong to this object.
    table.zclose_file = [](voidpf, voidpf) -> int { return 0; };
    table.zerror_file = [](voidpf, voidpf) -> int { return 0; };
    table.opaque = this;
    return table;
}

uLong MemoryArchive::take(void* buffer, uLong size) {
    const auto length = static_cast<ZPOS64_T>(m_bytes.size());
    // With 10 bytes and the position at 8, a request for 4 gives 2. The end is tested first
    // because the unsigned subtraction would wrap for a position past it.
    const ZPOS64_T count = m_at >= length ? 0 : std::min<ZPOS64_T>(size, length - m_at);
    if (count > 0)
        std::memcpy(buffer, m_bytes.constData() + m_at, static_cast<std::size_t>(count));
    m_at += count;
    return static_cast<uLong>(count);
}

long MemoryArchive::seek(ZPOS64_T offset, int origin) {
    const ZPOS64_T from = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                          : origin == ZLIB_FILEFUNC_SEEK_CUR ? m_at
                                                             : static_cast<ZPOS64_T>(m_bytes.size());
    if (origin != ZLIB_FILEFUNC_SEEK_SET && origin != ZLIB_FILEFUNC_SEEK_CUR && origin != ZLIB_FILEFUNC_SEEK_END)
        return -1;
    // Refuses a sum that would wrap round to a low position; m_at is still unchanged here, so a
    // failed seek keeps the old place.
    if (offset > std::numeric_limits<ZPOS64_T>::max() - from)
        return -1;
    m_at = from + offset;
    return 0;
}

} // namespace qarlin::zip
