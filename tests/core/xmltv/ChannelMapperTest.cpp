/*
 * Checks how guide channels, given by an id and a list of display names, are matched to catalog
 * names. A parameterised table runs the built-in matching with no user file loaded, and one
 * further test gives two names that point to different channels. The remaining tests load small
 * user files from a temporary folder and check which rule wins, what is rejected and which source
 * the match reports.
 */
#include "core/xmltv/ChannelMapper.h"
#include "core/schedule/ChannelCatalog.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

using namespace qarlin;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;

namespace {

struct MappingCase {
    const char16_t* id;
    const char16_t* name;     // nullptr: none
    const char16_t* expected; // catalog name; u"" none; u"?" ambiguous
};

class BuiltInMapping : public ::testing::TestWithParam<MappingCase> {
protected:
    ChannelCatalog m_catalog;
};

TEST_P(BuiltInMapping, FindsTheCatalogChannelOrRefusesToGuess) {
    const ChannelMapper mapper(m_catalog);
    const MappingCase& c = GetParam();
    // A null name gives an empty list, so the id alone has to match, as with cctv1.cn. The last
    // table row instead passes a list holding one empty name.
    const QStringList names = c.name == nullptr ? QStringList() : QStringList{QString::fromUtf16(c.name)};
    const ChannelMatch match = mapper.match(QString::fromUtf16(c.id), names);
    const QString expected = QString::fromUtf16(c.expected);
    if (expected == u"?") {
        EXPECT_TRUE(match.isAmbiguous());
        EXPECT_FALSE(match.isMapped());
    } else {
        // An expected u"" demands an empty catalogName that is not ambiguous either: CCTV17 is
        // simply unknown, while CCTV4 fits several channels.
        EXPECT_EQ(match.catalogName, expected);
        EXPECT_FALSE(match.isAmbiguous());
    }
}

// Near misses matter as much as hits: CCTV5+ must stay unmapped rather than fall back to CCTV-5.
INSTANTIATE_TEST_SUITE_P(
    Table, BuiltInMapping,
    ::testing::Values(MappingCase{u"1", u"CCTV1", u"CCTV-1"}, MappingCase{u"1", u"CCTV-1", u"CCTV-1"},
                      MappingCase{u"1", u"CCTV 1", u"CCTV-1"}, MappingCase{u"cctv1.cn", nullptr, u"CCTV-1"},
                      MappingCase{u"x", u"cctv1", u"CCTV-1"}, MappingCase{u"x", u"ＣＣＴＶ－１", u"CCTV-1"},
                      MappingCase{u"x", u"CCTV1 HD", u"CCTV-1"}, MappingCase{u"x", u"CCTV-1高清", u"CCTV-1"},
                      MappingCase{u"x", u"CCTV1 4K", u"CCTV-1"},
                      // The catalog has a channel of that name: the suffix is no quality mark.
                      MappingCase{u"x", u"CCTV高清", u"CCTV-高清"}, MappingCase{u"x", u"CCTV9", u"CCTV-9"},
                      MappingCase{u"x", u"CCTV-9（英）", u"CCTV-9（英）"},
                      MappingCase{u"x", u"CCTV-9(英)", u"CCTV-9（英）"}, MappingCase{u"x", u"CCTV4", u"?"},
                      MappingCase{u"x", u"CCTV4 HD", u"?"}, MappingCase{u"x", u"CCTV4欧洲", u"CCTV-4（欧洲）"},
                      MappingCase{u"x", u"湖南卫视", u"湖南卫视"}, MappingCase{u"x", u"江苏卫视", u"江苏电视台"},
                      MappingCase{u"x", u"风云足球", u"CCTV-风云足球"},
                      MappingCase{u"x", u"高尔夫网球", u"CCTV-高尔夫·网球"}, MappingCase{u"x", u"CETV1", u"CETV-1"},
                      MappingCase{u"x", u"CCTV5+", u""}, MappingCase{u"x", u"CCTV17", u""},
                      MappingCase{u"x", u"海峡卫视", u""}, MappingCase{u"", u"", u""}));

TEST(ChannelMapping, NamesThatDisagreeAreAmbiguous) {
    const ChannelCatalog catalog;
    const ChannelMapper mapper(catalog);
    const ChannelMatch match = mapper.match(u"x"_s, {u"CCTV1"_s, u"CCTV2"_s});
    EXPECT_TRUE(match.isAmbiguous());
    // QStringList equality is sensitive to order, so the candidates must follow the order of the
    // names.
    EXPECT_EQ(match.candidates, (QStringList{u"CCTV-1"_s, u"CCTV-2"_s}));
}

TEST(ChannelMapping, UserFileOverridesByIdThenNameAndCanIgnore) {
    const ChannelCatalog catalog;
    const TempDataFolder folder;
    // The three entries are keyed by an id, by a name and by a name with nothing after the equals
    // sign, which means ignore. The full-width key with a space must still match CCTV2.
    const QString path = folder.write(u"xmltv-channels.ini"_s, "# my guide\n[channels]\n"
                                                               "4 = CCTV-4（亚洲）\n"
                                                               "ＣＣＴＶ 2 = CCTV-3\n"
                                                               "湖南卫视 =\n");
    ChannelMapper mapper(catalog);
    QString error;
    ASSERT_TRUE(mapper.loadUserFile(path, &error)) << error.toStdString();

    // The name CCTV4 alone would be ambiguous; the entry for id 4 settles it.
    const ChannelMatch byId = mapper.match(u"4"_s, {u"CCTV4"_s});
    EXPECT_EQ(byId.catalogName, u"CCTV-4（亚洲）"_s);
    EXPECT_EQ(byId.source, ChannelMatch::Source::UserId);
    // Id 2 has no entry, so the name entry applies and beats the built-in CCTV-2.
    const ChannelMatch byName = mapper.match(u"2"_s, {u"CCTV2"_s});
    EXPECT_EQ(byName.catalogName, u"CCTV-3"_s);
    EXPECT_EQ(byName.source, ChannelMatch::Source::UserName);
    const ChannelMatch ignored = mapper.match(u"27"_s, {u"湖南卫视"_s});
    EXPECT_TRUE(ignored.ignored);
    EXPECT_FALSE(ignored.isMapped());
    EXPECT_EQ(mapper.match(u"1"_s, {u"CCTV1"_s}).source, ChannelMatch::Source::BuiltIn);
}

TEST(ChannelMapping, UserFileErrorsNameTheLine) {
    const ChannelCatalog catalog;
    const TempDataFolder folder;
    struct Bad {
        QByteArray text;
        QString says;
    };
    // Line numbers count from 1. A target must be spelled exactly as in the catalog: half-width
    // brackets are refused here, though built-in matching accepts them in guide names.
    for (const Bad& bad : {Bad{"1 = CCTV-1\nno equals sign\n", u"line 2"_s},
                           Bad{"1 = CCTV-4(亚洲)\n", u"is no catalog channel"_s}, Bad{"= CCTV-1\n", u"line 1"_s}}) {
        ChannelMapper mapper(catalog);
        QString error;
        EXPECT_FALSE(mapper.loadUserFile(folder.write(u"map.ini"_s, bad.text), &error));
        EXPECT_TRUE(error.contains(bad.says)) << error.toStdString();
    }
    ChannelMapper mapper(catalog);
    QString error;
    // A missing user file counts as success, since having one is optional.
    EXPECT_TRUE(mapper.loadUserFile(folder.filePath(u"missing.ini"_s), &error));
}

} // namespace
