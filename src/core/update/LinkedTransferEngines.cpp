/*
 * Hands out one constant table of two factories; its static storage keeps the returned pointer
 * valid, and each factory call makes a new engine that the caller owns.
 */
#include "core/update/LinkedTransferEngines.h"

#include "core/update/CurlDownloader.h"
#include "core/update/ZipArchiveReader.h"

namespace qarlin {

const TransferEngines* linkedTransferEngines() {
    static constexpr TransferEngines engines{
        [](DownloadOptions options) -> std::unique_ptr<DownloadEngine> {
            return std::make_unique<CurlDownloader>(std::move(options));
        },
        [](QTimeZone zone) -> std::unique_ptr<ArchiveEngine> {
            return std::make_unique<ZipArchiveReader>(std::move(zone));
        },
    };
    return &engines;
}

} // namespace qarlin
