#pragma once

#include <QTimeZone>

class QIODevice;

namespace qarlin {

class ChannelCatalog;

// Writes the loaded listings as an XMLTV guide: one <channel> per catalog channel that has timed
// rows (id "<catalog position>.qarlin", stable as the catalog is fixed; its display name in
// Chinese), then its programmes with start, stop (ListingStops: the known stop, at the latest the
// next row's start), the title and the week's details of the row (sub-title, description,
// categories, episode number, rating), times as local time of the zone with its offset.
class XmltvWriter final {
public:
    static QString channelId(int catalogPosition);
    static bool write(const ChannelCatalog& catalog, const QTimeZone& zone, QIODevice& device);
};

} // namespace qarlin
