#include "core/xmltv/GuideTextReader.h"

#include <QIODevice>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// Enough of the start for a byte order mark and an XML declaration.
constexpr qint64 startBytes = 1024;

struct Detected {
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    QString name;         // the declaration's name when the declaration decides
    bool byUnits = false; // a byte order mark or UTF-16/UTF-32 markup decided
};

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    qsizetype i = 0;
    for (const unsigned char byte : prefix)
        if (static_cast<unsigned char>(bytes[i++]) != byte)
            return false;
    return true;
}

// The encoding as XML detects it (its appendix F), for the first bytes of a document.
Detected detect(const QByteArray& bytes) {
    struct Mark {
        std::initializer_list<unsigned char> bytes;
        QStringConverter::Encoding encoding;
    };
    // Longer marks first: FF FE 00 00 is UTF-32LE, not UTF-16LE.
    static const Mark marks[] = {
        {{0x00, 0x00, 0xFE, 0xFF}, QStringConverter::Utf32BE},
        {{0xFF, 0xFE, 0x00, 0x00}, QStringConverter::Utf32LE},
        {{0x00, 0x00, 0x00, 0x3C}, QStringConverter::Utf32BE},
        {{0x3C, 0x00, 0x00, 0x00}, QStringConverter::Utf32LE},
        {{0xEF, 0xBB, 0xBF}, QStringConverter::Utf8},
        {{0xFE, 0xFF}, QStringConverter::Utf16BE},
        {{0xFF, 0xFE}, QStringConverter::Utf16LE},
        {{0x00, 0x3C, 0x00, 0x3F}, QStringConverter::Utf16BE},
        {{0x3C, 0x00, 0x3F, 0x00}, QStringConverter::Utf16LE},
    };
    for (const Mark& mark : marks)
        if (startsWith(bytes, mark.bytes))
            return {mark.encoding, QString::fromLatin1(QStringConverter::nameForEncoding(mark.encoding)), true};
    Detected detected;
    detected.name = u"UTF-8"_s;
    if (!bytes.startsWith("<?xml"))
        return detected;
    const qsizetype end = bytes.indexOf("?>");
    const QString declaration = QString::fromLatin1(bytes.left(end < 0 ? bytes.size() : end));
    static const QRegularExpression encoding(uR"(\sencoding\s*=\s*["']([^"']*)["'])"_s);
    const QRegularExpressionMatch match = encoding.match(declaration);
    if (match.hasMatch())
        detected.name = match.captured(1);
    return detected;
}

} // namespace

GuideTextReader::GuideTextReader(QIODevice& device, qint64 maxBytes, qint64 pieceBytes)
    : m_device(device), m_maxBytes(maxBytes), m_pieceBytes(pieceBytes) {}

// Appends up to `want` bytes, fewer only at the end of the input; false on a problem.
bool GuideTextReader::fill(QByteArray& bytes, qint64 want) {
    // One byte beyond the limit tells a guide of exactly maxBytes from a larger one.
    want = std::min(want, m_maxBytes + 1 - m_read);
    const qsizetype had = bytes.size();
    bytes.resize(had + want);
    qint64 got = 0;
    while (got < want) {
        const qint64 piece = m_device.read(bytes.data() + had + got, want - got);
        if (piece < 0) {
            m_problem = Problem::Source;
            return false;
        }
        if (piece == 0)
            break;
        got += piece;
    }
    m_read += got;
    m_ended = got < want && m_read <= m_maxBytes;
    if (m_read > m_maxBytes) {
        // What lies within the limit is still decoded, to tell where the guide was cut.
        m_problem = Problem::TooLarge;
        --got;
    }
    bytes.resize(had + got);
    return true;
}

// Reads the start and picks the decoder.
bool GuideTextReader::start(QByteArray& bytes) {
    m_started = true;
    if (!fill(bytes, std::max(startBytes, m_pieceBytes)))
        return false;
    const Detected detected = detect(bytes);
    m_encodingName = detected.name;
    if (detected.byUnits) {
        m_decoder = QStringDecoder(detected.encoding);
    } else {
        m_decoder = QStringDecoder(detected.name.toLatin1().constData());
        if (!m_decoder.isValid()) {
            m_problem = Problem::UnknownEncoding;
            return false;
        }
    }
    return true;
}

bool GuideTextReader::next(QString& text) {
    text.clear();
    if (m_problem != Problem::None || (m_started && m_ended))
        return false;
    QByteArray bytes;
    if (!m_started) {
        if (!start(bytes))
            return false;
    } else if (!fill(bytes, m_pieceBytes)) {
        return false;
    }
    text = m_decoder(bytes);
    if (m_decoder.hasError())
        m_problem = Problem::BadBytes;
    if (m_problem != Problem::None)
        return false;
    return !text.isEmpty() || !m_ended;
}

} // namespace qarlin
