#pragma once

#include "core/platform/HanTransliterator.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qarlin {

// One piece of a text as the pinyin match reads it: a Chinese character with its syllable, or a
// run of letters or a run of digits. Its key is keys[begin, begin + length) of its text.
struct SearchToken {
    std::uint32_t begin = 0;
    std::uint32_t length = 0;
    char32_t han = 0; // the simplified character; 0 for a run
};

// A text in the forms a search matches: folded (compatibility forms, letter case and traditional
// characters folded away) and cut into tokens. The characters' syllables are there only when a
// search asked for them (withPinyin); otherwise their keys are empty.
//
//   "ＮＢＡ直播" -> folded "nba直播", tokens nba | 直 zhi | 播 bo
struct SearchableText {
    QString folded;
    std::u32string keys;
    std::vector<SearchToken> tokens;
    bool withPinyin = false;
};

// Builds the searchable forms of texts and keeps them by text, so a week's titles, which recur
// from channel to channel and day to day, are built once and looked up on every later search.
// One thread at a time (ICU's transliterators keep state).
class SearchForms final {
public:
    SearchForms();
    ~SearchForms();
    SearchForms(const SearchForms&) = delete;
    SearchForms& operator=(const SearchForms&) = delete;

    // The forms of `text`, built at the first question and kept until clear(). Pinyin costs ICU's
    // Han-Latin (0.1 s to open), so it is read only for a search that asks for it.
    const SearchableText& of(QStringView text, bool withPinyin);

    // `text` folded as the kept forms are: NFKC, case folding, simplified characters.
    QString folded(QStringView text);

    // The forms of `text`, built afresh and not kept.
    SearchableText build(QStringView text, bool withPinyin);

    // Forgets the kept forms (the texts they were built for are gone).
    void clear();
    std::size_t keptCount() const { return m_kept.size(); }

private:
    // Looked up by views of row texts without copying them.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(QStringView text) const noexcept { return qHash(text); }
    };
    struct TextEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };

    HanTransliterator m_han;
    std::unordered_map<QString, SearchableText, TextHash, TextEqual> m_kept;
};

} // namespace qarlin
