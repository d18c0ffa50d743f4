#pragma once

#include "core/schedule/DayList.h"
#include "core/schedule/ProgramEntry.h"

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <vector>

namespace qarlin {

class WeekDetails;

struct Channel {
    QString displayName;
    QString fileName;
    // Indexed by dayIndex: 0 = Monday … 6 = Sunday.
    std::array<DayList, daysPerWeek> days;
    // The details of the week the rows came from, read at the first question; null when the rows
    // came from no week folder.
    std::shared_ptr<const WeekDetails> details;
};

struct ChannelGroup {
    QString name;
    std::vector<Channel> channels;

    int channelCount() const { return static_cast<int>(channels.size()); }
};

// The fixed table of 29 groups and 93 channels, and the home of all listing rows. Groups and
// channels never move after construction, so pointers to them stay valid for the catalog's life.
class ChannelCatalog final {
public:
    ChannelCatalog();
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

    int channelCount() const;

private:
    std::vector<ChannelGroup> m_groups;
};

} // namespace qarlin
