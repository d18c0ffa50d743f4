// Decodes arbitrary bytes with the listing decoder and with the Qt-based decoder it stands in for:
// the two texts must be the same, into a fresh string and into one reused across inputs.
#include "core/schedule/ListingDecoder.h"
#include "core/schedule/QtListingDecoder.h"

#include <cstdint>
#include <cstdlib>

using namespace qarlin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QString reused;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString expected;
    QtListingDecoder::decode(bytes, expected);
    if (ListingDecoder::decode(bytes) != expected)
        std::abort();
    ListingDecoder::decode(bytes, reused);
    if (reused != expected)
        std::abort();
    return 0;
}
