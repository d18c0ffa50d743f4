#include "core/schedule/ProgramEntry.h"

namespace qarlin {

bool ProgramEntry::isBookable() const {
    return timeText.size() > 4 && timeText.at(2) == u':';
}

EntryPtr makeEntry(QString timeText, QString title, QString channelLabel, std::int64_t start, std::int32_t booked,
                   std::int32_t bookedByRule) {
    auto entry = std::make_shared<ProgramEntry>();
    entry->timeText = std::move(timeText);
    entry->title = std::move(title);
    entry->channelLabel = std::move(channelLabel);
    entry->booked = booked;
    entry->bookedByRule = bookedByRule;
    entry->start = start;
    return entry;
}

} // namespace qarlin
