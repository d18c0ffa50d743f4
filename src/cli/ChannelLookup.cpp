/*
 * Turns a typed name into a catalog channel, or into suggestions when that fails. find() tries the
 * exact name, then compares folded names across the catalog and gives up when two different names
 * fit. closest() compares a looser key, which also lacks hyphens, underscores and spaces, so a
 * name wrong only in those leads the suggestions instead of being accepted.
 */
#include "cli/ChannelLookup.h"

#include "cli/CliText.h"

#include "core/platform/TextScan.h"

#include <algorithm>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

// Folded, and without the separators people type or leave out at will.
QString squeezed(QStringView text) {
    QString result = foldedText(text);
    result.removeIf([](QChar c) { return c == u'-' || c == u'_' || c.isSpace(); });
    return result;
}

} // namespace

Channel* ChannelLookup::find(QStringView typed) const {
    if (Channel* exact = m_catalog.findChannel(typed))
        return exact;
    const QString key = foldedText(typed);
    Channel* found = nullptr;
    bool ambiguous = false;
    m_catalog.forEachChannel([&](Channel& channel) {
        if (foldedText(channel.displayName) != key)
            return;
        // Channels that share one display name are no conflict; the first in catalog order is
        // returned.
        if (found != nullptr && found->displayName != channel.displayName)
            ambiguous = true;
        if (found == nullptr)
            found = &channel;
    });
    return ambiguous ? nullptr : found;
}

QStringList ChannelLookup::closest(QStringView typed, int count) const {
    const QString key = squeezed(typed);
    std::vector<std::tuple<int, int, int, QString>> ranked; // (not contained, distance, order, name)
    int order = 0;
    m_catalog.forEachChannel([&](const Channel& channel) {
        const QString name = squeezed(channel.displayName);
        // Every string contains the empty one, so without this test input such as "--" would be
        // related to all channels.
        const bool related = !key.isEmpty() && (name.contains(key) || key.contains(name));
        ranked.emplace_back(related ? 0 : 1, editDistance(key, name), order++, channel.displayName);
    });
    // The order number is unique, so the names themselves never decide the sort.
    std::sort(ranked.begin(), ranked.end());
    QStringList names;
    for (const auto& candidate : ranked) {
        if (names.size() >= count)
            break;
        if (!names.contains(std::get<3>(candidate)))
            names.append(std::get<3>(candidate));
    }
    return names;
}

QString ChannelLookup::unknownChannelMessage(QStringView typed) const {
    return CliText::tr("there is no channel \"%1\"; the closest are: %2.")
        .arg(typed, closest(typed).join(CliText::tr(", ", "list separator")));
}

} // namespace qarlin::cli
