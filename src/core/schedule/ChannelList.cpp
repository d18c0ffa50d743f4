/*
 * Holds the favourites as marks on the catalog's own channels, with a side list for names that
 * match none. Names come in through setFavouriteNames and go out through favouriteNames, so
 * unmatched ones survive the round trip.
 */
#include "core/schedule/ChannelList.h"

#include "core/schedule/ChannelCatalog.h"

namespace qarlin {

ChannelList::ChannelList(ChannelCatalog& catalog, const QStringList& favourites) : m_catalog(catalog) {
    setFavouriteNames(favourites);
}

void ChannelList::setFavouriteNames(const QStringList& names) {
    m_unknown.clear();
    // Old marks go first, so a channel that `names` leaves out ends up unmarked.
    m_catalog.forEachChannel([](Channel& channel) { channel.favourite = false; });
    for (const QString& name : names) {
        if (Channel* channel = m_catalog.findChannel(name))
            channel->favourite = true;
        else if (!name.isEmpty() && !m_unknown.contains(name))
            m_unknown.append(name);
    }
}

std::vector<const Channel*> ChannelList::channels(bool favouritesOnly) const {
    std::vector<const Channel*> result;
    m_catalog.forEachChannel([&](const Channel& channel) {
        if (!favouritesOnly || channel.favourite)
            result.push_back(&channel);
    });
    return result;
}

bool ChannelList::hasFavourites() const {
    bool any = false;
    m_catalog.forEachChannel([&](const Channel& channel) { any = any || channel.favourite; });
    return any;
}

bool ChannelList::isUserChannel(const Channel& channel) const {
    return m_catalog.isUserChannel(channel);
}

const Channel* ChannelList::find(QStringView displayName) const {
    return m_catalog.findChannel(displayName);
}

bool ChannelList::setFavourite(const Channel& channel, bool favourite) {
    Channel* own = m_catalog.findChannel(channel.displayName);
    // The address check refuses a copy, and a channel whose name an earlier one already has.
    if (own != &channel || own->favourite == favourite)
        return false;
    own->favourite = favourite;
    return true;
}

QStringList ChannelList::favouriteNames() const {
    QStringList names;
    for (const Channel* channel : favourites())
        names.append(channel->displayName);
    // The order may change on the way: with X unknown, the names X, CCTV-2, CCTV-1 come out as
    // CCTV-1, CCTV-2, X.
    return names + m_unknown;
}

} // namespace qarlin
