#pragma once

#include "core/update/MemberDescription.h"
#include "core/update/MemoryArchive.h"
#include "core/update/ZipArchiveReader.h"

#include <unzip.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace qarlin {

namespace zip {
class RawMemberStream;
}

// An open archive as the reader keeps it: where minizip stands, the member last described, the
// budget spent so far and the buffers members are streamed through.
struct ZipArchiveReader::State {
    QTimeZone zone;
    unzFile archive = nullptr;
    QByteArray password;
    int memberCount = 0;
    int currentIndex = -1; // the member minizip stands at
    // The budget: members extracted and bytes written since the archive was opened, and the
    // members whose data overlaps another's (all of them, when there are too many to check).
    int extractions = 0;
    std::uint64_t bytesWritten = 0;
    std::vector<bool> overlapping;
    // What the members declare to hold together; unknownSize when that could not be read whole.
    static constexpr std::uint64_t unknownSize = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t declaredBytes = unknownSize;
    bool memberOpen = false;
    int systemError = 0; // of the last extraction's failed file creation or write
    int cachedIndex = -1;
    ArchiveEntry cachedEntry;
    zip::MemberInfo cachedInfo;
    std::vector<unsigned char> outputBuffer; // allocated on the first extraction
    std::vector<unsigned char> inputBuffer;
    std::unique_ptr<zip::MemoryArchive> bytes; // what minizip reads, when the archive is read whole

    void closeMember();
    // Moves minizip to member `index`: forward from where it stands, or from the first member.
    ArchiveResult seek(int index);
    // Describes member `index` into cachedEntry and cachedInfo, unless it is the one cached.
    ArchiveResult describe(int index);
    // Marks the members whose compressed data shares bytes with another member's: an archive
    // whose central entries all point at one large member would otherwise be written out many
    // times over. A member whose data cannot be located stays unmarked; it fails on its own.
    void findOverlaps();
    // Counts one extraction of member `index` against the archive's budget; archiveDamaged, and
    // nothing counted, when the budget is spent or the member's data overlaps another's.
    ArchiveResult chargeBudget(int index);
    // Opens the described member's data raw and, for an encrypted member, checks the password,
    // all before any output exists.
    ArchiveResult openMemberData(zip::RawMemberStream& raw);
    // Streams the open member into `fd` through the one pair of buffers, bounded by its declared
    // size, maxMemberBytes and what is left of the budget; what was written stays, also when the
    // member turns out damaged. A whole member gets its times.
    ArchiveResult writeMember(zip::RawMemberStream& raw, int fd);
};

} // namespace qarlin
