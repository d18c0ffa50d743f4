#include "core/platform/TextSearch.h"

#include <QChar>

#include <algorithm>

namespace qarlin {

namespace {

bool sameLetter(char32_t typed, char32_t key) {
    return typed == key || (key == U'ü' && (typed == U'u' || typed == U'v'));
}

} // namespace

TextSearch::TextSearch(QStringView query, SearchForms& forms) : m_forms(forms) {
    const QString folded = forms.folded(query);
    for (const char32_t c : folded.toUcs4()) {
        if (HanTransliterator::isHan(c)) {
            m_units.push_back({c, false, true});
        } else if (QChar::isLetterOrNumber(c)) {
            m_units.push_back({c, false, false});
            m_typesPinyin = true;
        } else if (!m_units.empty() && !m_units.back().isBreak) {
            m_units.push_back({0, true, false});
        }
    }
    if (!m_units.empty() && m_units.back().isBreak)
        m_units.pop_back();
    // Blanks at either end are not looked for; inside they are ("a b" is not "ab").
    if (!m_units.empty())
        m_needle = folded.trimmed();
    m_reached.resize(m_units.size() + 1);
    m_next.resize(m_units.size() + 1);
}

bool TextSearch::matches(QStringView text) const {
    return !isEmpty() && matches(m_forms.of(text, m_typesPinyin));
}

bool TextSearch::matches(const SearchableText& text) const {
    if (isEmpty())
        return false;
    return text.folded.contains(m_needle) || spellsPinyinOf(text);
}

qsizetype TextSearch::afterBreak(qsizetype at) const {
    const auto size = static_cast<qsizetype>(m_units.size());
    return at < size && m_units[static_cast<std::size_t>(at)].isBreak ? at + 1 : at;
}

// Marks in `into` every position of the search text that `token` can take it to from `from`.
void TextSearch::extend(const SearchableText& text, const SearchToken& token, qsizetype from,
                        std::vector<char>& into) const {
    const auto size = static_cast<qsizetype>(m_units.size());
    const Unit& first = m_units[static_cast<std::size_t>(from)];
    if (first.isHan) {
        if (token.han == first.c)
            into[static_cast<std::size_t>(from + 1)] = 1;
        return;
    }
    const bool isRun = token.han == 0;
    const auto length = static_cast<qsizetype>(token.length);
    for (qsizetype taken = 1; taken <= length && from + taken <= size; ++taken) {
        const Unit& unit = m_units[static_cast<std::size_t>(from + taken - 1)];
        if (unit.isBreak || unit.isHan ||
            !sameLetter(unit.c, text.keys[token.begin + static_cast<std::size_t>(taken - 1)]))
            return;
        // A syllable may be cut short anywhere; a run only by the end of the search text.
        if (!isRun || taken == length || from + taken == size)
            into[static_cast<std::size_t>(from + taken)] = 1;
    }
}

// Whether the search text, from its start to its end, is typed by consecutive tokens of `text`:
// a walk over the tokens that keeps every position of the search text reachable so far.
bool TextSearch::spellsPinyinOf(const SearchableText& text) const {
    const auto size = static_cast<qsizetype>(m_units.size());
    std::fill(m_reached.begin(), m_reached.end(), 0);
    for (const SearchToken& token : text.tokens) {
        m_reached[0] = 1; // a match may begin at any token
        std::fill(m_next.begin(), m_next.end(), 0);
        for (qsizetype at = 0; at < size; ++at) {
            if (m_reached[static_cast<std::size_t>(at)] == 0)
                continue;
            const qsizetype from = afterBreak(at);
            if (from < size)
                extend(text, token, from, m_next);
        }
        if (m_next[static_cast<std::size_t>(size)] != 0)
            return true;
        std::swap(m_reached, m_next);
    }
    return false;
}

} // namespace qarlin
