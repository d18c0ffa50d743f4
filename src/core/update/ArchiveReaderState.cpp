/*
 * Reads zip members through minizip's single cursor and streams them to a file descriptor.
 * describe() moves the cursor to a member and fills cachedEntry and cachedInfo; chargeBudget(),
 * openMemberData() and writeMember() then take no new description but work from that cache, so
 * describe() has to come first. findOverlaps() fills the marks chargeBudget() looks up, and it
 * moves the same cursor, so it drops the cache when done.
 */
#include "core/update/ArchiveReaderState.h"

#include "core/update/ArchiveTimes.h"
#include "core/update/MemberData.h"
#include "core/update/MemberOutput.h"

#include <algorithm>
#include <sys/stat.h>

namespace qarlin {

using namespace zip;

void ZipArchiveReader::State::closeMember() {
    if (memberOpen)
        unzCloseCurrentFile(archive);
    memberOpen = false;
}

ArchiveResult ZipArchiveReader::State::seek(int index) {
    // minizip only steps forward, so a lower index or an unknown position restarts at the first
    // member: from 5, index 7 takes two steps, while index 2 rewinds and then takes two.
    if (currentIndex < 0 || index < currentIndex) {
        if (unzGoToFirstFile(archive) != UNZ_OK) {
            currentIndex = -1;
            return archiveNoFile;
        }
        currentIndex = 0;
    }
    while (currentIndex < index) {
        if (unzGoToNextFile(archive) != UNZ_OK) {
            // The cursor's place is unknown after a failed step; -1 makes the next seek() start
            // from the first member.
            currentIndex = -1;
            return archiveNoFile;
        }
        ++currentIndex;
    }
    return archiveOk;
}

ArchiveResult ZipArchiveReader::State::describe(int index) {
    if (index == cachedIndex)
        return archiveOk;
    closeMember();
    // Dropped before the cursor moves, and set again only once both cached structures are filled,
    // so a failure in between never leaves an old description passing for the current member.
    cachedIndex = -1;
    if (const ArchiveResult moved = seek(index); moved != archiveOk)
        return moved;

    unz_file_info64 info{};
    // This first call only fetches the numbers; size_filename is needed to size the name buffer
    // for the second.
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return archiveNoFile;
    // One byte more than the name needs, so the longest name is still terminated.
    QByteArray nameBytes(static_cast<qsizetype>(info.size_filename) + 1, '\0');
    if (unzGetCurrentFileInfo64(archive, &info, nameBytes.data(), static_cast<uLong>(nameBytes.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
        return archiveNoFile;
    nameBytes.truncate(static_cast<qsizetype>(info.size_filename));

    // Opening the member checks its local header against the central directory and gives
    // access to the local extra field; raw, so nothing is decrypted or inflated yet.
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(archive, &method, &level, 1) != UNZ_OK)
        return archiveCorrupt;
    memberOpen = true;
    std::vector<unsigned char> extra;
    // With a null buffer minizip returns the field's length; the second call must then deliver
    // exactly that many bytes.
    const int extraSize = unzGetLocalExtrafield(archive, nullptr, 0);
    if (extraSize < 0) {
        closeMember();
        return archiveReadFailed;
    }
    if (extraSize > 0) {
        extra.resize(static_cast<std::size_t>(extraSize));
        if (unzGetLocalExtrafield(archive, extra.data(), static_cast<unsigned>(extraSize)) != extraSize) {
            closeMember();
            return archiveReadFailed;
        }
    }
    closeMember();

    ArchiveEntry entry;
    entry.index = index;
    entry.name = ArchiveReader::cleanName(decodeName(nameBytes, static_cast<std::uint32_t>(info.flag)));
    entry.attributes =
        attributesOf(static_cast<std::uint32_t>(info.version), static_cast<std::uint32_t>(info.external_fa));
    const std::int64_t dosTime = fileTimeOfDos(static_cast<std::uint32_t>(info.dosDate), zone);
    // The DOS time is the fallback for all three; applyUnixTimes() replaces just those the extra
    // field carries.
    entry.accessTime = entry.creationTime = entry.writeTime = dosTime;
    applyUnixTimes(extra, entry);
    entry.compressedSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(info.compressed_size));
    entry.uncompressedSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(info.uncompressed_size));

    cachedInfo.flag = static_cast<std::uint32_t>(info.flag);
    cachedInfo.method = static_cast<int>(info.compression_method);
    cachedInfo.crc = static_cast<std::uint32_t>(info.crc);
    cachedInfo.dosDate = static_cast<std::uint32_t>(info.dosDate);
    // Kept at 64 bits, unlike the entry's sizes: 5,000,000,000 would become 705,032,704 there, and
    // the limits in writeMember() need the declared size.
    cachedInfo.compressedSize = info.compressed_size;
    cachedInfo.uncompressedSize = info.uncompressed_size;
    cachedEntry = std::move(entry);
    cachedIndex = index;
    return archiveOk;
}

void ZipArchiveReader::State::findOverlaps() {
    overlapping.assign(static_cast<std::size_t>(memberCount), false);
    struct Span {
        ZPOS64_T begin;
        ZPOS64_T end;
        int index;
    };
    std::vector<Span> spans;
    spans.reserve(static_cast<std::size_t>(memberCount));
    declaredBytes = 0;
    for (int i = 0; i < memberCount; ++i) {
        if (seek(i) != archiveOk) {
            // Later members can't be reached either, so the scan stops; an unreadable entry below
            // is merely skipped.
            declaredBytes = unknownSize;
            break;
        }
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            declaredBytes = unknownSize;
            continue;
        }
        // Compared before adding so the sum cannot wrap. Once at unknownSize it stays there, as
        // the room left is then 0.
        declaredBytes =
            info.uncompressed_size > unknownSize - declaredBytes ? unknownSize : declaredBytes + info.uncompressed_size;
        if (unzOpenCurrentFile2(archive, nullptr, nullptr, 1) != UNZ_OK)
            continue;
        // The data's start is known only after the local header has been read, hence the raw open.
        const ZPOS64_T begin = unzGetCurrentFileZStreamPos64(archive);
        unzCloseCurrentFile(archive);
        // An empty member occupies no bytes and so cannot overlap.
        if (info.compressed_size > 0)
            spans.push_back({begin, begin + info.compressed_size, i});
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    // Sweeps the spans by start, holding the furthest end so far and its owner. With A 100-500, B
    // 200-300 and C 400-600, B marks itself and A, and reach stays 500, so C is caught too;
    // comparing C with its neighbour B alone would miss it. A span starting exactly at reach is no
    // overlap.
    ZPOS64_T reach = 0;
    int reachIndex = -1;
    for (const Span& span : spans) {
        if (reachIndex >= 0 && span.begin < reach) {
            overlapping[static_cast<std::size_t>(span.index)] = true;
            overlapping[static_cast<std::size_t>(reachIndex)] = true;
        }
        if (span.end > reach) {
            reach = span.end;
            reachIndex = span.index;
        }
    }
    cachedIndex = -1;
}

ArchiveResult ZipArchiveReader::State::chargeBudget(int index) {
    // at() throws unless findOverlaps() or an equivalent fill has sized the marks. An empty member
    // passes even with all bytes spent, since it writes none.
    if (memberCount > ArchiveReader::maxMembers || extractions >= ArchiveReader::maxMembers ||
        overlapping.at(static_cast<std::size_t>(index)) ||
        (cachedInfo.uncompressedSize > 0 && bytesWritten >= static_cast<std::uint64_t>(ArchiveReader::maxArchiveBytes)))
        return archiveDamaged;
    ++extractions;
    return archiveOk;
}

ArchiveResult ZipArchiveReader::State::openMemberData(RawMemberStream& raw) {
    const MemberInfo& info = cachedInfo;
    if (info.method != methodStored && info.method != methodDeflated)
        return archiveDamaged;
    if (unzOpenCurrentFile2(archive, nullptr, nullptr, 1) != UNZ_OK)
        return archiveDamaged;
    // Set before the password checks, so closeMember() still closes the member when one of them
    // fails.
    memberOpen = true;
    if ((info.flag & flagEncrypted) == 0)
        return archiveOk;
    if (password.isEmpty())
        return archivePassword;
    // The check byte: the high byte of the DOS time when sizes and CRC follow the data,
    // otherwise the CRC's high byte.
    const std::uint8_t check = (info.flag & flagDataDescriptor) != 0
                                   ? static_cast<std::uint8_t>((info.dosDate >> 8) & 0xffU)
                                   : static_cast<std::uint8_t>(info.crc >> 24);
    return raw.startDecryption(password, check);
}

ArchiveResult ZipArchiveReader::State::writeMember(RawMemberStream& raw, int fd) {
    if (outputBuffer.empty()) {
        outputBuffer.resize(ArchiveReader::outputBufferSize);
        inputBuffer.resize(ArchiveReader::outputBufferSize);
    }
    const MemberInfo& info = cachedInfo;
    // Unsigned, so bytesWritten must not exceed maxArchiveBytes; capping each member at budgetLeft
    // serves that. With 30 bytes left, a member declaring 100 is allowed 30.
    const std::uint64_t budgetLeft = static_cast<std::uint64_t>(ArchiveReader::maxArchiveBytes) - bytesWritten;
    const std::uint64_t allowed =
        std::min({info.uncompressedSize, static_cast<std::uint64_t>(ArchiveReader::maxMemberBytes), budgetLeft});
    MemberOutput output(fd, allowed, bytesWritten);
    if (info.method == methodStored)
        copyStored(raw, output, outputBuffer.data(), outputBuffer.size());
    else
        inflateDeflated(raw, output, inputBuffer.data(), outputBuffer.data(), outputBuffer.size());
    const ArchiveResult result = output.finish(info);
    systemError = output.error();
    if (result == archiveOk) {
        // Set after the last write, which would otherwise renew the modification time. futimens()
        // takes access time first, then write time; its result is not used, so failing to set them
        // does not fail the extraction.
        const timespec times[2] = {timespecOfFileTime(cachedEntry.accessTime),
                                   timespecOfFileTime(cachedEntry.writeTime)};
        ::futimens(fd, times);
    }
    return result;
}

} // namespace qarlin
