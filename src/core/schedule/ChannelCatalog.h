#pragma once

#include "core/schedule/DayList.h"
#include "core/schedule/ProgramEntry.h"
#include "core/schedule/UserChannelFile.h"

#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace qarlin {

struct Channel {
    QString displayName;
    QString fileName;
    // Indexed by dayIndex: 0 = Monday … 6 = Sunday.
    std::array<DayList, daysPerWeek> days;
    // Marked by the user (ChannelList keeps it): rules naming the favourites take it.
    bool favourite = false;
};

// Whether any of the channel's day lists holds a timed row: a listing file of weekday headers only
// (a channel no guide fed) holds none.
bool hasTimedRows(const Channel& channel);

struct ChannelGroup {
    QString name;
    std::vector<Channel> channels;

    int channelCount() const { return static_cast<int>(channels.size()); }
};

// The fixed table of 29 groups and 93 channels, then the user's own channels in one more group
// ("更多频道", only when there are any), and the home of all listing rows. Every walk sees the
// 93 first. Groups and channels never move after construction, so pointers to them stay valid for
// the catalog's life.
class ChannelCatalog final {
public:
    static constexpr int builtInGroupCount = 29;
    static constexpr int builtInChannelCount = 93;
    static inline const QString moreChannelsGroupName = QStringLiteral("更多频道");

    ChannelCatalog();
    explicit ChannelCatalog(const std::vector<UserChannel>& userChannels);
    ChannelCatalog(const ChannelCatalog&) = delete;
    ChannelCatalog& operator=(const ChannelCatalog&) = delete;

    const std::vector<ChannelGroup>& groups() const { return m_groups; }
    std::vector<ChannelGroup>& groups() { return m_groups; }

    // The first channel in catalog order whose display name equals `displayName` code unit for
    // code unit; nullptr when none does.
    Channel* findChannel(QStringView displayName);
    const Channel* findChannel(QStringView displayName) const;

    // Visits every channel in catalog order.
    template <typename Visit> void forEachChannel(Visit&& visit) {
        for (ChannelGroup& group : m_groups)
            for (Channel& channel : group.channels)
                visit(channel);
    }
    template <typename Visit> void forEachChannel(Visit&& visit) const {
        for (const ChannelGroup& group : m_groups)
            for (const Channel& channel : group.channels)
                visit(channel);
    }

    // Visits the 93 channels of the fixed table only.
    template <typename Visit> void forEachBuiltInChannel(Visit&& visit) const {
        for (int group = 0; group < builtInGroupCount; ++group)
            for (const Channel& channel : m_groups[static_cast<std::size_t>(group)].channels)
                visit(channel);
    }

    int channelCount() const;
    // One of the user's channels (the group after the fixed table's).
    bool isUserChannel(const Channel& channel) const;

private:
    std::vector<ChannelGroup> m_groups;
};

} // namespace qarlin
