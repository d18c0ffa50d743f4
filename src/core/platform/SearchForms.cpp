/*
 * Turns a text into a folded string and tokens that index one shared key array, and caches the
 * result under the unfolded text. Lookups go through of(), which calls build() on a miss or when
 * pinyin is newly asked for. build() starts from folded(), so tokens are cut from simplified
 * characters.
 */
#include "core/platform/SearchForms.h"

#include "core/platform/TextScan.h"

#include <QChar>

namespace qarlin {

namespace {

enum class RunKind { None, Letters, Digits };

RunKind runKindOf(char32_t c) {
    if (QChar::isLetter(c))
        return RunKind::Letters;
    if (QChar::isNumber(c))
        return RunKind::Digits;
    return RunKind::None;
}

} // namespace

SearchForms::SearchForms() = default;
SearchForms::~SearchForms() = default;

const SearchableText& SearchForms::of(QStringView text, bool withPinyin) {
    const auto known = m_kept.find(text);
    if (known == m_kept.end())
        return m_kept.emplace(text.toString(), build(text, withPinyin)).first->second;
    // An entry with pinyin also serves searches without it. The upgrade overwrites the entry in
    // place, so references handed out earlier now see the new forms.
    if (withPinyin && !known->second.withPinyin)
        known->second = build(text, true);
    return known->second;
}

QString SearchForms::folded(QStringView text) {
    const QString compatible = foldedText(text);
    QString result;
    result.reserve(compatible.size());
    // Walks whole code points, so a character stored as a surrogate pair is looked up as one.
    for (const char32_t c : compatible.toUcs4()) {
        if (HanTransliterator::isHan(c))
            result.append(m_han.simplified(c));
        else
            result.append(QString::fromUcs4(&c, 1));
    }
    return result;
}

SearchableText SearchForms::build(QStringView text, bool withPinyin) {
    SearchableText forms;
    forms.folded = folded(text);
    forms.withPinyin = withPinyin;
    RunKind run = RunKind::None;
    for (const char32_t c : forms.folded.toUcs4()) {
        const auto begin = static_cast<std::uint32_t>(forms.keys.size());
        if (HanTransliterator::isHan(c)) {
            run = RunKind::None;
            const QString syllable = withPinyin ? m_han.pinyin(c) : QString();
            for (QChar letter : syllable)
                forms.keys.push_back(letter.unicode());
            // Without pinyin the length is 0, but the token still stands for its character.
            forms.tokens.push_back({begin, static_cast<std::uint32_t>(syllable.size()), c});
            continue;
        }
        const RunKind kind = runKindOf(c);
        if (kind == RunKind::None) {
            run = RunKind::None;
            continue;
        }
        // A change of kind starts a token: "cctv5" gives {0, 4} and {4, 1}. Separators reset the
        // run, so "a b" gives two tokens.
        if (kind != run)
            forms.tokens.push_back({begin, 0, 0});
        run = kind;
        forms.keys.push_back(c);
        ++forms.tokens.back().length;
    }
    return forms;
}

void SearchForms::clear() {
    m_kept.clear();
}

} // namespace qarlin
