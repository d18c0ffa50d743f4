#pragma once

#include <QByteArray>
#include <QString>
#include <QTranslator>

namespace qarlin::cli {

// The language qarlin-cli speaks: Chinese for a Chinese locale, English for every other and for
// none. The locale of message texts is the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty, as POSIX has it; "C" and "POSIX" are English.
class CliTranslation final {
public:
    // "zh_CN" (the one Chinese translation, for zh_CN, zh_TW, zh_HK, zh_SG, …) or "en".
    static QString languageFor(const QByteArray& lcAll, const QByteArray& lcMessages, const QByteArray& lang);

    // Installs the command line's translation (built into the program) and, for Chinese, Qt's own
    // texts (the parser's errors, file errors) as far as the system has them.
    void install();

private:
    QTranslator m_texts;
    QTranslator m_qtTexts;
};

} // namespace qarlin::cli
