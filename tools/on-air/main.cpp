// qarlin-on-air DATA_FOLDER: the week keys and, for every channel, the programme on the air.
#include "core/platform/Clock.h"
#include "core/schedule/ListingLoader.h"
#include "core/update/ScheduleStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

using namespace qarlin;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The program's own name counts as an argument, so 2 means exactly one folder was given.
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: qarlin-on-air DATA_FOLDER\n";
        return 2;
    }
    const SystemClock clock;
    const ScheduleStore store(app.arguments().at(1), clock);
    ChannelCatalog catalog;
    // The loader fills the catalog and reports which week it took the listings from, which the
    // line below prints.
    const int used = ListingLoader(store, clock.timeZone()).loadAllListings(catalog);
    out << "current week " << store.currentWeekKey() << ", next week " << store.nextWeekKey() << ", showing the "
        << (used == ListingLoader::currentWeekUsed ? "current" : "next") << " week\n";
    const std::int64_t now = clock.nowSecs();
    catalog.forEachChannel([&](const Channel& channel) {
        const ProgramEntry* onAir = nullptr;
        // Keeps the latest start that is not after now: at 12:10, starts of 11:00, 12:00 and 12:30
        // give 12:00. On equal starts the later row wins through >=. Rows without a time text or
        // start are passed over, and a channel with no match prints nothing.
        for (const DayList& day : channel.days)
            for (const EntryPtr& entry : day)
                if (!entry->timeText.isEmpty() && entry->start != 0 && entry->start <= now &&
                    (onAir == nullptr || entry->start >= onAir->start))
                    onAir = entry.get();
        if (onAir != nullptr)
            out << channel.displayName << "\t" << onAir->timeText << "\t" << onAir->title << "\n";
    });
    return 0;
}
