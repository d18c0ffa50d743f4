#pragma once

#include <QByteArrayView>
#include <QString>

namespace qarlin {

// Turns the bytes of a listing file into text. Accepted: UTF-8 with or without a byte order
// mark, UTF-16 LE/BE with a byte order mark, and GB18030 (a superset of GBK) for the lines of a
// file without a mark that are not valid UTF-8 (decided per line). NUL characters are dropped: they carry nothing a
// listing row could use.
class ListingDecoder final {
public:
    static QString decode(QByteArrayView bytes);
    // The same into `text`, reusing its storage (the loader decodes 93 files in a row).
    static void decode(QByteArrayView bytes, QString& text);
};

} // namespace qarlin
