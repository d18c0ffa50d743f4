#pragma once

#include <QByteArray>
#include <QString>

namespace qarlin::test {

// `text` in GB18030, the encoding of older listings and archive member names.
QByteArray gb18030(const QString& text);

} // namespace qarlin::test
