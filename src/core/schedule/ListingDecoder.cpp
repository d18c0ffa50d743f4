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

QString decodeWith(QStringDecoder& decoder, QByteArrayView bytes) {
    return decoder.decode(bytes);
}

QString decodeUnmarked(QByteArrayView bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decodeWith(utf8, bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
    if (!gb18030.isValid())
        return text; // no GB18030 converter in this Qt build: keep the UTF-8 reading
    return decodeWith(gb18030, bytes);
}

} // namespace

QString ListingDecoder::decode(QByteArrayView bytes) {
    QString text;
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        QStringDecoder decoder(QStringConverter::Utf8);
        text = decodeWith(decoder, bytes.sliced(3));
    } else if (startsWith(bytes, {0xFF, 0xFE})) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        text = decodeWith(decoder, bytes.sliced(2));
    } else if (startsWith(bytes, {0xFE, 0xFF})) {
        QStringDecoder decoder(QStringConverter::Utf16BE);
        text = decodeWith(decoder, bytes.sliced(2));
    } else {
        text = decodeUnmarked(bytes);
    }
    if (text.contains(QChar(u'\0')))
        text.remove(QChar(u'\0'));
    return text;
}

} // namespace qarlin
