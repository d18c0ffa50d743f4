#pragma once

#include <QHash>
#include <QString>

#include <memory>

namespace qarlin {

// ICU's transliterators for Chinese characters, one character at a time: the simplified form of
// a traditional character and the pinyin of a character. Answers are kept, so each character
// costs ICU's time once (Han-Latin takes about 13 µs a character and 0.1–0.2 s to open; each is
// opened at the first question that needs it).
//
//   HanTransliterator han;
//   han.simplified(U'聞') == u"闻";   han.pinyin(U'闻') == u"wen";   han.pinyin(U'绿') == u"lü"
//
// One thread at a time: ICU's transliterators keep state while they run.
class HanTransliterator final {
public:
    HanTransliterator();
    ~HanTransliterator();
    HanTransliterator(const HanTransliterator&) = delete;
    HanTransliterator& operator=(const HanTransliterator&) = delete;

    // Whether `c` is a Chinese character (Unicode's Han script).
    static bool isHan(char32_t c);

    // The simplified form of the Han character `c`; `c` itself when it has none (or ICU's data
    // is missing).
    QString simplified(char32_t c);

    // The pinyin of the Han character `c` in lower case without tone marks ("ü" stays); empty
    // when ICU reads it as no Latin syllable.
    QString pinyin(char32_t c);

private:
    // One of ICU's transliterators, opened at its first use (ICU's types stay in the source).
    class Lazy;

    std::unique_ptr<Lazy> m_toSimplified;
    std::unique_ptr<Lazy> m_toLatin;
    QHash<char32_t, QString> m_simplified;
    QHash<char32_t, QString> m_pinyin;
};

} // namespace qarlin
