#pragma once

#include "core/platform/SearchForms.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace qarlin {

// What a user's search text matches, in any text (titles, descriptions): a text matches when its
// folded form contains the folded search text (full-width forms, letter case and traditional
// characters aside), or when the search text spells the pinyin of consecutive pieces of it. In
// the pinyin, each Chinese character is typed as its syllable or any start of it (its initial),
// with or without spaces between syllables, a run of letters or digits as a whole (the last
// piece may be a start of one), and a Chinese character as itself; "ü" is typed u or v.
//
//   "新聞" finds 新闻联播;  "xinwen", "xin wen", "xwlb", "xinwlb" find 新闻联播;
//   "nbazb" finds NBA直播;  "cctv5ty" finds CCTV-5体育;  "xwzk" does not find 新闻联播.
//
// The texts' forms come from, and stay in, the SearchForms given (one thread at a time).
class TextSearch final {
public:
    TextSearch(QStringView query, SearchForms& forms);

    // Nothing to look for: blanks and punctuation only. An empty search matches nothing.
    bool isEmpty() const { return m_needle.isEmpty(); }

    bool matches(QStringView text) const;

private:
    // The search text as the pinyin walk reads it; blanks and punctuation become one break.
    struct Unit {
        char32_t c = 0;
        bool isBreak = false;
        bool isHan = false;
    };

    bool matches(const SearchableText& text) const;
    bool spellsPinyinOf(const SearchableText& text) const;
    qsizetype afterBreak(qsizetype at) const;
    void extend(const SearchableText& text, const SearchToken& token, qsizetype from, std::vector<char>& into) const;

    SearchForms& m_forms;
    QString m_needle;
    std::vector<Unit> m_units;
    bool m_typesPinyin = false; // a letter or digit: the texts' syllables are needed
    // The walk's two rows of reached positions, kept between texts.
    mutable std::vector<char> m_reached;
    mutable std::vector<char> m_next;
};

} // namespace qarlin
