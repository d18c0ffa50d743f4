#pragma once

#include "core/update/TransferEngines.h"

#include <QTimeZone>

#include <memory>

namespace qarlin {

// ArchiveReader's engine in the transfer module: minizip for the structures, zlib for inflate,
// with every rule and budget that ArchiveReader describes.
class ZipArchiveReader final : public ArchiveEngine {
public:
    explicit ZipArchiveReader(QTimeZone zone);
    ~ZipArchiveReader() override;
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    ArchiveResult open(const QString& path, const QByteArray& password) override;
    ArchiveResult entry(int index, ArchiveEntry& entry) override;
    std::uint64_t declaredBytes() const override;
    ArchiveResult extract(int index, const QString& baseFolder, const QString& outputName) override;
    int systemError() const override;
    ArchiveResult close() override;
    bool isOpen() const override;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace qarlin
