#pragma once

#include <QIODevice>
#include <QString>

namespace qarlin {

// A file read through zlib's gzread: gzip-compressed bytes come out inflated, any other file as
// it is. Sequential and read-only. A damaged or truncated gzip stream is a read error (-1), never
// an early clean end, and errorString() says what zlib found.
class GzipInputDevice final : public QIODevice {
    Q_OBJECT
public:
    explicit GzipInputDevice(QString path, QObject* parent = nullptr);
    ~GzipInputDevice() override;

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    bool atEnd() const override;
    // Bytes read from the file so far (compressed bytes for a gzip file).
    qint64 compressedPosition() const;
    // Whether the file holds a gzip stream (known once open).
    bool isCompressed() const { return m_compressed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QString m_path;
    void* m_file = nullptr; // gzFile
    bool m_compressed = false;
    bool m_ended = false;
};

} // namespace qarlin
