// Feeds arbitrary bytes to the listing loader as a channel's file and checks the rows it makes.
#include "core/platform/Clock.h"
#include "core/schedule/ListingDecoder.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ListingParser.h"
#include "core/schedule/ScheduleStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

QStringList describe(const WeekLists& lists) {
    QStringList rows;
    for (std::size_t day = 0; day < lists.size(); ++day)
        for (const DayRow& row : lists[day])
            rows << QString::number(day) + u'|' + row->timeText + u'|' + row->title + u'|' +
                        QString::number(row->start);
    return rows;
}

// A tab before every line is trimmed away again but keeps each line off the parser's short way
// for plain timed rows: both ways must give the same rows. (Lines near the piece length would be
// cut elsewhere by the extra character, so those texts are left out.)
void compareBothWays(QStringView text, const WeekTimeline& timeline) {
    QString indented = u"\t"_s;
    qsizetype lineLength = 0;
    for (QChar c : text) {
        if (++lineLength >= ListingParser::maxPieceLength)
            return;
        indented += c;
        if (c == u'\n') {
            indented += u'\t';
            lineLength = 0;
        }
    }
    const ListingParser parser(timeline);
    if (describe(parser.parse(text)) != describe(parser.parse(indented)))
        std::abort();
}

} // namespace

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

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    compareBothWays(ListingDecoder::decode(bytes), WeekTimeline(clock.timeZone(), store.currentWeekBase()));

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
