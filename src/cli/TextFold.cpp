/*
 * Folds text by applying NFKC normalization first, then case folding.
 */
#include "cli/TextFold.h"

namespace qarlin::cli {

QString foldedText(QStringView text) {
    return text.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
}

} // namespace qarlin::cli
