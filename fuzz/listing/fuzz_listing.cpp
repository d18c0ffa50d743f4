// Feeds arbitrary bytes to the listing loader as a channel's file and checks the rows it makes.
#include "core/platform/Clock.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ListingParser.h"
#include "core/schedule/ScheduleStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

using namespace qarlin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    static const FixedClock clock(QTimeZone("Europe/Berlin"), 1302660000000); // 2011-04-13
    static const ScheduleStore store(dir.path(), clock);
    static const ListingLoader loader(store, clock.timeZone());

    const QString path = dir.filePath(QStringLiteral("listing.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    ChannelCatalog catalog;
    Channel& channel = *catalog.findChannel(u"CCTV-1");
    loader.loadChannel(channel, path, store.currentWeekBase());
    std::vector<EntryPtr> held;
    QStringList texts;
    for (const DayList& day : channel.days)
        for (const DayRow& entry : day) {
            // Every row comes from one non-blank piece of at most 511 characters.
            if (entry->title.size() + entry->timeText.size() > ListingParser::maxPieceLength)
                std::abort();
            if (entry->timeText.isEmpty() && entry->title.isEmpty())
                std::abort();
            if (entry->booked != 0 || entry->bookedByRule != 0 || !entry->channelLabel.isEmpty())
                std::abort();
            held.push_back(entry);
            texts << entry->timeText + u'|' + entry->title;
        }

    // A reload replaces the rows; the ones still held keep their texts, whatever was freed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write("19:00 x\n");
    file.close();
    loader.loadChannel(channel, path, store.currentWeekBase());
    for (std::size_t i = 0; i < held.size(); ++i)
        if (held[i]->timeText + u'|' + held[i]->title != texts[static_cast<qsizetype>(i)])
            std::abort();
    return 0;
}
