/*
 * Moves one archive member from minizip to a MemberOutput, either copied as stored or inflated.
 * For an encrypted member startDecryption() must come before the first read(), because the header
 * leads the data and the cipher's state advances with every byte.
 */
#include "core/update/MemberData.h"

#include "core/update/MemberOutput.h"

#include <zlib.h>

#include <algorithm>

namespace qarlin::zip {

// Only the header's last byte is compared, so about 1 in 256 wrong passwords gets past this test.
ArchiveResult RawMemberStream::startDecryption(const QByteArray& password, std::uint8_t check) {
    unsigned char header[encryptionHeaderSize];
    if (m_left < encryptionHeaderSize ||
        unzReadCurrentFile(m_archive, header, sizeof header) != static_cast<int>(sizeof header))
        return archiveDamaged;
    m_left -= encryptionHeaderSize;
    m_decrypter = ZipDecrypter(password);
    m_decrypting = true;
    m_decrypter.decrypt(header, sizeof header);
    return header[encryptionHeaderSize - 1] == check ? archiveOk : archivePassword;
}

// Call only while left() > 0: a read of 0 bytes counts as failure. With 100 bytes left and a
// capacity of 64, two full reads bring 64 and 36.
int RawMemberStream::read(unsigned char* into, std::size_t capacity) {
    const auto want = static_cast<unsigned>(std::min<std::uint64_t>(m_left, capacity));
    const int got = unzReadCurrentFile(m_archive, into, want);
    if (got <= 0)
        return -1;
    m_left -= static_cast<std::uint64_t>(got);
    if (m_decrypting)
        m_decrypter.decrypt(into, static_cast<std::size_t>(got));
    return got;
}

void copyStored(RawMemberStream& raw, MemberOutput& output, unsigned char* buffer, std::size_t size) {
    while (raw.left() > 0) {
        const int got = raw.read(buffer, size);
        if (got < 0) {
            output.markDamaged();
            return;
        }
        if (!output.take(buffer, static_cast<std::size_t>(got)))
            return;
    }
}

void inflateDeflated(RawMemberStream& raw, MemberOutput& output, unsigned char* in, unsigned char* out,
                     std::size_t size) {
    // An empty deflated member some writers store without any stream at all.
    if (raw.left() == 0)
        return;
    z_stream stream{};
    // Negative window bits select raw deflate, as ZIP members carry no zlib header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        output.markDamaged();
        return;
    }
    for (;;) {
        if (stream.avail_in == 0 && raw.left() > 0) {
            const int got = raw.read(in, size);
            if (got < 0) {
                output.markDamaged();
                break;
            }
            stream.next_in = in;
            stream.avail_in = static_cast<uInt>(got);
        }
        stream.next_out = out;
        stream.avail_out = static_cast<uInt>(size);
        const int status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t fresh = size - stream.avail_out;
        if (status != Z_OK && status != Z_STREAM_END) {
            // Z_BUF_ERROR here means the input ran out before the stream ended; what came out
            // before it is still written.
            if (fresh > 0)
                output.take(out, fresh);
            output.markDamaged();
            break;
        }
        // Output is handed over before the end is tested, or the last bytes would be lost.
        if (!output.take(out, fresh) || status == Z_STREAM_END)
            break;
    }
    inflateEnd(&stream);
}

} // namespace qarlin::zip
