#include "core/update/ArchiveReader.h"

#include "core/platform/WriteAll.h"

#include <unzip.h>
#include <zlib.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// Per thread: a reader used on one thread never shows its results to another.
thread_local ArchiveResult lastResult = archiveOk;

ArchiveResult remember(ArchiveResult result) {
    lastResult = result;
    return result;
}

constexpr std::uint32_t flagEncrypted = 0x1;
constexpr std::uint32_t flagDataDescriptor = 0x8;
constexpr std::uint32_t flagUtf8Name = 0x800;
constexpr int methodStored = 0;
constexpr int methodDeflated = 8;
constexpr std::uint64_t encryptionHeaderSize = 12;
constexpr std::int64_t fileTimeOfUnixEpoch = 116444736000000000LL;
constexpr std::int64_t fileTicksPerSecond = 10000000LL;

// An open file descriptor, closed when the owner goes.
class Descriptor final {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Traditional PKWARE decryption: three keys stepped with CRC-32 over the plain text.
class ZipDecrypter final {
public:
    ZipDecrypter() = default;
    explicit ZipDecrypter(const QByteArray& password) {
        for (const char c : password)
            update(static_cast<std::uint8_t>(c));
    }

    std::uint8_t decrypt(std::uint8_t c) {
        const std::uint32_t t = (m_keys[2] & 0xffffU) | 2U;
        const auto plain = static_cast<std::uint8_t>(c ^ static_cast<std::uint8_t>(((t * (t ^ 1U)) >> 8) & 0xffU));
        update(plain);
        return plain;
    }

    void decrypt(unsigned char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            data[i] = decrypt(data[i]);
    }

private:
    std::uint32_t crc(std::uint32_t value, std::uint8_t byte) const {
        return static_cast<std::uint32_t>(m_table[(value ^ byte) & 0xffU]) ^ (value >> 8);
    }
    void update(std::uint8_t plain) {
        m_keys[0] = crc(m_keys[0], plain);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xffU)) * 134775813U + 1U;
        m_keys[2] = crc(m_keys[2], static_cast<std::uint8_t>(m_keys[1] >> 24));
    }

    const z_crc_t* m_table = get_crc_table();
    std::uint32_t m_keys[3] = {305419896U, 591751049U, 878082192U};
};

// What extraction needs of a member beyond its public description.
struct MemberInfo {
    std::uint32_t flag = 0;
    int method = 0;
    std::uint32_t crc = 0;
    std::uint32_t dosDate = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
};

bool isValidUtf8(QByteArrayView bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString ignored = utf8(bytes);
    return !utf8.hasError();
}

// Names are C strings in the archive: they end at the first NUL byte.
QString decodeName(QByteArrayView bytes, std::uint32_t flag) {
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);
    if ((flag & flagUtf8Name) != 0 || isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
    if (!gb18030.isValid())
        return QString::fromUtf8(bytes);
    return gb18030(bytes);
}

std::uint32_t attributesOf(std::uint32_t versionMadeBy, std::uint32_t external) {
    const std::uint32_t host = (versionMadeBy >> 8) & 0xffU;
    if (host == 0 || host == 7 || host == 11 || host == 14)
        return external &
               (attributeReadOnly | attributeHidden | attributeSystem | attributeDirectory | attributeArchive);
    std::uint32_t attributes = attributeArchive;
    if ((external & 0x40000000U) != 0)
        attributes |= attributeDirectory;
    if ((external & 0x800000U) == 0)
        attributes |= attributeReadOnly;
    return attributes;
}

std::int64_t fileTimeOfUnix(std::int64_t seconds) {
    return seconds * fileTicksPerSecond + fileTimeOfUnixEpoch;
}

// The MS-DOS date and time read as local time in `zone`; 0 when they name no valid instant.
std::int64_t fileTimeOfDos(std::uint32_t dosDate, const QTimeZone& zone) {
    const std::uint32_t date = dosDate >> 16;
    const std::uint32_t time = dosDate & 0xffffU;
    const QDate day(static_cast<int>(((date >> 9) & 0x7fU) + 1980), static_cast<int>((date >> 5) & 0x0fU),
                    static_cast<int>(date & 0x1fU));
    const QTime clock(static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 0x3fU),
                      static_cast<int>((time & 0x1fU) * 2));
    if (!day.isValid() || !clock.isValid())
        return 0;
    return fileTimeOfUnix(QDateTime(day, clock, zone).toSecsSinceEpoch());
}

std::uint32_t littleEndian(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// Applies the first "UT" block of an extra field: a flags byte, then the write (0x1), access
// (0x2) and creation (0x4) times present by their flags, each taken only when its four bytes
// lie inside the field.
void applyUnixTimes(const std::vector<unsigned char>& extra, ArchiveEntry& entry) {
    std::size_t pos = 0;
    while (pos + 4 <= extra.size()) {
        const std::uint32_t tag = littleEndian(&extra[pos], 2);
        const std::uint32_t size = littleEndian(&extra[pos + 2], 2);
        if (tag == 0x5455U) {
            std::size_t at = pos + 4;
            if (at >= extra.size())
                return;
            const std::uint8_t flags = extra[at++];
            std::int64_t* const targets[] = {&entry.writeTime, &entry.accessTime, &entry.creationTime};
            for (int bit = 0; bit < 3; ++bit) {
                if ((flags & (1U << bit)) == 0)
                    continue;
                if (at + 4 > extra.size())
                    return;
                *targets[bit] = fileTimeOfUnix(littleEndian(&extra[at], 4));
                at += 4;
            }
            return;
        }
        pos += 4 + size;
    }
}

// Splits a name at "/" and "\\" and resolves "." and ".." lexically (lexical and physical
// resolution agree because no symbolic link is ever followed below the base folder). False
// when the name climbs above its root.
bool resolveComponents(QStringView name, QStringList& components) {
    components.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != u'/' && name[i] != u'\\')
            continue;
        const QStringView part = name.sliced(start, i - start);
        start = i + 1;
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            if (components.isEmpty())
                return false;
            components.removeLast();
            continue;
        }
        components.append(part.toString());
    }
    return true;
}

timespec timespecOfFileTime(std::int64_t fileTime) {
    const std::int64_t ticks = fileTime - fileTimeOfUnixEpoch;
    std::int64_t seconds = ticks / fileTicksPerSecond;
    std::int64_t rest = ticks % fileTicksPerSecond;
    if (rest < 0) {
        rest += fileTicksPerSecond;
        --seconds;
    }
    timespec spec{};
    spec.tv_sec = static_cast<time_t>(seconds);
    spec.tv_nsec = static_cast<long>(rest * 100);
    return spec;
}

// A member's raw bytes as minizip hands them out (opened raw: neither decrypted nor inflated),
// decrypted here when the member is encrypted.
class RawMemberStream final {
public:
    RawMemberStream(unzFile archive, std::uint64_t size) : m_archive(archive), m_left(size) {}

    std::uint64_t left() const { return m_left; }

    // Reads the encryption header and checks its last byte against `check`: archivePassword for
    // a wrong password, archiveDamaged when the header is missing.
    ArchiveResult startDecryption(const QByteArray& password, std::uint8_t check) {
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

    // Up to `capacity` bytes into `into`; -1 when the archive gives none.
    int read(unsigned char* into, std::size_t capacity) {
        const auto want = static_cast<unsigned>(std::min<std::uint64_t>(m_left, capacity));
        const int got = unzReadCurrentFile(m_archive, into, want);
        if (got <= 0)
            return -1;
        m_left -= static_cast<std::uint64_t>(got);
        if (m_decrypting)
            m_decrypter.decrypt(into, static_cast<std::size_t>(got));
        return got;
    }

private:
    unzFile m_archive;
    std::uint64_t m_left;
    ZipDecrypter m_decrypter;
    bool m_decrypting = false;
};

// The output side of one member: writes at most `allowed` bytes to the file, keeps their CRC-32
// and counts them into the archive's budget. Output beyond `allowed` is never written; it, a
// failed write or a damaged input ends the member with the matching result.
class MemberOutput final {
public:
    MemberOutput(int fd, std::uint64_t allowed, std::uint64_t& archiveBytes)
        : m_fd(fd), m_allowed(allowed), m_archiveBytes(archiveBytes) {}

    // Takes `size` fresh output bytes; false when the member has to stop here.
    bool take(const unsigned char* data, std::size_t size) {
        const std::uint64_t room = m_allowed - std::min(m_produced, m_allowed);
        const auto keep = static_cast<std::size_t>(std::min<std::uint64_t>(size, room));
        if (keep > 0) {
            m_crc = static_cast<std::uint32_t>(crc32(m_crc, data, static_cast<uInt>(keep)));
            if (!writeAll(m_fd, data, keep)) {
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
    void markDamaged() { m_result = archiveDamaged; }

    // The member's result once its input is over: damaged also when it came out short, long or
    // with another checksum than declared.
    ArchiveResult finish(const MemberInfo& info) const {
        if (m_result == archiveOk && (m_produced != info.uncompressedSize || m_crc != info.crc))
            return archiveDamaged;
        return m_result;
    }

private:
    int m_fd;
    std::uint64_t m_allowed;
    std::uint64_t& m_archiveBytes;
    std::uint64_t m_produced = 0;
    std::uint32_t m_crc = 0;
    ArchiveResult m_result = archiveOk;
};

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
        if (!output.take(out, fresh) || status == Z_STREAM_END)
            break;
    }
    inflateEnd(&stream);
}

// The archive's bytes, read whole with one read, as the file minizip reads: its own file
// functions go through stdio, which seeks and reads again for every header it visits (some
// 1 800 system calls for a week's archive). Archives beyond ArchiveReader::maxBytesReadWhole,
// and files that cannot be read whole, are left to those functions.
class MemoryArchive final {
public:
    // The file's bytes, or null when it is not a readable regular file of at most `largest`
    // bytes (a device or a pipe has no size to read up to).
    static std::unique_ptr<MemoryArchive> read(const QString& path, qint64 largest) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.isSequential() || file.size() > largest)
            return nullptr;
        auto archive = std::make_unique<MemoryArchive>();
        archive->m_bytes = file.readAll();
        if (archive->m_bytes.size() != file.size() || file.error() != QFileDevice::NoError)
            return nullptr;
        return archive;
    }

    // minizip's file functions over the bytes; the stream is this object, which outlives it.
    zlib_filefunc64_def functions() {
        zlib_filefunc64_def table{};
        table.zopen64_file = [](voidpf self, const void*, int) -> voidpf { return self; };
        table.zread_file = [](voidpf, voidpf self, void* buffer, uLong size) -> uLong {
            return static_cast<MemoryArchive*>(self)->take(buffer, size);
        };
        table.zwrite_file = [](voidpf, voidpf, const void*, uLong) -> uLong { return 0; };
        table.ztell64_file = [](voidpf, voidpf self) -> ZPOS64_T { return static_cast<MemoryArchive*>(self)->m_at; };
        table.zseek64_file = [](voidpf, voidpf self, ZPOS64_T offset, int origin) -> long {
            return static_cast<MemoryArchive*>(self)->seek(offset, origin);
        };
        table.zclose_file = [](voidpf, voidpf) -> int { return 0; };
        table.zerror_file = [](voidpf, voidpf) -> int { return 0; };
        table.opaque = this;
        return table;
    }

private:
    uLong take(void* buffer, uLong size) {
        const auto length = static_cast<ZPOS64_T>(m_bytes.size());
        const ZPOS64_T count = m_at >= length ? 0 : std::min<ZPOS64_T>(size, length - m_at);
        if (count > 0)
            std::memcpy(buffer, m_bytes.constData() + m_at, static_cast<std::size_t>(count));
        m_at += count;
        return static_cast<uLong>(count);
    }

    // As fseek: any position from the start on, also past the end (reads there give nothing).
    long seek(ZPOS64_T offset, int origin) {
        const ZPOS64_T from = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                              : origin == ZLIB_FILEFUNC_SEEK_CUR ? m_at
                                                                 : static_cast<ZPOS64_T>(m_bytes.size());
        if (origin != ZLIB_FILEFUNC_SEEK_SET && origin != ZLIB_FILEFUNC_SEEK_CUR && origin != ZLIB_FILEFUNC_SEEK_END)
            return -1;
        if (offset > std::numeric_limits<ZPOS64_T>::max() - from)
            return -1;
        m_at = from + offset;
        return 0;
    }

    QByteArray m_bytes;
    ZPOS64_T m_at = 0;
};

} // namespace

struct ArchiveReader::State {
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
    int cachedIndex = -1;
    ArchiveEntry cachedEntry;
    MemberInfo cachedInfo;
    std::vector<unsigned char> outputBuffer; // allocated on the first extraction
    std::vector<unsigned char> inputBuffer;
    std::unique_ptr<MemoryArchive> bytes; // what minizip reads, when the archive is read whole

    void closeMember() {
        if (memberOpen)
            unzCloseCurrentFile(archive);
        memberOpen = false;
    }

    // Moves minizip to member `index`: forward from where it stands, or from the first member.
    ArchiveResult seek(int index) {
        if (currentIndex < 0 || index < currentIndex) {
            if (unzGoToFirstFile(archive) != UNZ_OK) {
                currentIndex = -1;
                return archiveNoFile;
            }
            currentIndex = 0;
        }
        while (currentIndex < index) {
            if (unzGoToNextFile(archive) != UNZ_OK) {
                currentIndex = -1;
                return archiveNoFile;
            }
            ++currentIndex;
        }
        return archiveOk;
    }

    ArchiveResult describe(int index) {
        if (index == cachedIndex)
            return archiveOk;
        closeMember();
        cachedIndex = -1;
        if (const ArchiveResult moved = seek(index); moved != archiveOk)
            return moved;

        unz_file_info64 info{};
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
        entry.accessTime = entry.creationTime = entry.writeTime = dosTime;
        applyUnixTimes(extra, entry);
        entry.compressedSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(info.compressed_size));
        entry.uncompressedSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(info.uncompressed_size));

        cachedInfo.flag = static_cast<std::uint32_t>(info.flag);
        cachedInfo.method = static_cast<int>(info.compression_method);
        cachedInfo.crc = static_cast<std::uint32_t>(info.crc);
        cachedInfo.dosDate = static_cast<std::uint32_t>(info.dosDate);
        cachedInfo.compressedSize = info.compressed_size;
        cachedInfo.uncompressedSize = info.uncompressed_size;
        cachedEntry = std::move(entry);
        cachedIndex = index;
        return archiveOk;
    }

    // Marks the members whose compressed data shares bytes with another member's: an archive
    // whose central entries all point at one large member would otherwise be written out many
    // times over. A member whose data cannot be located stays unmarked; it fails on its own.
    void findOverlaps() {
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
                declaredBytes = unknownSize;
                break;
            }
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
                declaredBytes = unknownSize;
                continue;
            }
            declaredBytes = info.uncompressed_size > unknownSize - declaredBytes
                                ? unknownSize
                                : declaredBytes + info.uncompressed_size;
            if (unzOpenCurrentFile2(archive, nullptr, nullptr, 1) != UNZ_OK)
                continue;
            const ZPOS64_T begin = unzGetCurrentFileZStreamPos64(archive);
            unzCloseCurrentFile(archive);
            if (info.compressed_size > 0)
                spans.push_back({begin, begin + info.compressed_size, i});
        }
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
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

    // Counts one extraction of member `index` against the archive's budget; archiveDamaged, and
    // nothing counted, when the budget is spent or the member's data overlaps another's.
    ArchiveResult chargeBudget(int index) {
        if (memberCount > ArchiveReader::maxMembers || extractions >= ArchiveReader::maxMembers ||
            overlapping.at(static_cast<std::size_t>(index)) ||
            (cachedInfo.uncompressedSize > 0 &&
             bytesWritten >= static_cast<std::uint64_t>(ArchiveReader::maxArchiveBytes)))
            return archiveDamaged;
        ++extractions;
        return archiveOk;
    }

    // Opens the described member's data raw and, for an encrypted member, checks the password,
    // all before any output exists.
    ArchiveResult openMemberData(RawMemberStream& raw) {
        const MemberInfo& info = cachedInfo;
        if (info.method != methodStored && info.method != methodDeflated)
            return archiveDamaged;
        if (unzOpenCurrentFile2(archive, nullptr, nullptr, 1) != UNZ_OK)
            return archiveDamaged;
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

    // Streams the open member into `fd` through the one pair of buffers, bounded by its declared
    // size, maxMemberBytes and what is left of the budget; what was written stays, also when the
    // member turns out damaged. A whole member gets its times.
    ArchiveResult writeMember(RawMemberStream& raw, int fd) {
        if (outputBuffer.empty()) {
            outputBuffer.resize(ArchiveReader::outputBufferSize);
            inputBuffer.resize(ArchiveReader::outputBufferSize);
        }
        const MemberInfo& info = cachedInfo;
        const std::uint64_t budgetLeft = static_cast<std::uint64_t>(ArchiveReader::maxArchiveBytes) - bytesWritten;
        const std::uint64_t allowed =
            std::min({info.uncompressedSize, static_cast<std::uint64_t>(ArchiveReader::maxMemberBytes), budgetLeft});
        MemberOutput output(fd, allowed, bytesWritten);
        if (info.method == methodStored)
            copyStored(raw, output, outputBuffer.data(), outputBuffer.size());
        else
            inflateDeflated(raw, output, inputBuffer.data(), outputBuffer.data(), outputBuffer.size());
        const ArchiveResult result = output.finish(info);
        if (result == archiveOk) {
            const timespec times[2] = {timespecOfFileTime(cachedEntry.accessTime),
                                       timespecOfFileTime(cachedEntry.writeTime)};
            ::futimens(fd, times);
        }
        return result;
    }
};

namespace {

// Opens (creating when missing) each folder of `folders` below `base`, never following a
// symbolic link. An invalid descriptor when a step fails.
Descriptor openFolderChain(const QString& base, const QStringList& folders) {
    // The base folder is there for every member after the first: opened straight away, and made
    // only when that fails.
    const QByteArray basePath = QFile::encodeName(base);
    Descriptor current(::open(basePath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid()) {
        QDir().mkpath(base);
        current = Descriptor(::open(basePath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    for (const QString& folder : folders) {
        if (!current.valid())
            break;
        const QByteArray name = QFile::encodeName(folder);
        ::mkdirat(current.get(), name.constData(), 0755);
        current =
            Descriptor(::openat(current.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return current;
}

// Where an extraction writes below the base folder. An empty file name means there is nothing to
// write; `result` is then the extraction's result.
struct OutputPlan {
    ArchiveResult result = archiveOk;
    QStringList folders;
    QString fileName;
};

// Resolves the cleaned output name and refuses anything that climbs out of the base folder or
// names it. A folder member, and a file member named like a folder, only get their folders made
// (the file cannot be).
OutputPlan prepareOutput(const QString& base, const QString& outputName, bool folderMember) {
    const QString cleaned = ArchiveReader::cleanName(outputName);
    OutputPlan plan;
    const auto refused = [&plan] {
        plan.result = archiveArguments;
        return plan;
    };
    if (!resolveComponents(cleaned, plan.folders))
        return refused();
    if (folderMember) {
        openFolderChain(base, plan.folders);
        return plan;
    }
    if (plan.folders.isEmpty())
        return refused();
    if (cleaned.endsWith(u'/') || cleaned.endsWith(u'\\')) {
        openFolderChain(base, plan.folders);
        plan.result = archiveNoFile;
        return plan;
    }
    plan.fileName = plan.folders.takeLast();
    return plan;
}

// A plain file with ordinary permissions, whatever the member claims to be; an existing symbolic
// link at the target is not followed.
Descriptor createOutputFile(const QString& base, const OutputPlan& plan) {
    const Descriptor folder = openFolderChain(base, plan.folders);
    if (!folder.valid())
        return {};
    return Descriptor(::openat(folder.get(), QFile::encodeName(plan.fileName).constData(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
}

} // namespace

ArchiveReader::ArchiveReader(QTimeZone zone) : m_state(std::make_unique<State>()), m_baseFolder(u"/"_s) {
    m_state->zone = std::move(zone);
}

ArchiveReader::~ArchiveReader() {
    if (isOpen()) {
        m_state->closeMember();
        unzClose(m_state->archive);
    }
}

bool ArchiveReader::isOpen() const {
    return m_state->archive != nullptr;
}

QString ArchiveReader::cleanName(QString name) {
    static constexpr QStringView climbs[] = {u"\\..\\", u"\\../", u"/../", u"/..\\"};
    for (;;) {
        if (name.size() >= 2 && name[1] == u':') {
            name.remove(0, 2);
            continue;
        }
        if (name.startsWith(u'\\') || name.startsWith(u'/')) {
            name.remove(0, 1);
            continue;
        }
        if (name.startsWith(u"..\\") || name.startsWith(u"../")) {
            name.remove(0, 3);
            continue;
        }
        bool dropped = false;
        for (const QStringView climb : climbs) {
            const qsizetype at = name.indexOf(climb);
            if (at >= 0) {
                name.remove(0, at + climb.size());
                dropped = true;
                break;
            }
        }
        if (!dropped)
            return name;
    }
}

ArchiveResult ArchiveReader::open(const QString& path, const QByteArray& password) {
    if (isOpen())
        return remember(archiveAlreadyOpen);
    if (path.isEmpty())
        return remember(archiveNoFile);
    std::unique_ptr<MemoryArchive> bytes = MemoryArchive::read(path, maxBytesReadWhole);
    zlib_filefunc64_def functions{};
    if (bytes != nullptr)
        functions = bytes->functions();
    const QByteArray name = QFile::encodeName(path);
    unzFile archive = bytes != nullptr ? unzOpen2_64(name.constData(), &functions) : unzOpen64(name.constData());
    if (archive == nullptr)
        return remember(archiveNoFile);
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        unzClose(archive);
        return remember(archiveNoFile);
    }
    State& state = *m_state;
    state.archive = archive;
    state.bytes = std::move(bytes);
    state.memberCount = static_cast<int>(std::min<ZPOS64_T>(global.number_entry, INT_MAX));
    state.currentIndex = -1;
    state.cachedIndex = -1;
    state.password = password;
    state.extractions = 0;
    state.bytesWritten = 0;
    state.declaredBytes = State::unknownSize;
    if (state.memberCount <= maxMembers)
        state.findOverlaps();
    else
        state.overlapping.clear(); // over the budget: nothing is extracted anyway
    return remember(archiveOk);
}

ArchiveResult ArchiveReader::entry(int index, ArchiveEntry& entry) {
    if (!isOpen())
        return remember(archiveArguments);
    State& state = *m_state;
    state.closeMember();
    if (index == -1) {
        entry = ArchiveEntry();
        entry.index = state.memberCount;
        return remember(archiveOk);
    }
    if (index < 0 || index >= state.memberCount)
        return remember(archiveArguments);
    if (const ArchiveResult described = state.describe(index); described != archiveOk)
        return remember(described);
    entry = state.cachedEntry;
    return remember(archiveOk);
}

std::uint64_t ArchiveReader::declaredBytes() const {
    return isOpen() ? m_state->declaredBytes : 0;
}

ArchiveResult ArchiveReader::setBaseFolder(const QString& folder) {
    // Member names use both separators; so does the base folder.
    m_baseFolder = folder;
    m_baseFolder.replace(u'\\', u'/');
    if (!m_baseFolder.endsWith(u'/'))
        m_baseFolder += u'/';
    return remember(archiveOk);
}

ArchiveResult ArchiveReader::extract(int index, const QString& outputName) {
    if (!isOpen())
        return remember(archiveArguments);
    State& state = *m_state;
    state.closeMember();
    if (index < 0 || index >= state.memberCount)
        return remember(archiveArguments);
    if (const ArchiveResult described = state.describe(index); described != archiveOk)
        return remember(described);
    const bool folderMember = (state.cachedEntry.attributes & attributeDirectory) != 0;
    const OutputPlan plan = prepareOutput(m_baseFolder, outputName, folderMember);
    if (plan.fileName.isEmpty())
        return remember(plan.result);
    if (const ArchiveResult charged = state.chargeBudget(index); charged != archiveOk)
        return remember(charged);

    const MemberInfo& info = state.cachedInfo;
    RawMemberStream raw(state.archive, info.compressedSize);
    if (const ArchiveResult opened = state.openMemberData(raw); opened != archiveOk) {
        state.closeMember();
        return remember(opened);
    }
    Descriptor file = createOutputFile(m_baseFolder, plan);
    if (!file.valid()) {
        state.closeMember();
        return remember(archiveNoFile);
    }
    const ArchiveResult written = state.writeMember(raw, file.get());
    file.reset();
    state.closeMember();
    return remember(written);
}

ArchiveResult ArchiveReader::close() {
    if (!isOpen())
        return remember(archiveArguments);
    State& state = *m_state;
    state.closeMember();
    unzClose(state.archive);
    state.archive = nullptr;
    state.bytes.reset();
    state.memberCount = 0;
    state.currentIndex = -1;
    state.cachedIndex = -1;
    state.password.fill('\0');
    state.password.clear();
    state.outputBuffer = {};
    state.inputBuffer = {};
    return remember(archiveOk);
}

namespace {

ArchiveResult checkHandle(const ArchiveHandle* handle) {
    if (handle == nullptr)
        return archiveArguments;
    if (handle->kind != archiveReaderKind || handle->reader == nullptr)
        return archiveNotReader;
    return archiveOk;
}

} // namespace

ArchiveHandle* openArchive(const QString& path, const QByteArray& password, const QTimeZone& zone) {
    auto reader = std::make_unique<ArchiveReader>(zone);
    if (reader->open(path, password) != archiveOk)
        return nullptr;
    return new ArchiveHandle{archiveReaderKind, reader.release()};
}

ArchiveResult getEntry(ArchiveHandle* handle, int index, ArchiveEntry& entry) {
    if (const ArchiveResult checked = checkHandle(handle); checked != archiveOk)
        return remember(checked);
    return handle->reader->entry(index, entry);
}

ArchiveResult setBaseFolder(ArchiveHandle* handle, const QString& folder) {
    if (const ArchiveResult checked = checkHandle(handle); checked != archiveOk)
        return remember(checked);
    return handle->reader->setBaseFolder(folder);
}

ArchiveResult extractEntry(ArchiveHandle* handle, int index, const QString& outputName) {
    if (const ArchiveResult checked = checkHandle(handle); checked != archiveOk)
        return remember(checked);
    return handle->reader->extract(index, outputName);
}

ArchiveResult closeArchive(ArchiveHandle* handle) {
    if (const ArchiveResult checked = checkHandle(handle); checked != archiveOk)
        return remember(checked);
    const ArchiveResult result = handle->reader->close();
    delete handle->reader;
    delete handle;
    return remember(result);
}

ArchiveResult lastArchiveResult() {
    return lastResult;
}

} // namespace qarlin
