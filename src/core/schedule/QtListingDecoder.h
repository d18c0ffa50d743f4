#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace qarlin {

// The listing decoder built on Qt's converters alone: what ListingDecoder falls back to for
// anything its fast path leaves alone, and the reference its output is tested against.
class QtListingDecoder final {
public:
    static void decode(QByteArrayView bytes, QString& text);
};

// One line of a file without a byte order mark, as QtListingDecoder reads it: UTF-8 when the
// line is valid UTF-8, otherwise GB18030 (when Qt has a converter for it).
class QtLineDecoder final {
public:
    QtLineDecoder();
    void decode(QByteArrayView line, QString& text);

private:
    QStringDecoder m_utf8;
    QStringDecoder m_gb18030;
};

} // namespace qarlin
