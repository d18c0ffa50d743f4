#include "core/schedule/ProgramEntry.h"

namespace qarlin {

namespace {

// A single row with the strings its texts view, in one allocation.
struct OwnedEntry {
    ProgramEntry entry;
    QString timeText;
    QString title;
    QString channelLabel;
};

} // namespace

bool ProgramEntry::isBookable() const {
    return timeText.size() > 4 && timeText.at(2) == u':';
}

EntryPtr makeEntry(QString timeText, QString title, QString channelLabel, std::int64_t start, std::int32_t booked,
                   std::int32_t bookedByRule) {
    auto owned = std::make_shared<OwnedEntry>();
    owned->timeText = std::move(timeText);
    owned->title = std::move(title);
    owned->channelLabel = std::move(channelLabel);
    ProgramEntry& entry = owned->entry;
    entry.timeText = EntryText(owned->timeText);
    entry.title = EntryText(owned->title);
    entry.channelLabel = EntryText(owned->channelLabel);
    entry.booked = booked;
    entry.bookedByRule = bookedByRule;
    entry.start = start;
    return EntryPtr(std::move(owned), &entry); // shares the owner's count: no second allocation
}

} // namespace qarlin
