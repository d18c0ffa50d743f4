// Feeds arbitrary bytes to the week details reader as its side file and checks what it hands out:
// every row it visits is found again with the same details, and writing those rows out and
// reading them back gives them again.
#include "core/schedule/WeekDetails.h"

#include <cstdlib>
#include <vector>

using namespace qarlin;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::shared_ptr<const WeekDetails> details =
        WeekDetails::fromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    std::vector<WeekDetails::Entry> entries;
    details->forEach([&](const WeekDetails::Entry& entry) {
        const std::optional<ProgramDetails> found = details->find(entry.channel, entry.dayIndex, entry.timeText);
        if (!found || *found != entry.details)
            std::abort();
        entries.push_back(entry);
    });
    if (static_cast<qsizetype>(entries.size()) != details->size())
        std::abort();

    // Rows whose details are all empty are not written; the rest read back as they were.
    std::vector<WeekDetails::Entry> kept;
    for (const WeekDetails::Entry& entry : entries)
        if (!entry.details.isEmpty())
            kept.push_back(entry);
    const std::shared_ptr<const WeekDetails> again = WeekDetails::fromBytes(WeekDetails::encode(kept));
    std::size_t next = 0;
    again->forEach([&](const WeekDetails::Entry& entry) {
        if (next >= kept.size() || entry.channel != kept[next].channel || entry.dayIndex != kept[next].dayIndex ||
            entry.timeText != kept[next].timeText || entry.details != kept[next].details)
            std::abort();
        ++next;
    });
    if (next != kept.size())
        std::abort();
    return 0;
}
