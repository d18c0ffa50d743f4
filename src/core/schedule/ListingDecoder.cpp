#include "core/schedule/ListingDecoder.h"

#include <QStringDecoder>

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

void decodeUnmarked(QByteArrayView bytes, QString& text) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    decodeWith(utf8, bytes, text);
    if (!utf8.hasError())
        return;
    QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
    if (gb18030.isValid()) // without a GB18030 converter in this Qt build, keep the UTF-8 reading
        decodeWith(gb18030, bytes, text);
}

} // namespace

QString ListingDecoder::decode(QByteArrayView bytes) {
    QString text;
    decode(bytes, text);
    return text;
}

void ListingDecoder::decode(QByteArrayView bytes, QString& text) {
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

} // namespace qarlin
