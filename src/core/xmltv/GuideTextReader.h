#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

class QIODevice;

namespace qarlin {

// Reads a guide's bytes from a device in pieces and decodes them in the document's encoding,
// found the way XML finds it: a byte order mark, else the first bytes of UTF-16 or UTF-32
// markup, else the encoding the XML declaration names (UTF-8 without one). The XML reader is
// then given text, so whatever encoding a guide declares, its characters are the ones the run
// limit counts. At most `maxBytes` bytes are read from the device.
class GuideTextReader final {
public:
    enum class Problem {
        None,
        Source,          // the device failed (its errorString() says why)
        TooLarge,        // more than maxBytes bytes
        UnknownEncoding, // the declaration names an encoding no decoder knows
        BadBytes,        // bytes that are not valid in the encoding
    };

    GuideTextReader(QIODevice& device, qint64 maxBytes, qint64 pieceBytes);

    // The next piece of text; false at the end of the input and after a problem. With BadBytes
    // `text` holds the piece as decoded, the bad bytes replaced by U+FFFD; with TooLarge, the
    // text up to the limit.
    bool next(QString& text);

    Problem problem() const { return m_problem; }
    // The encoding's name as the document gives it (or as detected).
    const QString& encodingName() const { return m_encodingName; }

private:
    bool fill(QByteArray& bytes, qint64 want);
    bool start(QByteArray& bytes);

    QIODevice& m_device;
    qint64 m_maxBytes;
    qint64 m_pieceBytes;
    qint64 m_read = 0;
    bool m_started = false;
    bool m_ended = false;
    Problem m_problem = Problem::None;
    QStringDecoder m_decoder;
    QString m_encodingName;
};

} // namespace qarlin
