#pragma once

#include <QString>
#include <QStringView>

namespace qarlin::cli {

// The text with compatibility forms (full-width letters, digits and brackets) and letter case
// folded away, so that what a user types matches what a listing file spells: "ＣＣＴＶ" and
// "cctv" fold alike.
QString foldedText(QStringView text);

} // namespace qarlin::cli
