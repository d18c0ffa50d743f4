/*
 * Writes a member's output piece by piece up to its allowance, building the CRC-32 on the way,
 * then compares size and checksum with the declared ones. A failure met while writing outranks
 * that comparison.
 */
#include "core/update/MemberOutput.h"

#include "core/platform/WriteAll.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>

namespace qarlin::zip {

bool MemberOutput::take(const unsigned char* data, std::size_t size) {
    // With 100 allowed and 90 produced, a piece of 20 has its first 10 bytes written and counted,
    // then ends the member as damaged.
    const std::uint64_t room = m_allowed - std::min(m_produced, m_allowed);
    const auto keep = static_cast<std::size_t>(std::min<std::uint64_t>(size, room));
    if (keep > 0) {
        m_crc = static_cast<std::uint32_t>(crc32(m_crc, data, static_cast<uInt>(keep)));
        // Cleared so that an older error is not taken for this write's.
        errno = 0;
        if (!writeAll(m_fd, data, keep)) {
            // A write that stores nothing without an error: the disk takes nothing more.
            m_error = errno != 0 ? errno : ENOSPC;
            m_result = archiveWriteFailed;
            return false;
        }
    }
    m_produced += keep;
    m_archiveBytes += keep;
    if (keep < size) {
        m_result = archiveDamaged;
        return false;
    }
    return true;
}

ArchiveResult MemberOutput::finish(const MemberInfo& info) const {
    if (m_result == archiveOk && (m_produced != info.uncompressedSize || m_crc != info.crc))
        return archiveDamaged;
    return m_result;
}

} // namespace qarlin::zip
