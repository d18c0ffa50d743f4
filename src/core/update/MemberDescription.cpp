/*
 * Turns raw ZIP directory fields into display-ready values: name bytes into text, and
 * host-dependent attribute bits into one common set of flags.
 */
#include "core/update/MemberDescription.h"

#include "core/update/ArchiveReader.h"

#include <QStringDecoder>

namespace qarlin::zip {

namespace {

bool isValidUtf8(QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end an error too; hasError() means something only
    // after the conversion has run.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString ignored = utf8(bytes);
    return !utf8.hasError();
}

} // namespace

QString decodeName(QByteArrayView bytes, std::uint32_t flag) {
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);
    // The flag skips the check, so flagged but malformed bytes come out with replacement
    // characters, not as GB18030.
    if ((flag & flagUtf8Name) != 0 || isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
    if (!gb18030.isValid())
        return QString::fromUtf8(bytes);
    return gb18030(bytes);
}

std::uint32_t attributesOf(std::uint32_t versionMadeBy, std::uint32_t external) {
    const std::uint32_t host = (versionMadeBy >> 8) & 0xffU;
    if (host == 0 || host == 7 || host == 11 || host == 14)
        return external &
               (attributeReadOnly | attributeHidden | attributeSystem | attributeDirectory | attributeArchive);
    std::uint32_t attributes = attributeArchive;
    if ((external & 0x40000000U) != 0)
        attributes |= attributeDirectory;
    // The high 16 bits hold a Unix mode, and this is its owner-write bit: 0100444 gives
    // 0x81240000, so read-only; 0100644 gives 0x81a40000, so writable.
    if ((external & 0x800000U) == 0)
        attributes |= attributeReadOnly;
    return attributes;
}

} // namespace qarlin::zip
