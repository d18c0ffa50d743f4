#pragma once

#include "core/update/ArchiveReader.h"
#include "core/update/MemberDescription.h"

#include <cstddef>
#include <cstdint>

namespace qarlin::zip {

// The output side of one member: writes at most `allowed` bytes to the file, keeps their CRC-32
// and counts them into the archive's budget. Output beyond `allowed` is never written; it, a
// failed write or a damaged input ends the member with the matching result.
class MemberOutput final {
public:
    MemberOutput(int fd, std::uint64_t allowed, std::uint64_t& archiveBytes)
        : m_fd(fd), m_allowed(allowed), m_archiveBytes(archiveBytes) {}

    // Takes `size` fresh output bytes; false when the member has to stop here.
    bool take(const unsigned char* data, std::size_t size);
    void markDamaged() { m_result = archiveDamaged; }
    // The system's error number when a write failed; 0 otherwise.
    int error() const { return m_error; }

    // The member's result once its input is over: damaged also when it came out short, long or
    // with another checksum than declared.
    ArchiveResult finish(const MemberInfo& info) const;

private:
    int m_fd;
    std::uint64_t m_allowed;
    std::uint64_t& m_archiveBytes;
    std::uint64_t m_produced = 0;
    std::uint32_t m_crc = 0;
    ArchiveResult m_result = archiveOk;
    int m_error = 0;
};

} // namespace qarlin::zip
