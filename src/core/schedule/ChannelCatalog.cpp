/*
 * Builds the groups and channels from two constant tables, then adds one last group for the user's
 * own channels when there are any. The group table says how many channels each group takes, and a
 * single pass hands out the channel rows in that order. Lookups walk the groups from the front, so
 * a fixed channel wins over a user channel of the same name. User channels are told apart by
 * address within the last group, so that group has to stay last.
 */
#include "core/schedule/ChannelCatalog.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace qarlin {

namespace {

struct GroupRow {
    const char16_t* name;
    // The number of consecutive channelTable rows this group takes, starting where the group
    // before it stopped: 央视 takes rows 0 to 59, 北京 rows 60 and 61, 天津 rows 62 to 64.
    int channelCount;
};

struct ChannelRow {
    const char16_t* displayName;
    const char16_t* fileName;
};

// Display names use full-width parentheses and the middle dot; file names use ASCII
// parentheses, and some differ from the display name on purpose.
constexpr GroupRow groupTable[] = {
    {u"央视", 60},    {u"北京", 2},   {u"天津", 3}, {u"重庆", 1}, {u"湖南", 1}, {u"湖北", 1},
    {u"江苏", 1},     {u"江西", 1},   {u"安徽", 1}, {u"浙江", 1}, {u"福建", 1}, {u"四川", 1},
    {u"甘肃", 1},     {u"贵州", 1},   {u"河北", 1}, {u"河南", 1}, {u"吉林", 1}, {u"辽宁", 1},
    {u"旅游卫视", 1}, {u"内蒙古", 1}, {u"宁夏", 1}, {u"青海", 1}, {u"山东", 1}, {u"山西", 1},
    {u"西藏", 1},     {u"厦门", 1},   {u"新疆", 1}, {u"云南", 1}, {u"其它", 3},
};

// Rows stand in group order, so adding or moving one means changing the counts in groupTable too.
// The counts must add up to 93: a larger sum would read past the last row, a smaller one would
// leave the last rows out.
constexpr ChannelRow channelTable[] = {
    {u"CCTV-1", u"01.txt"},
    {u"CCTV-2", u"02.txt"},
    {u"CCTV-3", u"03.txt"},
    {u"CCTV-4（亚洲）", u"04(亚洲).txt"},
    {u"CCTV-4（美洲）", u"04(美洲).txt"},
    {u"CCTV-4（欧洲）", u"04(欧洲).txt"},
    {u"CCTV-5", u"05.txt"},
    {u"CCTV-6", u"06.txt"},
    {u"CCTV-7", u"07.txt"},
    {u"CCTV-8", u"08.txt"},
    {u"CCTV-9", u"09.txt"},
    {u"CCTV-9（英）", u"09(英).txt"},
    {u"CCTV-10", u"10.txt"},
    {u"CCTV-11", u"11.txt"},
    {u"CCTV-12", u"12.txt"},
    {u"CCTV-新闻", u"新闻.txt"},
    {u"CCTV-音乐", u"音乐.txt"},
    {u"CCTV-少儿", u"少儿.txt"},
    {u"CCTV-NEWS", u"NEWS.txt"},
    {u"CCTV-阿语", u"阿语.txt"},
    {u"CCTV-俄语", u"俄语.txt"},
    {u"CCTV-法语", u"法语.txt"},
    {u"CCTV-高清", u"高清.txt"},
    {u"CCTV-西语", u"西语.txt"},
    {u"CCTV-电影", u"CCTV-电影.txt"},
    {u"CCTV-戏曲", u"CCTV-戏曲.txt"},
    {u"CCTV-娱乐", u"CCTV-娱乐.txt"},
    {u"CCTV-证券资讯", u"CCTV证券资讯.txt"},
    {u"CCTV-彩民在线", u"彩民在线.txt"},
    {u"CCTV-第一剧场", u"第一剧场.txt"},
    {u"CCTV-电视指南", u"电视指南.txt"},
    {u"CCTV-法律服务", u"法律服务.txt"},
    {u"CCTV-风云剧场", u"风云剧场.txt"},
    {u"CCTV-风云音乐", u"风云音乐.txt"},
    {u"CCTV-风云足球", u"风云足球.txt"},
    {u"CCTV-高尔夫", u"高尔夫.txt"},
    {u"CCTV-高尔夫·网球", u"高尔夫·网球.txt"},
    {u"CCTV-国防军事", u"国防军事.txt"},
    {u"CCTV-怀旧剧场", u"怀旧剧场.txt"},
    {u"CCTV-靓妆", u"靓妆.txt"},
    {u"CCTV-老年福", u"老年福.txt"},
    {u"CCTV-梨园", u"梨园.txt"},
    {u"CCTV-留学世界", u"留学世界.txt"},
    {u"CCTV-女性时尚", u"女性时尚.txt"},
    {u"CCTV-气象", u"气象.txt"},
    {u"CCTV-汽摩", u"汽摩.txt"},
    {u"CCTV-青年学苑", u"青年学苑.txt"},
    {u"CCTV-摄影频道", u"摄影频道.txt"},
    {u"CCTV-世界地理", u"世界地理.txt"},
    {u"CCTV-天元围棋", u"天元围棋.txt"},
    {u"CCTV-先锋纪录", u"先锋纪录.txt"},
    {u"CCTV-现代女性", u"现代女性.txt"},
    {u"CCTV-央视精品", u"央视精品.txt"},
    {u"CCTV-央视台球", u"央视台球.txt"},
    {u"CCTV-英语辅导", u"英语辅导.txt"},
    {u"CCTV-游戏竞技", u"游戏竞技.txt"},
    {u"CCTV-孕育指南", u"孕育指南.txt"},
    {u"CCTV-早期教育", u"早期教育.txt"},
    {u"CCTV-中视购物", u"中视购物.txt"},
    {u"CCTV-中学生频道", u"中学生频道.txt"},
    {u"北京-1", u"北京-1.txt"},
    {u"北京-4", u"北京-4.txt"},
    {u"天津-1", u"天津-1.txt"},
    {u"天津-2", u"天津-2.txt"},
    {u"天津卫视", u"天津卫视.txt"},
    {u"重庆卫视", u"重庆卫视.txt"},
    {u"湖南卫视", u"湖南卫视.txt"},
    {u"湖北卫视", u"湖北卫视hubei.txt"},
    {u"江苏电视台", u"江苏.txt"},
    {u"江西电视台", u"江西电视台jiangxi.txt"},
    {u"安徽电视台", u"安徽.txt"},
    {u"浙江电视台", u"浙江.txt"},
    {u"福建电视台", u"福建.txt"},
    {u"四川电视台", u"四川.txt"},
    {u"甘肃电视台", u"甘肃.txt"},
    {u"贵州电视台", u"贵州.txt"},
    {u"河北电视台", u"河北.txt"},
    {u"河南电视台", u"河南电视台henan.txt"},
    {u"吉林电视台", u"吉林.txt"},
    {u"辽宁电视台", u"辽宁.txt"},
    {u"旅游卫视", u"旅游卫视luyou.txt"},
    {u"内蒙古电视台", u"内蒙古.txt"},
    {u"宁夏电视台", u"宁夏.txt"},
    {u"青海卫视", u"青海卫视.txt"},
    {u"山东电视台", u"山东.txt"},
    {u"山西电视台", u"山西.txt"},
    {u"西藏卫视", u"西藏卫视xizang.txt"},
    {u"厦门电视台", u"厦门.txt"},
    {u"新疆卫视", u"新疆卫视xinjiang.txt"},
    {u"云南电视台", u"云南.txt"},
    {u"CETV-1", u"CETV-1.txt"},
    {u"CETV-2", u"CETV-2.txt"},
    {u"CETV-3", u"CETV-3.txt"},
};

} // namespace

ChannelCatalog::ChannelCatalog() {
    // The extra place is for the user's group: the other constructor appends it as the 30th
    // without the vector reallocating and moving the 29 groups built here.
    m_groups.reserve(std::size(groupTable) + 1);
    const ChannelRow* row = std::begin(channelTable);
    for (const GroupRow& groupRow : groupTable) {
        ChannelGroup& group = m_groups.emplace_back();
        group.name = QString::fromUtf16(groupRow.name);
        // Sized once, so the channels' addresses hold from here on; each starts with seven empty
        // days and no favourite mark.
        group.channels.resize(static_cast<std::size_t>(groupRow.channelCount));
        for (Channel& channel : group.channels) {
            channel.displayName = QString::fromUtf16(row->displayName);
            channel.fileName = QString::fromUtf16(row->fileName);
            ++row;
        }
    }
    static_assert(std::size(channelTable) == builtInChannelCount);
    static_assert(std::size(groupTable) == builtInGroupCount);
}

ChannelCatalog::ChannelCatalog(const std::vector<UserChannel>& userChannels) : ChannelCatalog() {
    // Without user channels no group is added, and the group count of 29 tells isUserChannel that
    // there are none.
    if (userChannels.empty())
        return;
    ChannelGroup& group = m_groups.emplace_back();
    group.name = moreChannelsGroupName;
    group.channels.resize(userChannels.size());
    for (std::size_t i = 0; i < userChannels.size(); ++i) {
        group.channels[i].displayName = userChannels[i].displayName;
        group.channels[i].fileName = userChannels[i].fileName();
    }
}

// Stops at the first row whose start is not 0; empty days, or rows that all start at 0, give
// false.
bool hasTimedRows(const Channel& channel) {
    return std::any_of(channel.days.begin(), channel.days.end(), [](const DayList& day) {
        return std::any_of(day.begin(), day.end(), [](const DayRow& row) { return row && row->start != 0; });
    });
}

// Goes by address, not by name, so a copy of a user's channel gives false.
bool ChannelCatalog::isUserChannel(const Channel& channel) const {
    if (m_groups.size() <= static_cast<std::size_t>(builtInGroupCount))
        return false;
    const std::vector<Channel>& more = m_groups.back().channels;
    // std::less orders any two pointers, while a plain < on pointers into different arrays has no
    // specified result. The range excludes its end: with two user channels, offsets 0 and 1 from
    // data() are inside and 2 is not.
    const std::less<const Channel*> before;
    return !more.empty() && !before(&channel, more.data()) && before(&channel, more.data() + more.size());
}

Channel* ChannelCatalog::findChannel(QStringView displayName) {
    for (ChannelGroup& group : m_groups)
        for (Channel& channel : group.channels)
            if (channel.displayName == displayName)
                return &channel;
    return nullptr;
}

const Channel* ChannelCatalog::findChannel(QStringView displayName) const {
    // The shared search changes nothing in the catalog, and the result becomes const again on
    // return.
    return const_cast<ChannelCatalog*>(this)->findChannel(displayName);
}

int ChannelCatalog::channelCount() const {
    int count = 0;
    for (const ChannelGroup& group : m_groups)
        count += group.channelCount();
    return count;
}

} // namespace qarlin
