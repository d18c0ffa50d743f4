#pragma once

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <memory>

namespace qarlin {

class ArchiveEngine;

// Result codes of the archive reader; 0 is success. Every operation returns one and also
// stores it as the calling thread's last result (see lastArchiveResult).
using ArchiveResult = std::uint32_t;
inline constexpr ArchiveResult archiveOk = 0x0;
inline constexpr ArchiveResult archiveNoFile = 0x200;          // cannot create/open a file; not a ZIP archive
inline constexpr ArchiveResult archiveWriteFailed = 0x400;     // writing an output file failed
inline constexpr ArchiveResult archiveCorrupt = 0x700;         // local header does not match the central directory
inline constexpr ArchiveResult archiveReadFailed = 0x800;      // reading the archive failed or ended early
inline constexpr ArchiveResult archivePassword = 0x1000;       // password required or wrong
inline constexpr ArchiveResult archiveArguments = 0x10000;     // null handle, index out of range, name outside the base
inline constexpr ArchiveResult archiveNotReader = 0x80000;     // the handle is not a reader handle
inline constexpr ArchiveResult archiveAlreadyOpen = 0x1000000; // the reader is already open
inline constexpr ArchiveResult archiveDamaged = 0x5000000;     // a member's compressed data is damaged

// File attribute flags of ArchiveEntry::attributes.
inline constexpr std::uint32_t attributeReadOnly = 0x1;
inline constexpr std::uint32_t attributeHidden = 0x2;
inline constexpr std::uint32_t attributeSystem = 0x4;
inline constexpr std::uint32_t attributeDirectory = 0x10;
inline constexpr std::uint32_t attributeArchive = 0x20;

// One member of an archive. Times are file times: 100 ns units since 1601-01-01 UTC.
struct ArchiveEntry {
    int index = 0; // member number; for the request with index -1 the number of members
    QString name;  // the cleaned member name
    std::uint32_t attributes = 0;
    std::int64_t accessTime = 0;
    std::int64_t creationTime = 0;
    std::int64_t writeTime = 0;
    std::int32_t compressedSize = 0;
    std::int32_t uncompressedSize = 0;
};

// Reads a ZIP archive (minizip for the structures, zlib for inflate) and writes members out
// as files under a base folder. Outside bytes enter the program here, so extraction keeps every
// output inside the base folder, follows no symbolic link below it, writes plain 0644 files only
// and stops a member at 64 MiB or at any mismatch with its declared size or checksum.
// An open archive also has a budget: at most maxMembers members and maxArchiveBytes written by
// all its extractions together; members whose data overlaps another member's are refused. Past
// the budget, or for such a member, extraction stops with 0x5000000.
// One thread at a time per reader. The work is done by the transfer module's engine
// (TransferEngines.h), opened by the first reader of the process.
class ArchiveReader final {
public:
    // Largest number of bytes one member may write.
    static constexpr std::int64_t maxMemberBytes = 64 * 1024 * 1024;
    // The budget of one open archive (a real week is 93 members and well under 1 MiB).
    static constexpr int maxMembers = 1000;
    static constexpr std::int64_t maxArchiveBytes = 64 * 1024 * 1024;
    // Archives up to this size are read whole into memory when opened, larger ones from the file.
    static constexpr std::int64_t maxBytesReadWhole = 64 * 1024 * 1024;
    // Size of the one output buffer members are streamed through.
    static constexpr std::size_t outputBufferSize = 16384;

    // `zone` is the zone in which the members' MS-DOS dates and times are read.
    explicit ArchiveReader(QTimeZone zone = QTimeZone::systemTimeZone());
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // Opens an existing archive and reads its central directory. An empty password means none.
    ArchiveResult open(const QString& path, const QByteArray& password = QByteArray());
    // Index -1: `entry.index` receives the member count, everything else is cleared.
    ArchiveResult entry(int index, ArchiveEntry& entry);
    // The uncompressed sizes the members declare, added up (no extraction writes more than its
    // member declares); the largest number when they cannot all be read, 0 when not open.
    std::uint64_t declaredBytes() const;
    // Output names are resolved under this folder; a separator is appended when missing.
    ArchiveResult setBaseFolder(const QString& folder);
    const QString& baseFolder() const { return m_baseFolder; }
    // Writes member `index` to `outputName` (cleaned; "/" and "\" separate folders) under the
    // base folder. A name that would leave the base folder or name it gives 0x10000.
    ArchiveResult extract(int index, const QString& outputName);
    // The system's error number when the last extract could not create or write its file
    // (archiveNoFile, archiveWriteFailed); 0 otherwise.
    int systemError() const;
    ArchiveResult close();
    bool isOpen() const;

    // The name cleaning applied to member names and output names, repeated until no rule
    // applies: drops a drive prefix ("C:"), a leading separator, a leading "../" or "..\" and
    // everything up to a "/../"-like sequence.
    static QString cleanName(QString name);

private:
    std::unique_ptr<ArchiveEngine> m_engine; // null without the transfer module
    QString m_baseFolder;
};

// The handle interface, a C-shaped wrapper of ArchiveReader (the update itself uses the reader
// directly). A handle is a small record tagged with its kind; this
// reader's handles carry kind 1 (`archiveReaderKind`).
inline constexpr int archiveReaderKind = 1;
struct ArchiveHandle {
    int kind = archiveReaderKind;
    ArchiveReader* reader = nullptr;
};

// Null on failure; lastArchiveResult() then says why (0x200 for a missing file or not a ZIP).
// Times are read in `zone`.
ArchiveHandle* openArchive(const QString& path, const QByteArray& password = QByteArray(),
                           const QTimeZone& zone = QTimeZone::systemTimeZone());
ArchiveResult getEntry(ArchiveHandle* handle, int index, ArchiveEntry& entry);
ArchiveResult setBaseFolder(ArchiveHandle* handle, const QString& folder);
ArchiveResult extractEntry(ArchiveHandle* handle, int index, const QString& outputName);
// Closes the archive and destroys the handle.
ArchiveResult closeArchive(ArchiveHandle* handle);
// The result of the most recent operation of any reader on the calling thread. Nothing reads a
// result across threads, so each thread has its own and readers on other threads cannot
// overwrite it between an operation and this call.
ArchiveResult lastArchiveResult();

} // namespace qarlin
