#pragma once

#include <QCoreApplication>

namespace qarlin::cli {

// The command line's own sentences (errors, hints, headings): English source texts, translated
// with Qt Linguist. Write them as CliText::tr("… \"%1\".").arg(value) — whole sentences with
// place markers, never glued from pieces, so a translation can order its words freely.
struct CliText final {
    Q_DECLARE_TR_FUNCTIONS(CliText)
};

} // namespace qarlin::cli
