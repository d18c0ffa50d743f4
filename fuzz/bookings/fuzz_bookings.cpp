// Loads arbitrary bytes as the bookings file, saves what was loaded (with the bookings no row
// stands for), loads that again into fresh listings, and checks that both loads agree on every
// flag, every rule and every kept booking. Then builds the booked list from what was loaded and
// checks it against a plain rule-by-rule reading, through a refresh and a second rebuild.
#include "core/booking/BookedList.h"
#include "core/booking/BookingsFile.h"
#include "core/booking/PlainBookingPages.h"
#include "core/platform/Clock.h"

#include <algorithm>
#include <cstdlib>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

const QString weekKey = u"2011-4-11"_s;

// A few channels with rows of every kind a listing has: plain times, seconds, a repeated time, a
// row without time and a time text longer than the eight characters a booking compares.
void fillListings(ChannelCatalog& catalog) {
    static const char16_t* const times[] = {u"08:00", u"19:00", u"19:30:00", u"20:00", u"20:00", u"", u"21:00:00+8"};
    for (const char16_t* name : {u"CCTV-1", u"CCTV-2", u"湖南卫视"}) {
        Channel* channel = catalog.findChannel(QStringView(name));
        if (!channel)
            std::abort();
        for (int day = 0; day < daysPerWeek; ++day)
            for (const char16_t* time : times)
                channel->days[static_cast<std::size_t>(day)].push_back(
                    makeEntry(QString::fromUtf16(time), u"节目"_s, {}, 1302519600 + day * 86400));
    }
}

// Every booked flag, in catalog order.
std::vector<std::pair<int, int>> flags(const ChannelCatalog& catalog) {
    std::vector<std::pair<int, int>> out;
    catalog.forEachChannel([&](const Channel& channel) {
        for (const DayList& day : channel.days)
            for (const DayRow& entry : day)
                out.emplace_back(entry->booked, entry->bookedByRule);
    });
    return out;
}

// One line per booked row: kind, channel, day and time, title.
QStringList describe(const BookedList& list) {
    QStringList lines;
    for (const BookedProgram& row : list.snapshot())
        lines << (row.bookedByRule ? u"rule "_s : u"user "_s) + row.channelLabel + u' ' + row.timeText + u' ' +
                     row.title;
    return lines;
}

// The booked list over `catalog` read plainly: in catalog order a rule row per active rule that
// matches a future entry, then every future user booking.
QStringList plainBookedRows(const ChannelCatalog& catalog, const RuleList& rules, std::int64_t now) {
    QStringList ruleRows;
    QStringList userRows;
    catalog.forEachChannel([&](const Channel& channel) {
        for (int day = 0; day < daysPerWeek; ++day)
            for (const EntryPtr& entry : channel.days[static_cast<std::size_t>(day)]) {
                if (entry->start <= now)
                    continue;
                const QString line =
                    channel.displayName + u' ' + bookedDayName(day) + u' ' + entry->timeText + u' ' + entry->title;
                int matches = 0;
                for (const BookingRule& rule : rules)
                    if (rule.use != 0 && !rule.program.isEmpty() && matchRule(rule, *entry, channel.displayName))
                        ++matches;
                for (int i = 0; i < matches; ++i)
                    ruleRows << u"rule "_s + line;
                if (matches == 0 && entry->isBookedByUser())
                    userRows << u"user "_s + line;
            }
    });
    return ruleRows + userRows;
}

void checkBookedList(ChannelCatalog& catalog, const RuleList& rules) {
    // Wednesday's rows start at this instant: Monday to Wednesday are past, the rest to come.
    const std::int64_t now = 1302519600 + 2 * 86400;
    const FixedClock clock(QTimeZone("Asia/Shanghai"), now * 1000);
    BookedList list(catalog, clock);
    list.rebuildBookedList(rules);
    const QStringList expected = plainBookedRows(catalog, rules, now);
    if (describe(list) != expected || list.count() != expected.size())
        std::abort();
    list.refreshUserRows();
    if (describe(list) != expected)
        std::abort();
    list.rebuildBookedList(rules);
    if (describe(list) != expected)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const BookingsFile::LoadParts parts = BookingsFile::UserPart | BookingsFile::RulePart;

    ChannelCatalog first;
    fillListings(first);
    PlainBookingPages firstPages;
    BookingsFile::applyDocument(input, parts, weekKey, first, firstPages);
    for (const auto& [booked, byRule] : flags(first))
        if (byRule != 0 || (booked != 0 && booked != 1))
            std::abort(); // loading makes user bookings only

    // The bookings no row stands for are written again as they stood.
    const std::vector<BookingsFile::StoredBooking> kept = BookingsFile::unplacedBookings(input, weekKey, first);
    const QByteArray saved = BookingsFile::makeDocument(weekKey, first, firstPages.getRules(), kept);

    ChannelCatalog second;
    fillListings(second);
    PlainBookingPages secondPages;
    if (!BookingsFile::applyDocument(saved, parts, weekKey, second, secondPages))
        std::abort(); // what we write we must read
    if (flags(first) != flags(second) || firstPages.getRules() != secondPages.getRules())
        std::abort();
    // ... and come back unchanged (the order may differ: they are grouped by channel and day).
    std::vector<BookingsFile::StoredBooking> keptAgain = BookingsFile::unplacedBookings(saved, weekKey, second);
    if (keptAgain.size() != kept.size())
        std::abort();
    for (const BookingsFile::StoredBooking& booking : kept)
        if (std::find(keptAgain.begin(), keptAgain.end(), booking) == keptAgain.end())
            std::abort();

    checkBookedList(second, secondPages.getRules());
    return 0;
}
