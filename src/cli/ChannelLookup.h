#pragma once

#include "core/schedule/ChannelCatalog.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qarlin::cli {

// Finds a channel by the name a user typed, and names the closest channels when none fits.
class ChannelLookup final {
public:
    explicit ChannelLookup(ChannelCatalog& catalog) : m_catalog(catalog) {}

    // The channel with exactly this display name; else the one channel whose name differs only
    // in letter case or character width ("cctv-4(亚洲)" for "CCTV-4（亚洲）"); else nullptr.
    Channel* find(QStringView typed) const;

    // Up to `count` display names nearest to `typed`: names that contain it (or that it
    // contains) first, then by edit distance, ties in catalog order.
    QStringList closest(QStringView typed, int count = 3) const;

    // The sentence for an unknown channel, naming the closest ones.
    QString unknownChannelMessage(QStringView typed) const;

private:
    ChannelCatalog& m_catalog;
};

} // namespace qarlin::cli
