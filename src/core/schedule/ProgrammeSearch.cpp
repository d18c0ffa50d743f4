/*
 * Matches one listing row against a search: the title first, and the week's details only if that
 * fails, since the first lookup there may read the details file from disk.
 */
#include "core/schedule/ProgrammeSearch.h"

#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/WeekDetails.h"

namespace qarlin {

bool programmeMatches(const TextSearch& search, const Channel& channel, int dayIndex, const ProgramEntry& row,
                      bool inDetails) {
    if (search.matches(row.title))
        return true;
    if (!inDetails || channel.details == nullptr)
        return false;
    const std::optional<ProgramDetails> details = channel.details->find(channel, dayIndex, row);
    return details && (search.matches(details->subTitle) || search.matches(details->description));
}

} // namespace qarlin
