#include "core/schedule/ListingLoader.h"

#include "core/schedule/ListingDecoder.h"
#include "core/schedule/ListingParser.h"
#include "core/schedule/WeekTimeline.h"
#include "core/update/ScheduleStore.h"

#include <QFile>

namespace qarlin {

ListingLoader::ListingLoader(const ScheduleStore& store, QTimeZone zone) : m_store(store), m_zone(std::move(zone)) {}

void ListingLoader::loadChannel(Channel& channel, const QString& path, std::int64_t weekBase) const {
    const WeekTimeline timeline(m_zone, weekBase);
    Buffers buffers;
    if (std::optional<WeekLists> days = readChannel(path, ListingParser(timeline), buffers))
        channel.days = std::move(*days); // the old rows are released unless a list row or a search holds them
}

std::optional<WeekLists> ListingLoader::readChannel(const QString& path, const ListingParser& parser,
                                                    Buffers& buffers) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) // read whole into our own buffer
        return std::nullopt;
    buffers.bytes.resize(file.size());
    const qint64 read = file.read(buffers.bytes.data(), buffers.bytes.size());
    buffers.bytes.resize(std::max<qint64>(read, 0));
    if (!file.atEnd()) // the file grew, or its size is not known in advance
        buffers.bytes += file.readAll();
    file.close();
    ListingDecoder::decode(buffers.bytes, buffers.text);
    return parser.parse(buffers.text);
}

int ListingLoader::loadAllListings(ChannelCatalog& catalog) const {
    LoadedWeek week = readAllListings(catalog);
    const int used = week.weekUsed;
    applyListings(catalog, std::move(week));
    return used;
}

ListingLoader::LoadedWeek ListingLoader::readAllListings(const ChannelCatalog& catalog) const {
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
    const ListingParser parser(timeline);
    Buffers buffers;
    LoadedWeek week;
    week.weekUsed = used;
    week.channels.reserve(static_cast<std::size_t>(catalog.channelCount()));
    catalog.forEachChannel([&](const Channel& channel) {
        week.channels.push_back(readChannel(folder + channel.fileName, parser, buffers));
    });
    return week;
}

void ListingLoader::applyListings(ChannelCatalog& catalog, LoadedWeek week) {
    std::size_t next = 0;
    catalog.forEachChannel([&](Channel& channel) {
        if (next < week.channels.size() && week.channels[next])
            channel.days = std::move(*week.channels[next]);
        ++next;
    });
}

} // namespace qarlin
