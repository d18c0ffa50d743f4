/*
 * Encodes text with a Qt converter chosen by name.
 */
#include "support/TextEncodings.h"

#include <QStringEncoder>

namespace qarlin::test {

QByteArray gb18030(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder(text);
}

} // namespace qarlin::test
