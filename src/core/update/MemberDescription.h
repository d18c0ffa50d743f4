#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace qarlin::zip {

// General-purpose flags and compression methods of a ZIP member.
inline constexpr std::uint32_t flagEncrypted = 0x1;
inline constexpr std::uint32_t flagDataDescriptor = 0x8;
inline constexpr std::uint32_t flagUtf8Name = 0x800;
inline constexpr int methodStored = 0;
inline constexpr int methodDeflated = 8;

// What extraction needs of a member beyond its public description.
struct MemberInfo {
    std::uint32_t flag = 0;
    int method = 0;
    std::uint32_t crc = 0;
    std::uint32_t dosDate = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
};

// A member's name as the archive stores it, up to its first NUL: UTF-8 when the member's flag
// says so or the bytes are valid UTF-8, else GB18030 (where this Qt has it).
QString decodeName(QByteArrayView bytes, std::uint32_t flag);

// ArchiveEntry's attribute flags from the member's version-made-by field and its external
// attributes, read as the host system that made the member writes them.
std::uint32_t attributesOf(std::uint32_t versionMadeBy, std::uint32_t external);

} // namespace qarlin::zip
