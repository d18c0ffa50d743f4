#pragma once

// HTTP downloads and ZIP archives are the only work that needs libcurl and minizip, and with
// their own dependencies those are a third of the libraries a program would load at start. Their
// engines live in the transfer module (qarlin-transfer), linked normally against both libraries
// and opened on the first download or archive of the process; HttpDownloader and ArchiveReader
// are the core's faces of them. A test, fuzzer or benchmark links the engines instead
// (qarlin_transfer_linked), and then nothing is opened.

#include "core/update/ArchiveReader.h"
#include "core/update/DownloadTypes.h"

#include <QString>
#include <QTimeZone>

#include <memory>
#include <vector>

namespace qarlin {

// One download run (see HttpDownloader, which forwards to it).
class DownloadEngine {
public:
    virtual ~DownloadEngine() = default;
    virtual bool setCallback(ProgressCallback callback) = 0;
    virtual bool startDownload(const QString& url, const QString& localPath) = 0;
    virtual DownloadStartProblem startProblem() const = 0;
    virtual bool isIdle() const = 0;
    virtual QString localPath() const = 0;
    virtual bool succeeded() const = 0;
    virtual std::vector<DownloadAttempt> attempts() const = 0;
};

// One archive (see ArchiveReader, which forwards to it and keeps the base folder).
class ArchiveEngine {
public:
    virtual ~ArchiveEngine() = default;
    virtual ArchiveResult open(const QString& path, const QByteArray& password) = 0;
    virtual ArchiveResult entry(int index, ArchiveEntry& entry) = 0;
    virtual std::uint64_t declaredBytes() const = 0;
    // `baseFolder` ends with "/".
    virtual ArchiveResult extract(int index, const QString& baseFolder, const QString& outputName) = 0;
    virtual int systemError() const = 0;
    virtual ArchiveResult close() = 0;
    virtual bool isOpen() const = 0;
};

struct TransferEngines {
    std::unique_ptr<DownloadEngine> (*newDownload)(DownloadOptions options);
    std::unique_ptr<ArchiveEngine> (*newArchive)(QTimeZone zone);
};

// The module's entry point, as both sides declare it.
using TransferEnginesEntry = const TransferEngines*();
inline constexpr const char* transferEnginesEntryName = "qarlin_transfer_engines";

// The engines linked into this program, else those of the transfer module, opened on the first
// call from any thread; null when the module cannot be opened (`why` then says what failed).
const TransferEngines* transferEngines(QString* why = nullptr);

// Makes `engines` the ones transferEngines() gives, so that no module is opened; called before
// any thread asks for them (a static object of the linked engines does it).
void useLinkedTransferEngines(const TransferEngines* engines);

} // namespace qarlin
