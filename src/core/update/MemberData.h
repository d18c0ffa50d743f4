#pragma once

#include "core/update/ArchiveReader.h"
#include "core/update/ZipDecrypter.h"

#include <unzip.h>

#include <cstddef>
#include <cstdint>

namespace qarlin::zip {

class MemberOutput;

// A member's raw bytes as minizip hands them out (opened raw: neither decrypted nor inflated),
// decrypted here when the member is encrypted.
class RawMemberStream final {
public:
    RawMemberStream(unzFile archive, std::uint64_t size) : m_archive(archive), m_left(size) {}

    std::uint64_t left() const { return m_left; }

    // Reads the encryption header and checks its last byte against `check`: archivePassword for
    // a wrong password, archiveDamaged when the header is missing.
    ArchiveResult startDecryption(const QByteArray& password, std::uint8_t check);

    // Up to `capacity` bytes into `into`; -1 when the archive gives none.
    int read(unsigned char* into, std::size_t capacity);

private:
    unzFile m_archive;
    std::uint64_t m_left;
    ZipDecrypter m_decrypter;
    bool m_decrypting = false;
};

// A stored member's bytes to its output, through `buffer`.
void copyStored(RawMemberStream& raw, MemberOutput& output, unsigned char* buffer, std::size_t size);
// A deflated member's bytes inflated to its output, through the two buffers of `size` bytes.
void inflateDeflated(RawMemberStream& raw, MemberOutput& output, unsigned char* in, unsigned char* out,
                     std::size_t size);

} // namespace qarlin::zip
