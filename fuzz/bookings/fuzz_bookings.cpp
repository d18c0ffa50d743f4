// Loads arbitrary bytes as the bookings file, saves what was loaded, loads that again into fresh
// listings, and checks that both loads agree on every flag and every rule.
#include "core/booking/BookingsFile.h"
#include "core/booking/PlainBookingPages.h"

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
            for (const EntryPtr& entry : day)
                out.emplace_back(entry->booked, entry->bookedByRule);
    });
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int mode = BookingsFile::UserPart | BookingsFile::RulePart;

    ChannelCatalog first;
    fillListings(first);
    PlainBookingPages firstPages;
    BookingsFile::applyDocument(input, mode, weekKey, first, firstPages);
    for (const auto& [booked, byRule] : flags(first))
        if (byRule != 0 || (booked != 0 && booked != 1))
            std::abort(); // loading makes user bookings only

    const QByteArray saved = BookingsFile::makeDocument(weekKey, first, firstPages.getRules());

    ChannelCatalog second;
    fillListings(second);
    PlainBookingPages secondPages;
    if (!BookingsFile::applyDocument(saved, mode, weekKey, second, secondPages))
        std::abort(); // what we write we must read
    if (flags(first) != flags(second) || firstPages.getRules() != secondPages.getRules())
        std::abort();
    return 0;
}
