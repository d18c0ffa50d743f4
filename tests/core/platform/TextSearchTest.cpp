#include "core/platform/TextSearch.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

using namespace qarlin;

namespace {

struct MatchCase {
    const char16_t* query;
    const char16_t* text;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.query).toStdString() << "\" in \"" << QString::fromUtf16(c.text).toStdString()
        << '"';
}

class TextSearchMatch : public ::testing::TestWithParam<MatchCase> {
protected:
    static SearchForms& forms() {
        static SearchForms shared; // ICU's transliterators open once for the whole table
        return shared;
    }
};

TEST_P(TextSearchMatch, FindsWhatTheUserMeant) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(TextSearch(QStringView(c.query), forms()).matches(QString::fromUtf16(c.text)), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    FoldedText, TextSearchMatch,
    ::testing::Values(MatchCase{u"nba", u"NBA常规赛", true}, MatchCase{u"ＮＢＡ", u"nba常规赛", true},
                      MatchCase{u"NBA", u"ＮＢＡ直播", true}, MatchCase{u"  新闻 ", u"朝闻天下新闻", true},
                      MatchCase{u"cctv-5", u"CCTV-5体育", true}, MatchCase{u"新闻", u"朝闻天下", false},
                      MatchCase{u"世界", u"动物世界", true}, MatchCase{u"世界杯", u"动物世界", false}));

// Traditional characters in the search text or in the text find the simplified ones and back.
INSTANTIATE_TEST_SUITE_P(SimplifiedAndTraditional, TextSearchMatch,
                         ::testing::Values(MatchCase{u"新聞", u"新闻联播", true}, MatchCase{u"新闻", u"新聞聯播", true},
                                           MatchCase{u"動物", u"动物世界", true}, MatchCase{u"臺灣", u"台湾新闻", true},
                                           MatchCase{u"體育", u"CCTV-5体育", true},
                                           MatchCase{u"聯播", u"新闻周刊", false}));

INSTANTIATE_TEST_SUITE_P(Pinyin, TextSearchMatch,
                         ::testing::Values(
                             // Whole syllables, with or without spaces, from any character on.
                             MatchCase{u"xinwenlianbo", u"新闻联播", true},
                             MatchCase{u"xin wen lian bo", u"新闻联播", true}, MatchCase{u"lianbo", u"新闻联播", true},
                             MatchCase{u"XinWen", u"晚间新闻", true}, MatchCase{u"xinwen", u"新聞聯播", true},
                             // Initials, and syllables cut short anywhere.
                             MatchCase{u"xwlb", u"新闻联播", true}, MatchCase{u"xinwlb", u"新闻联播", true},
                             MatchCase{u"xwlianb", u"新闻联播", true}, MatchCase{u"zhib", u"NBA直播", true},
                             MatchCase{u"zhb", u"NBA直播", true},
                             // ü typed as u or v.
                             MatchCase{u"lvse", u"绿色家园", true}, MatchCase{u"luse", u"绿色家园", true},
                             // Syllables out of order, skipped, or not of the text.
                             MatchCase{u"wenxin", u"新闻联播", false}, MatchCase{u"xwzk", u"新闻联播", false},
                             MatchCase{u"xlb", u"新闻联播", false}, MatchCase{u"xinwenz", u"新闻联播", false},
                             // A space parts syllables: it cannot fall inside one.
                             MatchCase{u"xi nwen", u"新闻联播", false},
                             // No piece is matched from its middle.
                             MatchCase{u"inwen", u"新闻联播", false}, MatchCase{u"enlb", u"新闻联播", false}));

// Latin words and digits beside Chinese characters: a run is typed whole, the last one may be cut.
INSTANTIATE_TEST_SUITE_P(
    MixedLatin, TextSearchMatch,
    ::testing::Values(MatchCase{u"nbazb", u"NBA直播", true}, MatchCase{u"nba zhibo", u"NBA直播", true},
                      MatchCase{u"ＮＢＡｚｂ", u"NBA直播", true}, MatchCase{u"cctv5ty", u"CCTV-5体育", true},
                      MatchCase{u"cctv 5 tiyu", u"CCTV-5体育", true}, MatchCase{u"d1j", u"第1集", true},
                      MatchCase{u"新闻lb", u"新闻联播", true}, MatchCase{u"xw联播", u"新聞聯播", true},
                      MatchCase{u"nzb", u"NBA直播", false}, MatchCase{u"ctv5", u"CCTV-5体育", false},
                      MatchCase{u"nbab", u"NBA直播", false}, MatchCase{u"cctv6ty", u"CCTV-5体育", false}));

// Nothing to look for finds nothing.
INSTANTIATE_TEST_SUITE_P(Empty, TextSearchMatch,
                         ::testing::Values(MatchCase{u"", u"新闻联播", false}, MatchCase{u" \t", u"新闻 联播", false},
                                           MatchCase{u"-", u"CCTV-5", false}));

TEST(SearchForms, KeepsEachTextsFormsUntilCleared) {
    SearchForms forms;
    // Kept without syllables for a search of characters, they gain them for one of pinyin.
    EXPECT_TRUE(TextSearch(u"新聞", forms).matches(u"新闻联播"_qs));
    const TextSearch search(u"xwlb", forms);
    EXPECT_TRUE(search.matches(u"新闻联播"_qs));
    EXPECT_TRUE(search.matches(u"新闻联播"_qs));
    EXPECT_FALSE(search.matches(u"天气预报"_qs));
    EXPECT_EQ(forms.keptCount(), 2u);
    forms.clear();
    EXPECT_EQ(forms.keptCount(), 0u);
    EXPECT_TRUE(search.matches(u"新闻联播"_qs));
}

} // namespace
