#pragma once

#include "core/update/ArchiveReader.h"

#include <QTimeZone>

#include <cstdint>
#include <ctime>
#include <vector>

namespace qarlin::zip {

// A member's times: file times (100 ns units since 1601-01-01 UTC) from the MS-DOS date and time
// of its directory entry or from an extra field's Unix times, and back to what the file system
// takes.
std::int64_t fileTimeOfUnix(std::int64_t seconds);
// The MS-DOS date and time read as local time in `zone`; 0 when they name no valid instant.
std::int64_t fileTimeOfDos(std::uint32_t dosDate, const QTimeZone& zone);
// Applies the first "UT" block of an extra field: a flags byte, then the write (0x1), access
// (0x2) and creation (0x4) times present by their flags, each taken only when its four bytes
// lie inside the field.
void applyUnixTimes(const std::vector<unsigned char>& extra, ArchiveEntry& entry);
timespec timespecOfFileTime(std::int64_t fileTime);

} // namespace qarlin::zip
