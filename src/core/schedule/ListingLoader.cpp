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
    loadChannel(channel, path, ListingParser(timeline), buffers);
}

void ListingLoader::loadChannel(Channel& channel, const QString& path, const ListingParser& parser,
                                Buffers& buffers) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) // read whole into our own buffer
        return;
    buffers.bytes.resize(file.size());
    const qint64 read = file.read(buffers.bytes.data(), buffers.bytes.size());
    buffers.bytes.resize(std::max<qint64>(read, 0));
    if (!file.atEnd()) // the file grew, or its size is not known in advance
        buffers.bytes += file.readAll();
    file.close();
    ListingDecoder::decode(buffers.bytes, buffers.text);
    // The old rows are released here unless a list row or a search still holds them.
    channel.days = parser.parse(buffers.text);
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
    const ListingParser parser(timeline);
    Buffers buffers;
    catalog.forEachChannel([&](Channel& channel) { loadChannel(channel, folder + channel.fileName, parser, buffers); });
    return used;
}

} // namespace qarlin
