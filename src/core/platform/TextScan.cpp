/*
 * Trims, folds and compares texts and reads numbers from them, with no state shared between calls.
 * The trimming and number scans walk a view by index, each with its own set of white space. The
 * trimmed result is a view into the caller's text, which must outlive it.
 */
#include "core/platform/TextScan.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace qarlin {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

// The range from tab to carriage return also takes in vertical tab and form feed, which isBlank
// leaves alone.
bool isSpaceForNumber(QChar c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

QStringView trimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString foldedText(QStringView text) {
    return text.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
}

LeadingNumber leadingNumber(QStringView text, qsizetype from) {
    qsizetype i = from;
    while (i < text.size() && isSpaceForNumber(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype digits = i;
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Clamping on each digit keeps the next multiplication within 64 bits. The cap is one
        // above the limit because the negative range reaches one further: "-2147483648" is exact,
        // while "2147483648" gives 2147483647.
        if (value > limit + 1)
            value = limit + 1; // saturate; digits keep being consumed
    }
    // A lone sign or mere white space counts as no number, so the end goes back to `from`.
    if (i == digits)
        return {0, from};
    if (negative)
        return {static_cast<long>(-value), i};
    return {static_cast<long>(value > limit ? limit : value), i};
}

int editDistance(QStringView a, QStringView b) {
    // Only one row of the distance table is kept: row[j] is the distance from the part of `a` read
    // so far to the first j characters of `b`.
    std::vector<int> row(static_cast<std::size_t>(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Saves the previous row's left neighbour before it is overwritten.
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[static_cast<std::size_t>(j)];
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[static_cast<std::size_t>(j)] =
                std::min({above + 1, row[static_cast<std::size_t>(j - 1)] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row.back();
}

} // namespace qarlin
