/*
 * Converts zip time stamps to file times and back to timespec. Both the DOS and the extra-field
 * route pass through Unix seconds and fileTimeOfUnix(), so the epoch shift is added in one place
 * and timespecOfFileTime() takes it off again.
 */
#include "core/update/ArchiveTimes.h"

#include <QDateTime>

namespace qarlin::zip {

namespace {

constexpr std::int64_t fileTimeOfUnixEpoch = 116444736000000000LL;
constexpr std::int64_t fileTicksPerSecond = 10000000LL;

// Reads from the last byte down: 0x55 0x54 gives 0x5455. Callers check the bounds; four bytes is
// the most that fits.
std::uint32_t littleEndian(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

} // namespace

std::int64_t fileTimeOfUnix(std::int64_t seconds) {
    return seconds * fileTicksPerSecond + fileTimeOfUnixEpoch;
}

std::int64_t fileTimeOfDos(std::uint32_t dosDate, const QTimeZone& zone) {
    const std::uint32_t date = dosDate >> 16;
    const std::uint32_t time = dosDate & 0xffffU;
    // 0x5A21 gives year 45 + 1980 = 2025, month 1, day 1.
    const QDate day(static_cast<int>(((date >> 9) & 0x7fU) + 1980), static_cast<int>((date >> 5) & 0x0fU),
                    static_cast<int>(date & 0x1fU));
    // Seconds are stored halved; a stored 31 becomes 62, which QTime rejects.
    const QTime clock(static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 0x3fU),
                      static_cast<int>((time & 0x1fU) * 2));
    if (!day.isValid() || !clock.isValid())
        return 0;
    return fileTimeOfUnix(QDateTime(day, clock, zone).toSecsSinceEpoch());
}

void applyUnixTimes(const std::vector<unsigned char>& extra, ArchiveEntry& entry) {
    std::size_t pos = 0;
    while (pos + 4 <= extra.size()) {
        const std::uint32_t tag = littleEndian(&extra[pos], 2);
        const std::uint32_t size = littleEndian(&extra[pos + 2], 2);
        if (tag == 0x5455U) {
            std::size_t at = pos + 4;
            if (at >= extra.size())
                return;
            const std::uint8_t flags = extra[at++];
            std::int64_t* const targets[] = {&entry.writeTime, &entry.accessTime, &entry.creationTime};
            for (int bit = 0; bit < 3; ++bit) {
                // An absent time takes no space: with flags 0x5, creation directly follows write.
                if ((flags & (1U << bit)) == 0)
                    continue;
                if (at + 4 > extra.size())
                    return;
                *targets[bit] = fileTimeOfUnix(littleEndian(&extra[at], 4));
                at += 4;
            }
            return;
        }
        pos += 4 + size;
    }
}

timespec timespecOfFileTime(std::int64_t fileTime) {
    const std::int64_t ticks = fileTime - fileTimeOfUnixEpoch;
    std::int64_t seconds = ticks / fileTicksPerSecond;
    std::int64_t rest = ticks % fileTicksPerSecond;
    // Division rounds toward zero, but tv_nsec must not be negative: -1 tick becomes -1 s plus
    // 999,999,900 ns.
    if (rest < 0) {
        rest += fileTicksPerSecond;
        --seconds;
    }
    timespec spec{};
    spec.tv_sec = static_cast<time_t>(seconds);
    spec.tv_nsec = static_cast<long>(rest * 100);
    return spec;
}

} // namespace qarlin::zip
