// The language of qarlin-cli's own sentences follows the message locale of the environment.
#include "CliRunner.h"

#include "cli/CliTranslation.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qarlin::cli::CliTranslation;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::TempDataFolder;

namespace {

// The three values come in order of precedence, and an empty one counts as not set. With lcAll "C"
// and lang "zh_CN.UTF-8", for instance, the expected language is "en".
struct LocaleCase {
    const char* name;
    QByteArray lcAll;
    QByteArray lcMessages;
    QByteArray lang;
    const char16_t* language;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// a dump of its bytes. It has to stay in the namespace of the type.
void PrintTo(const LocaleCase& c, std::ostream* os) {
    *os << c.name;
}

class CliLanguageChoice : public ::testing::TestWithParam<LocaleCase> {};

// Calls languageFor directly, with no process or real environment involved, so a failure here lies
// in the choice itself and not in how the variables reach the program.
TEST_P(CliLanguageChoice, FirstNonEmptyVariableDecides) {
    const LocaleCase& c = GetParam();
    EXPECT_EQ(CliTranslation::languageFor(c.lcAll, c.lcMessages, c.lang), QString::fromUtf16(c.language));
}

// The rows fix two rules. Every Chinese locale, whatever its region, encoding or modifier, gives
// zh_CN, and the language part must be exactly "zh": "zha_CN" gives "en", so comparing a prefix
// would not do. The names become part of the test names, which allow letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, CliLanguageChoice,
    ::testing::Values(LocaleCase{"nothing_set", "", "", "", u"en"}, LocaleCase{"c", "", "", "C", u"en"},
                      LocaleCase{"posix", "", "", "POSIX", u"en"}, LocaleCase{"english", "", "", "en_US.UTF-8", u"en"},
                      LocaleCase{"mainland", "", "", "zh_CN.UTF-8", u"zh_CN"},
                      LocaleCase{"taiwan_big5", "", "", "zh_TW.Big5", u"zh_CN"},
                      LocaleCase{"bare_language", "", "", "zh", u"zh_CN"},
                      LocaleCase{"modifier", "", "", "zh@pinyin", u"zh_CN"},
                      LocaleCase{"another_language_starting_zh", "", "", "zha_CN", u"en"},
                      LocaleCase{"lc_all_before_lang", "C", "", "zh_CN.UTF-8", u"en"},
                      LocaleCase{"lc_all_before_lc_messages", "zh_SG.UTF-8", "C", "C", u"zh_CN"},
                      LocaleCase{"lc_messages_before_lang", "", "zh_HK.UTF-8", "en_GB.UTF-8", u"zh_CN"},
                      LocaleCase{"english_messages_in_chinese_locale", "", "C.UTF-8", "zh_CN.UTF-8", u"en"}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

struct SentenceCase {
    const char* name;
    QString lcMessages; // null: unset
    QString lang;
    // Only the start of the sentence after "qarlin-cli: ", so a row can stop before the rest of a
    // list that may grow.
    const char16_t* error;
    // A row that leaves this out runs a command that does not exist, which is enough to get a
    // sentence.
    QStringList arguments = {u"frobnicate"_s};
};

void PrintTo(const SentenceCase& c, std::ostream* os) {
    *os << c.name;
}

class CliLanguageOfSentences : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(CliLanguageOfSentences, ErrorsAreReportedInTheChosenLanguage) {
    const SentenceCase& c = GetParam();
    const TempDataFolder data;
    CliRunner runner;
    // The runner sets LC_ALL=C.UTF-8 for its runs, and that would outrank the two variables under
    // test. The null value removes it.
    runner.setVariable(u"LC_ALL"_s, QString());
    runner.setVariable(u"LC_MESSAGES"_s, c.lcMessages);
    runner.setVariable(u"LANG"_s, c.lang);
    const CliRun run = runner.run(QStringList{u"--data-dir"_s, data.path()} + c.arguments);
    ASSERT_TRUE(run.finished);
    // The rows cover different kinds of error, so the test asks for failure and no particular
    // status.
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errText().startsWith(u"qarlin-cli: "_s + QString::fromUtf16(c.error)))
        << run.errText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliLanguageOfSentences,
    ::testing::Values(
        SentenceCase{"chinese", QString(), u"zh_CN.UTF-8"_s, u"没有命令“frobnicate”；可用的命令有 week, "},
        SentenceCase{"english", QString(), u"C"_s, u"there is no command \"frobnicate\"; the commands are week, "},
        SentenceCase{"english_messages", u"C.UTF-8"_s, u"zh_CN.UTF-8"_s, u"there is no command \"frobnicate\""},
        SentenceCase{"chinese_unknown_channel",
                     QString(),
                     u"zh_CN.UTF-8"_s,
                     u"没有频道“NOSUCH”；最接近的有：CCTV-1、",
                     {u"listings"_s, u"NOSUCH"_s}}),
    [](const ::testing::TestParamInfo<SentenceCase>& info) { return std::string(info.param.name); });

} // namespace
