// The user's own channels: the file as a user writes it, what is refused, and the catalog and
// channel list built from it.
#include "core/schedule/UserChannelFile.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ChannelList.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace qarlin;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;

namespace {

// Joins each display name to its file name, so that one list comparison checks the order, the name
// and the number behind the file: channel 7 reads as "东方卫视=more-7.txt".
QStringList namesOf(const std::vector<UserChannel>& channels) {
    QStringList names;
    for (const UserChannel& channel : channels)
        names.append(channel.displayName + u'=' + channel.fileName());
    return names;
}

// A refused line doesn't fail the read: read() still returns true, the good lines around it are
// kept, and the refusal shows up only in problems().
TEST(UserChannelFile, ReadsGoodLinesInTheirOrderAndNamesEachRefusedLine) {
    const TempDataFolder folder;
    const QString path =
        folder.write(u"channels.ini"_s,
                     "# mine\n"
                     "7 = 东方卫视\n"
                     "2 = CCTV-17\n"
                     "\n"
                     "3 = cctv-1\n"       // line 5: a catalog name, letter case aside
                     "4 = ＣＣＴＶ－１\n" // line 6: the same in full-width forms
                     "2 = 广东卫视\n"     // line 7: number taken
                     "5 = 东方卫视\n"     // line 8: name taken
                     "6 = [收藏频道]\n"   // line 9: the rules' channel texts
                     "0 = 零号\n"         // line 10: number out of range
                     "深圳卫视\n"         // line 11: no number
                     "8 =\n"              // line 12: no name
                     "9 = 四十一个字四十一个字四十一个字四十一个字四十一个字四十一个字四十一个字四十一个字四\n"
                     "10 = 黑龙江卫视\n");
    UserChannelFile file(path);
    ASSERT_TRUE(file.read());
    // The order is that of the file (7, 2, 10), not of the numbers. Where a number or name comes
    // twice, the first line keeps it, so 2 stays with CCTV-17.
    EXPECT_EQ(namesOf(file.channels()),
              (QStringList{u"东方卫视=more-7.txt"_s, u"CCTV-17=more-2.txt"_s, u"黑龙江卫视=more-10.txt"_s}));
    QStringList lines;
    // A problem text without this pattern captures an empty string, which makes the comparison
    // below fail instead of being skipped.
    const QRegularExpression line(u" line (\\d+): "_s);
    for (const QString& problem : file.problems())
        lines.append(line.match(problem).captured(1));
    EXPECT_EQ(lines, (QStringList{u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s, u"11"_s, u"12"_s, u"13"_s}));
}

TEST(UserChannelFile, AddTakesTheNextNumberAndWriteReadsBackTheSame) {
    const TempDataFolder folder;
    const QString path = folder.filePath(u"config/channels.ini"_s);
    UserChannelFile file(path);
    ASSERT_TRUE(file.read()); // missing: empty
    EXPECT_TRUE(file.channels().empty());
    EXPECT_TRUE(file.add(u"东方卫视"_s));
    EXPECT_TRUE(file.add(u"CCTV-5+"_s));
    // The refused names come before write(), so the list read back also shows that they left
    // nothing behind.
    EXPECT_FALSE(file.add(u"湖南卫视"_s)) << "a catalog channel";
    EXPECT_FALSE(file.add(u"东方卫视"_s)) << "already there";
    EXPECT_FALSE(file.add(u"a\u0007b"_s)) << "a control character";
    ASSERT_TRUE(file.write()) << file.errorText().toStdString();

    // A second object has only the file to go by, so this checks what was written and not what the
    // first one still holds.
    UserChannelFile again(path);
    ASSERT_TRUE(again.read());
    EXPECT_TRUE(again.problems().isEmpty());
    EXPECT_EQ(namesOf(again.channels()), (QStringList{u"东方卫视=more-1.txt"_s, u"CCTV-5+=more-2.txt"_s}));
}

TEST(UserChannelFile, CatalogKeepsItsNinetyThreeFirstAndListsTheFavouritesInWalkOrder) {
    // The numbers run 4, 1 on purpose: the catalog keeps the order given, while the number still
    // decides the file name.
    const std::vector<UserChannel> more{{4, u"东方卫视"_s}, {1, u"CCTV-17"_s}};
    ChannelCatalog catalog(more);
    ASSERT_EQ(catalog.groups().size(), 30u);
    EXPECT_EQ(catalog.groups().back().name, u"更多频道"_s);
    QStringList walked;
    catalog.forEachChannel([&](const Channel& channel) { walked.append(channel.displayName); });
    // 93 built-in channels and 2 of the user's. It must be an ASSERT, since first(93) and last(2)
    // below need that many items.
    ASSERT_EQ(walked.size(), 95);
    const ChannelCatalog plain;
    QStringList builtIn;
    plain.forEachChannel([&](const Channel& channel) { builtIn.append(channel.displayName); });
    EXPECT_EQ(walked.first(93), builtIn);
    EXPECT_EQ(walked.last(2), (QStringList{u"东方卫视"_s, u"CCTV-17"_s}));
    EXPECT_EQ(catalog.findChannel(u"CCTV-17")->fileName, u"more-1.txt"_s);
    EXPECT_TRUE(catalog.isUserChannel(*catalog.findChannel(u"东方卫视")));
    EXPECT_FALSE(catalog.isUserChannel(*catalog.findChannel(u"CETV-3")));

    // Favourites come in walk order whatever order the settings give; an unknown name is kept.
    ChannelList list(catalog, {u"东方卫视"_s, u"已删除的频道"_s, u"CCTV-2"_s});
    QStringList favourites;
    for (const Channel* channel : list.favourites())
        favourites.append(channel->displayName);
    EXPECT_EQ(favourites, (QStringList{u"CCTV-2"_s, u"东方卫视"_s}));
    EXPECT_TRUE(list.setFavourite(*catalog.findChannel(u"CCTV-17"), true));
    EXPECT_FALSE(list.setFavourite(*catalog.findChannel(u"CCTV-17"), true)) << "no change";
    EXPECT_TRUE(list.setFavourite(*catalog.findChannel(u"CCTV-2"), false));
    // Known names follow the walk, and the unknown one moves from second place in the settings to
    // the end.
    EXPECT_EQ(list.favouriteNames(), (QStringList{u"东方卫视"_s, u"CCTV-17"_s, u"已删除的频道"_s}));
    EXPECT_EQ(list.channels().size(), 95u);
}

} // namespace
