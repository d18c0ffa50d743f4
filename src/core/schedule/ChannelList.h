#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace qarlin {

class ChannelCatalog;
struct Channel;

// The channels a window or a command offers: the catalog's 93, then the user's own, and which of
// them the user marked as favourites. The marks live on the catalog's channels (rules that name
// the favourites read them there); names of favourites no channel has any more are kept, so a
// channel list edited by hand loses no mark when the channel comes back.
//
//   ChannelList list(catalog, settings.favourites());
//   for (const Channel* channel : list.channels(onlyFavourites)) ...
//   if (list.setFavourite(*channel, true)) settings.setFavourites(list.favouriteNames());
class ChannelList final {
public:
    ChannelList(ChannelCatalog& catalog, const QStringList& favourites);

    ChannelCatalog& catalog() const { return m_catalog; }

    // Every channel in catalog order, or only the favourites (in the same order).
    std::vector<const Channel*> channels(bool favouritesOnly = false) const;
    std::vector<const Channel*> favourites() const { return channels(true); }
    bool hasFavourites() const;

    bool isUserChannel(const Channel& channel) const;
    // The channel of exactly that display name, or nullptr.
    const Channel* find(QStringView displayName) const;

    // Marks or unmarks a channel of the catalog; true when that changed anything.
    bool setFavourite(const Channel& channel, bool favourite);
    // What the settings keep: the marked channels in catalog order, then the kept unknown names.
    QStringList favouriteNames() const;
    // Marks exactly the channels that `names` names (the settings read again).
    void setFavouriteNames(const QStringList& names);

private:
    ChannelCatalog& m_catalog;
    QStringList m_unknown;
};

} // namespace qarlin
