/*
 * Gives Qt readers a sequential stream over a file through zlib, whether the file is gzip or
 * plain. open() gets a descriptor, hands it to zlib and reads one byte ahead to learn which kind
 * it is; readData() then pulls the bytes out in chunks. End and damage are found by reading, so
 * the end is known after a read that yields nothing, not at the last byte.
 */
#include "core/xmltv/GzipInputDevice.h"

#include <QFile>

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

gzFile handle(void* file) {
    return static_cast<gzFile>(file);
}

// zlib's message without the "<fd:N>: " it puts before it for a file opened by descriptor.
QString zlibMessage(const char* message) {
    QString text = QString::fromUtf8(message);
    if (text.startsWith(u"<fd:")) {
        // For "<fd:5>: bad block" the index is 5, so 8 characters go and "bad block" is left.
        const qsizetype colon = text.indexOf(u">: ");
        if (colon >= 0)
            text.remove(0, colon + 3);
    }
    return text;
}

} // namespace

GzipInputDevice::GzipInputDevice(QString path, QObject* parent) : QIODevice(parent), m_path(std::move(path)) {}

GzipInputDevice::~GzipInputDevice() {
    close();
}

bool GzipInputDevice::open(OpenMode mode) {
    // ReadWrite contains the WriteOnly bit, so it is refused here as well.
    if (m_file != nullptr || (mode & WriteOnly) != 0)
        return false;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setErrorString(u"cannot open "_s + m_path);
        return false;
    }
    // Once this succeeds the descriptor belongs to zlib and gzclose_r() closes it; on failure it
    // is still ours to close.
    gzFile file = ::gzdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        setErrorString(u"cannot open "_s + m_path);
        return false;
    }
    ::gzbuffer(file, 128 * 1024);
    m_file = file;
    m_ended = false;
    // gzdirect is known only after the first read; peek one byte through zlib's own buffer.
    const int first = gzgetc(file);
    if (first >= 0)
        ::gzungetc(first, file);
    m_compressed = ::gzdirect(file) == 0;
    return QIODevice::open(mode | Unbuffered);
}

void GzipInputDevice::close() {
    if (m_file != nullptr) {
        ::gzclose_r(handle(m_file));
        m_file = nullptr;
    }
    if (isOpen())
        QIODevice::close();
}

// The base version relies on bytesAvailable(), which is 0 for this unbuffered sequential device,
// and would report the end before the first read.
bool GzipInputDevice::atEnd() const {
    return m_ended;
}

qint64 GzipInputDevice::compressedPosition() const {
    return m_file == nullptr ? 0 : static_cast<qint64>(::gzoffset(handle(m_file)));
}

qint64 GzipInputDevice::readData(char* data, qint64 maxSize) {
    if (m_file == nullptr)
        return -1;
    // At most 1 MiB goes into one call, so the count fits gzread's unsigned argument and int
    // result; a larger request gets a short read.
    const unsigned chunk = static_cast<unsigned>(std::min<qint64>(maxSize, 1 << 20));
    const int got = ::gzread(handle(m_file), data, chunk);
    if (got < 0) {
        int code = Z_OK;
        const char* message = ::gzerror(handle(m_file), &code);
        setErrorString(u"damaged compressed data: "_s + zlibMessage(message));
        return -1;
    }
    if (got == 0 && chunk > 0) {
        // gzread reports a cut-off stream at its end only through gzerror.
        int code = Z_OK;
        const char* message = ::gzerror(handle(m_file), &code);
        if (code != Z_OK && code != Z_STREAM_END) {
            setErrorString(u"damaged compressed data: "_s + zlibMessage(message));
            return -1;
        }
        m_ended = true;
    }
    return got;
}

qint64 GzipInputDevice::writeData(const char* data, qint64 maxSize) {
    (void)data;
    (void)maxSize;
    return -1;
}

} // namespace qarlin
