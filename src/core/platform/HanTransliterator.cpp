/*
 * Answers each question from a hash first and asks ICU only on a miss, through a wrapper that
 * opens its transliterator on demand. The raw answer is then tidied: an empty simplified form
 * becomes the character itself, and a reading that is no plain syllable becomes empty. Either
 * result is stored, fallbacks included, so a failure is not asked again.
 */
#include "core/platform/HanTransliterator.h"

#include <QChar>

#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace qarlin {

namespace {

constexpr char16_t combiningDiaeresis = 0x0308;

// "lǜ" -> "lü", "zhòng" -> "zhong": the tone marks go, the diaeresis that tells ü from u stays.
QString withoutToneMarks(const QString& syllable) {
    // Decomposing turns "ǜ" into u, diaeresis and grave, so the grave can be dropped alone.
    const QString decomposed = syllable.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing || c.unicode() == combiningDiaeresis)
            kept.append(c);
    // Recomposing makes "ü" one character again, which isLatinSyllable relies on.
    return kept.normalized(QString::NormalizationForm_C).toCaseFolded();
}

bool isLatinSyllable(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!(c >= u'a' && c <= u'z') && c != u'ü')
            return false;
    return true;
}

} // namespace

class HanTransliterator::Lazy final {
public:
    explicit Lazy(const char* id) : m_id(id) {}

    // `c` transliterated; empty when ICU could not open the transliterator.
    QString of(char32_t c) {
        if (!m_opened) {
            // Set before the attempt, so a transliterator that fails to open is not tried again
            // for every character.
            m_opened = true;
            UErrorCode status = U_ZERO_ERROR;
            m_transliterator.reset(
                icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(m_id), UTRANS_FORWARD, status));
            if (U_FAILURE(status))
                m_transliterator.reset();
        }
        if (!m_transliterator)
            return {};
        // The cast picks the constructor for one code point, so characters outside the 16-bit
        // range work too.
        icu::UnicodeString text(static_cast<UChar32>(c));
        m_transliterator->transliterate(text);
        // The QString copies the characters, because `text` and its buffer end with this call.
        return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    }

private:
    // Only the pointer is kept, so the text must outlive this object; string literals do.
    const char* m_id;
    bool m_opened = false;
    std::unique_ptr<icu::Transliterator> m_transliterator;
};

HanTransliterator::HanTransliterator()
    : m_toSimplified(std::make_unique<Lazy>("Hant-Hans")), m_toLatin(std::make_unique<Lazy>("Han-Latin")) {}

// Defined here because destroying the unique_ptr members needs the complete Lazy type.
HanTransliterator::~HanTransliterator() = default;

bool HanTransliterator::isHan(char32_t c) {
    return QChar::script(c) == QChar::Script_Han;
}

QString HanTransliterator::simplified(char32_t c) {
    const auto known = m_simplified.constFind(c);
    if (known != m_simplified.cend())
        return *known;
    QString form = m_toSimplified->of(c);
    if (form.isEmpty())
        form = QString::fromUcs4(&c, 1);
    m_simplified.insert(c, form);
    return form;
}

QString HanTransliterator::pinyin(char32_t c) {
    const auto known = m_pinyin.constFind(c);
    if (known != m_pinyin.cend())
        return *known;
    QString syllable = withoutToneMarks(m_toLatin->of(c));
    if (!isLatinSyllable(syllable))
        syllable.clear(); // ICU left the character as it was, or could not open
    m_pinyin.insert(c, syllable);
    return syllable;
}

} // namespace qarlin
