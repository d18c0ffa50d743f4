#include "cli/CliTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

// "zh", "zh_TW", "zh_CN.UTF-8", "zh@pinyin", but not "zhx" or "C".
bool isChinese(const QByteArray& locale) {
    if (!locale.startsWith("zh"))
        return false;
    const char next = locale.size() > 2 ? locale.at(2) : '_';
    return next == '_' || next == '.' || next == '@';
}

} // namespace

QString CliTranslation::languageFor(const QByteArray& lcAll, const QByteArray& lcMessages, const QByteArray& lang) {
    const QByteArray& locale = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
    return isChinese(locale) ? u"zh_CN"_s : u"en"_s;
}

void CliTranslation::install() {
    const QString language = languageFor(qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG"));
    // English is the source language; its file holds only the plural forms ("1 programme").
    if (m_texts.load(u":/i18n/qarlin-cli_"_s + language + u".qm"_s))
        QCoreApplication::installTranslator(&m_texts);
    if (language != u"en" &&
        m_qtTexts.load(u"qtbase_"_s + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qtTexts);
}

} // namespace qarlin::cli
