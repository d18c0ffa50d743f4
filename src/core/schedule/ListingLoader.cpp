#include "core/schedule/ListingLoader.h"

#include "core/schedule/ListingDecoder.h"
#include "core/schedule/ListingParser.h"
#include "core/schedule/WeekTimeline.h"
#include "core/update/ScheduleStore.h"

#include <QFile>

namespace qarlin {

ListingLoader::ListingLoader(const ScheduleStore& store, QTimeZone zone) : m_store(store), m_zone(std::move(zone)) {}

void ListingLoader::loadChannel(Channel& channel, const QString& path, std::int64_t weekBase) const {
    loadChannel(channel, path, WeekTimeline(m_zone, weekBase));
}

void ListingLoader::loadChannel(Channel& channel, const QString& path, const WeekTimeline& timeline) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    // The old rows are released here unless a list row or a search still holds them.
    channel.days = ListingParser(timeline).parse(ListingDecoder::decode(bytes));
}

int ListingLoader::loadAllListings(ChannelCatalog& catalog) const {
    QString folder = m_store.currentWeekFolder();
    std::int64_t weekBase = 0;
    int used = currentWeekUsed;
    if (ScheduleStore::pathExists(folder)) {
        weekBase = m_store.currentWeekBase();
    } else {
        folder = m_store.nextWeekFolder();
        weekBase = m_store.nextWeekBase();
        used = nextWeekUsed;
    }
    const WeekTimeline timeline(m_zone, weekBase);
    catalog.forEachChannel([&](Channel& channel) { loadChannel(channel, folder + channel.fileName, timeline); });
    return used;
}

} // namespace qarlin
