#include "core/schedule/QtListingDecoder.h"

#include <algorithm>

namespace qarlin {

namespace {

bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char byte : prefix)
        if (static_cast<unsigned char>(bytes[i++]) != byte)
            return false;
    return true;
}

void decodeWith(QStringDecoder& decoder, QByteArrayView bytes, QString& text) {
    text.resize(decoder.requiredSpace(bytes.size()));
    const QChar* end = decoder.appendToBuffer(text.data(), bytes);
    text.resize(end - text.constData());
}

// The encoding is decided line by line: a line that is valid UTF-8 stays UTF-8, any other line
// is read as GB18030, so one stray byte spoils its own line and no other.
void decodeUnmarked(QByteArrayView bytes, QString& text) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    decodeWith(utf8, bytes, text);
    if (!utf8.hasError())
        return; // the whole file is UTF-8: the common case, decoded in one go
    QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
    if (!gb18030.isValid()) // without a GB18030 converter in this Qt build, keep the UTF-8 reading
        return;
    // Each line with its line feed; a GB18030 character never contains the byte 0x0A.
    text.resize(std::max(utf8.requiredSpace(bytes.size()), gb18030.requiredSpace(bytes.size())));
    QChar* out = text.data();
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line = bytes.sliced(start, end - start);
        utf8.resetState();
        QChar* const lineStart = out;
        out = utf8.appendToBuffer(out, line);
        if (utf8.hasError()) {
            gb18030.resetState();
            out = gb18030.appendToBuffer(lineStart, line);
        }
        start = end;
    }
    text.resize(out - text.constData());
}

} // namespace

void QtListingDecoder::decode(QByteArrayView bytes, QString& text) {
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        QStringDecoder decoder(QStringConverter::Utf8);
        decodeWith(decoder, bytes.sliced(3), text);
    } else if (startsWith(bytes, {0xFF, 0xFE})) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        decodeWith(decoder, bytes.sliced(2), text);
    } else if (startsWith(bytes, {0xFE, 0xFF})) {
        QStringDecoder decoder(QStringConverter::Utf16BE);
        decodeWith(decoder, bytes.sliced(2), text);
    } else {
        decodeUnmarked(bytes, text);
    }
    if (text.contains(QChar(u'\0')))
        text.remove(QChar(u'\0'));
}

QtLineDecoder::QtLineDecoder()
    : m_utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless),
      m_gb18030("GB18030", QStringConverter::Flag::Stateless) {}

void QtLineDecoder::decode(QByteArrayView line, QString& text) {
    m_utf8.resetState();
    decodeWith(m_utf8, line, text);
    if (m_utf8.hasError() && m_gb18030.isValid()) {
        m_gb18030.resetState();
        decodeWith(m_gb18030, line, text);
    }
}

} // namespace qarlin
