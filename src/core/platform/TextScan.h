#pragma once

// Small scans over listing and bookings texts, shared by the parsers of every layer.
//
//   trimBlanks(u" 新闻 \n")            == u"新闻"
//   leadingNumber(u"2011/4/11", 5)     == {11, 7}
//   foldedText(u"ＣＣＴＶ")             == u"cctv"

#include <QString>
#include <QStringView>

namespace qarlin {

// 0 to 9, and no other digit.
constexpr bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// `text` without the blanks a listing line or a rule's title piece may carry at either end:
// spaces, tabs and line feeds only (a full-width space belongs to the text).
QStringView trimBlanks(QStringView text);

struct LeadingNumber {
    long value = 0;
    // Where the number ends; `from` itself when there are no digits.
    qsizetype end = 0;
};

// The decimal number at `from`, read as wcstol reads one: white space, an optional sign, digits.
// Without digits the value is 0; the value saturates at the 32-bit range, and all digits are
// consumed.
LeadingNumber leadingNumber(QStringView text, qsizetype from);

// The text with compatibility forms (full-width letters, digits and brackets) and letter case
// folded away, so that what a user types or a guide spells matches what a listing file spells.
QString foldedText(QStringView text);

// The number of characters to insert, remove or replace to make `a` into `b` (Levenshtein).
int editDistance(QStringView a, QStringView b);

} // namespace qarlin
