/*
 * Packs the files of one folder into a ZIP archive through minizip, under a common folder entry.
 * build() writes the archive to a path, adding one member after another through addMember();
 * buildInMemory() runs it on a temporary path and returns the bytes. Errors come back as false or
 * an empty array, with the reason in `error` when the caller passed one.
 */
#include "ScheduleArchiveBuilder.h"

#include <zip.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace qarlin::tools {

namespace {

// The high byte names Unix as the host system, which makes readers take the file modes below from
// the upper 16 bits of the attributes. The low byte is the ZIP version, 30 for 3.0.
constexpr uLong madeOnUnix = (3UL << 8) | 30UL;
constexpr uLong utf8NameFlag = 0x800;
constexpr uLong fileAttributes = 0100644UL << 16;
// The extra 0x10 is the DOS directory bit, for readers that ignore Unix modes.
constexpr uLong folderAttributes = (040755UL << 16) | 0x10UL;

struct ZipDeleter {
    // Covers the early returns of build(), where the close result no longer matters.
    void operator()(void* zip) const { zipClose(zip, nullptr); }
};
using ZipWriter = std::unique_ptr<void, ZipDeleter>;

zip_fileinfo infoFor(const QDateTime& modified, uLong attributes) {
    // ZIP's basic time fields hold no time zone, so local time is stored.
    const QDateTime local = modified.toLocalTime();
    zip_fileinfo info{};
    info.tmz_date.tm_sec = static_cast<uInt>(local.time().second());
    info.tmz_date.tm_min = static_cast<uInt>(local.time().minute());
    info.tmz_date.tm_hour = static_cast<uInt>(local.time().hour());
    info.tmz_date.tm_mday = static_cast<uInt>(local.date().day());
    // minizip counts months from 0, so April is stored as 3, while the year is given in full.
    info.tmz_date.tm_mon = static_cast<uInt>(local.date().month() - 1);
    info.tmz_date.tm_year = static_cast<uInt>(local.date().year());
    info.external_fa = attributes;
    return info;
}

bool addMember(void* zip, const QByteArray& name, const zip_fileinfo& info, const QByteArray& data) {
    if (zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                madeOnUnix, utf8NameFlag, 0) != ZIP_OK)
        return false;
    const bool written =
        data.isEmpty() || zipWriteInFileInZip(zip, data.constData(), static_cast<unsigned>(data.size())) == ZIP_OK;
    // The close stands first so that it runs even after a failed write; with the operands swapped,
    // the member would stay open.
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

bool fail(QString* error, const QString& reason) {
    if (error != nullptr)
        *error = reason;
    return false;
}

} // namespace

bool ScheduleArchiveBuilder::build(const QString& folder, const QString& archivePath, QString* error) {
    const QDir source(folder);
    if (!source.exists())
        return fail(error, u"no such folder: "_s + folder);
    ZipWriter zip(zipOpen64(QFile::encodeName(archivePath).constData(), APPEND_STATUS_CREATE));
    if (!zip)
        return fail(error, u"cannot create "_s + archivePath);
    if (!addMember(zip.get(), memberFolder, infoFor(QFileInfo(folder).lastModified(), folderAttributes), {}))
        return fail(error, u"cannot write the folder entry"_s);
    // Sorting by name keeps the member order steady from run to run. Only plain files are listed,
    // so subfolders are not packed.
    for (const QFileInfo& file : source.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile input(file.filePath());
        if (!input.open(QIODevice::ReadOnly))
            return fail(error, u"cannot read "_s + file.filePath());
        // The two parts are joined as they are, so `memberFolder` has to bring its own trailing
        // slash.
        const QByteArray name = QByteArray(memberFolder) + file.fileName().toUtf8();
        if (!addMember(zip.get(), name, infoFor(file.lastModified(), fileAttributes), input.readAll()))
            return fail(error, u"cannot write "_s + QString::fromUtf8(name));
    }
    // release() keeps the deleter from closing a second time. Closing writes the central
    // directory, without which the archive cannot be read, so its result counts.
    if (zipClose(zip.release(), nullptr) != ZIP_OK)
        return fail(error, u"cannot finish "_s + archivePath);
    return true;
}

QByteArray ScheduleArchiveBuilder::buildInMemory(const QString& folder, QString* error) {
    const QTemporaryDir scratch;
    if (!scratch.isValid()) {
        fail(error, u"no temporary folder"_s);
        return {};
    }
    const QString path = scratch.filePath(u"showtime.zip"_s);
    if (!build(folder, path, error))
        return {};
    QFile archive(path);
    if (!archive.open(QIODevice::ReadOnly)) {
        fail(error, u"cannot read back "_s + path);
        return {};
    }
    // The bytes are read before `scratch` goes out of scope and removes the folder with the
    // archive.
    return archive.readAll();
}

} // namespace qarlin::tools
