/*
 * Builds ZIP archives byte by byte, so that headers can disagree with the data they describe.
 * craftZip walks the members once and fills two buffers side by side, one with local headers and
 * data, the other with the central directory, then joins them and adds the end record. It
 * remembers the offset and stored bytes of each member, so a later one can point back at an
 * earlier one. The other functions make the pieces: little-endian numbers, raw deflate data, an
 * extra block and ready-made members.
 */
#include "support/CraftedZip.h"

#include <zlib.h>

#include <algorithm>

namespace qarlin::test {

namespace {

// Low byte first, as ZIP stores its numbers. Bits above the sixteenth are dropped: 0x12345 is
// written as the bytes 45 23.
void put16(QByteArray& out, std::uint32_t value) {
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

void put32(QByteArray& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

std::uint32_t crcOf(const QByteArray& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
}

} // namespace

QByteArray rawDeflate(const QByteArray& data) {
    z_stream stream{};
    // The negative window bits make zlib leave out its own header and trailer, which a ZIP member
    // does not carry.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream. It gives the largest possible result for these
    // settings, so one deflate call with Z_FINISH has room for everything.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray unixTimeBlock(std::uint8_t flags, const std::vector<std::uint32_t>& times) {
    QByteArray block("UT");
    // The length counts the flag byte and four bytes per time, but not the tag or itself: two
    // times give 1 + 4 * 2 = 9.
    put16(block, static_cast<std::uint32_t>(1 + 4 * times.size()));
    block.append(static_cast<char>(flags));
    for (const std::uint32_t time : times)
        put32(block, time);
    return block;
}

CraftedMember craftedMember(QByteArray name, QByteArray data) {
    CraftedMember m;
    m.name = std::move(name);
    m.data = std::move(data);
    return m;
}

std::vector<CraftedMember> numberedMembers(const QByteArray& prefix, int count, bool shareData) {
    std::vector<CraftedMember> members;
    for (int i = 0; i < count; ++i) {
        QByteArray name = prefix;
        // Pads to four digits, so 7 becomes "0007". Names keep one length up to index 9999.
        name += QByteArray::number(i).rightJustified(4, '0');
        name += ".txt";
        CraftedMember m = craftedMember(std::move(name), "x");
        if (shareData && i > 0)
            m.sharesDataOf = 0;
        members.push_back(std::move(m));
    }
    return members;
}

QByteArray craftZip(const std::vector<CraftedMember>& members) {
    QByteArray archive;
    QByteArray central;
    std::vector<std::uint32_t> offsets;
    std::vector<QByteArray> storedOf;
    for (const CraftedMember& member : members) {
        const bool shares = member.sharesDataOf >= 0;
        // The default -1 is raised to 0 before the cast, which would otherwise make a huge index;
        // the result is used only when `shares` is true.
        const auto shared = static_cast<std::size_t>(std::max(member.sharesDataOf, 0));
        // Sharing wins over storedBytes, and storedBytes over the method; a method other than 8
        // stores the contents as they are. at() throws when the index is not that of an earlier
        // member, as storedOf holds only those already handled.
        const QByteArray stored = shares               ? storedOf.at(shared)
                                  : member.storedBytes ? *member.storedBytes
                                                       : (member.method == 8 ? rawDeflate(member.data) : member.data);
        const std::uint32_t size = member.declaredSize.value_or(static_cast<std::uint32_t>(member.data.size()));
        // Size and checksum describe the plain contents even when storedBytes replaces the member
        // data.
        const std::uint32_t crc = member.declaredCrc.value_or(crcOf(member.data));
        const auto offset = shares ? offsets.at(shared) : static_cast<std::uint32_t>(archive.size());
        // Sharing members are recorded too, so indexes match `members` and sharing with a sharer
        // leads to the same local header.
        offsets.push_back(offset);
        storedOf.push_back(stored);

        // A member that shares another's data has only its central entry.
        if (!shares) {
            put32(archive, 0x04034b50);
            put16(archive, 20);
            put16(archive, member.flag);
            put16(archive, static_cast<std::uint32_t>(member.method));
            put32(archive, member.dosDate);
            put32(archive, crc);
            put32(archive, static_cast<std::uint32_t>(stored.size()));
            put32(archive, member.localDeclaredSize.value_or(size));
            put16(archive, static_cast<std::uint32_t>(member.name.size()));
            put16(archive, static_cast<std::uint32_t>(member.localExtra.size()));
            archive += member.name;
            archive += member.localExtra;
            archive += stored;
        }

        put32(central, 0x02014b50);
        put16(central, member.versionMadeBy);
        put16(central, 20);
        put16(central, member.flag);
        put16(central, static_cast<std::uint32_t>(member.method));
        put32(central, member.dosDate);
        put32(central, crc);
        put32(central, static_cast<std::uint32_t>(stored.size()));
        put32(central, size);
        put16(central, static_cast<std::uint32_t>(member.name.size()));
        put16(central, 0); // no central extra
        put16(central, 0); // no comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, member.externalAttributes);
        put32(central, offset);
        central += member.name;
    }
    // Must be read before the directory is appended, because the end record states where the
    // directory starts.
    const auto centralOffset = static_cast<std::uint32_t>(archive.size());
    archive += central;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    // The entry count goes in twice, for this disk and for the whole archive. Both are 16 bits
    // wide: 65536 members would be written as 0.
    put16(archive, static_cast<std::uint32_t>(members.size()));
    put16(archive, static_cast<std::uint32_t>(members.size()));
    put32(archive, static_cast<std::uint32_t>(central.size()));
    put32(archive, centralOffset);
    put16(archive, 0);
    return archive;
}

} // namespace qarlin::test
