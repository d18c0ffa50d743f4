/*
 * Checks the fixed table of channel groups: its size and order, the uniqueness of its names, and
 * the lookup of a channel by display name. Each test makes its own catalog, reads groups by index
 * or walks the channels, and compares them with known entries.
 */
#include "core/schedule/ChannelCatalog.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace qarlin;

TEST(ChannelCatalog, WalksTwentyNineGroupsAndNinetyThreeChannelsInTableOrder) {
    const ChannelCatalog catalog;
    // Stops the test here on a wrong size, since front() and back() of an empty list are
    // undefined.
    ASSERT_EQ(catalog.groups().size(), 29u);
    EXPECT_EQ(catalog.groups().front().name, u"央视");
    EXPECT_EQ(catalog.groups().front().channelCount(), 60);
    EXPECT_EQ(catalog.groups().back().name, u"其它");

    QStringList names;
    // A set drops duplicates, so 93 entries at the end mean that no two channels share a file
    // name.
    QSet<QString> files;
    catalog.forEachChannel([&](const Channel& channel) {
        names << channel.displayName;
        files << channel.fileName;
        EXPECT_FALSE(channel.fileName.isEmpty());
        // A new catalog holds channels without listings: each day's list starts empty.
        for (const DayList& day : channel.days)
            EXPECT_TRUE(day.empty());
    });
    ASSERT_EQ(names.size(), 93);
    EXPECT_EQ(names.front(), u"CCTV-1");
    EXPECT_EQ(names.back(), u"CETV-3");
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 93) << "display names are unique";
    EXPECT_EQ(files.size(), 93) << "file names are unique";
    // The count must agree with the 93 channels the walk really visited.
    EXPECT_EQ(catalog.channelCount(), 93);
}

TEST(ChannelCatalog, GroupsWithNotableMembers) {
    const ChannelCatalog catalog;
    const auto& groups = catalog.groups();
    // Indexes count from 0, so 18 is the nineteenth group. The reference points into the catalog
    // and is valid only while that lives.
    const ChannelGroup& travel = groups[18];
    EXPECT_EQ(travel.name, u"旅游卫视");
    ASSERT_EQ(travel.channelCount(), 1);
    EXPECT_EQ(travel.channels[0].displayName, u"旅游卫视");
    EXPECT_EQ(travel.channels[0].fileName, u"旅游卫视luyou.txt");

    // The last of the 29 groups, the one back() gives in the test above.
    const ChannelGroup& other = groups[28];
    ASSERT_EQ(other.channelCount(), 3);
    EXPECT_EQ(other.channels[0].displayName, u"CETV-1");
    EXPECT_EQ(other.channels[2].displayName, u"CETV-3");
}

struct FindCase {
    const char16_t* query;
    const char16_t* expectedFile; // nullptr: no channel
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.query).toStdString() << '"';
}

class FindChannel : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindChannel, ComparesCodeUnitsExactly) {
    const ChannelCatalog catalog;
    const Channel* channel = catalog.findChannel(QStringView(GetParam().query));
    // A null expected file means that the lookup must miss and return a null pointer.
    if (GetParam().expectedFile == nullptr) {
        EXPECT_EQ(channel, nullptr);
    } else {
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->fileName, QStringView(GetParam().expectedFile));
    }
}

// "CCTV-4(亚洲)" misses because the display name has full-width brackets, although the file name has
// plain ones. "CCTV-9" and "CCTV-9（英）" are separate channels, so matching by prefix would mix them
// up. Case and a trailing space count as well.
INSTANTIATE_TEST_SUITE_P(Table, FindChannel,
                         ::testing::Values(FindCase{u"CCTV-9", u"09.txt"}, FindCase{u"CCTV-9（英）", u"09(英).txt"},
                                           FindCase{u"CCTV-4(亚洲)", nullptr},
                                           FindCase{u"CCTV-4（亚洲）", u"04(亚洲).txt"}, FindCase{u"CCTV-1 ", nullptr},
                                           FindCase{u"cctv-1", nullptr}, FindCase{u"", nullptr},
                                           FindCase{u"CCTV-高尔夫·网球", u"高尔夫·网球.txt"},
                                           FindCase{u"CCTV-证券资讯", u"CCTV证券资讯.txt"},
                                           FindCase{u"湖北卫视", u"湖北卫视hubei.txt"},
                                           FindCase{u"江苏电视台", u"江苏.txt"}, FindCase{u"CETV-3", u"CETV-3.txt"}));

TEST(ChannelCatalog, FindChannelReturnsTheCatalogsOwnChannel) {
    ChannelCatalog catalog;
    Channel* channel = catalog.findChannel(u"CCTV-1");
    ASSERT_NE(channel, nullptr);
    // Comparing addresses proves that no copy is returned: a change made through the pointer is a
    // change to the catalog.
    EXPECT_EQ(channel, &catalog.groups()[0].channels[0]);
}
