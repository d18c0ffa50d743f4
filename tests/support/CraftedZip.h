#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace qarlin::test {

// One member of a hand-made archive; every field that a hostile archive might lie about can be
// set on its own. Unset overrides take the honest value.
struct CraftedMember {
    QByteArray name;
    QByteArray data;                      // the plain contents
    int method = 8;                       // 0 stored, 8 deflated
    std::uint16_t flag = 0;               // general-purpose bits
    std::uint16_t versionMadeBy = 0x031e; // host 3 (Unix), version 3.0
    std::uint32_t externalAttributes = 0100644U << 16;
    std::uint32_t dosDate = 0x3E8B6000; // 2011-04-11 12:00:00
    QByteArray localExtra;
    std::optional<QByteArray> storedBytes;     // raw member data instead of the compressed contents
    std::optional<std::uint32_t> declaredSize; // uncompressed size in both headers
    std::optional<std::uint32_t> declaredCrc;
    std::optional<std::uint32_t> localDeclaredSize; // local header only (a header mismatch)
    // >= 0: no local header and data of its own; the central entry points at those of that
    // (earlier) member, so the two members share their data.
    int sharesDataOf = -1;
};

// A deflated member with these name and contents, every other field honest.
CraftedMember craftedMember(QByteArray name, QByteArray data);

// `count` one-byte members "<prefix>0000.txt", "<prefix>0001.txt" …; with `shareData` every one
// after the first shares the first one's data (their names have one length, as the shared local
// header requires).
std::vector<CraftedMember> numberedMembers(const QByteArray& prefix, int count, bool shareData);

// A ZIP archive of the members: local headers and data, central directory, end record.
QByteArray craftZip(const std::vector<CraftedMember>& members);

// Raw deflate (no zlib header) of `data`.
QByteArray rawDeflate(const QByteArray& data);

// "UT" extra block with the given flags and times (in flag order: write, access, creation).
QByteArray unixTimeBlock(std::uint8_t flags, const std::vector<std::uint32_t>& times);

} // namespace qarlin::test
