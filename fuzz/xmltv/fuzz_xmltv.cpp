// Feeds arbitrary bytes to the XMLTV import as a guide and checks the listing files it would write.
#include "core/schedule/ChannelCatalog.h"
#include "core/xmltv/ChannelMapper.h"
#include "core/xmltv/ListingWeeks.h"
#include "core/xmltv/XmltvImport.h"

#include <QBuffer>

#include <cstdlib>

using namespace qarlin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ChannelCatalog catalog;
    static const ChannelMapper mapper(catalog);

    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    XmltvImport import(catalog, mapper, QTimeZone("Asia/Shanghai"));
    if (!import.read(buffer)) {
        // A refused guide always says why and feeds nothing.
        if (import.errorText().isEmpty())
            std::abort();
        return 0;
    }
    if (import.report().weeks.size() > XmltvImport::maxWeeks)
        std::abort();
    for (const QDate& monday : import.weeks().mondays())
        catalog.forEachChannel([&](const Channel& channel) {
            const QString text = QString::fromUtf8(import.weeks().channelFile(channel, monday));
            // Every line stays one listing row: within the loader's piece length, and a
            // programme row is always "HH:MM" (":SS"), a tab and a title without line breaks.
            for (const QStringView line : QStringView(text).split(u'\n')) {
                if (line.size() > ListingWeeks::maxLineLength)
                    std::abort();
                if (line.size() > 2 && line[2] == u':' && line.indexOf(u'\t') < 5)
                    std::abort();
            }
        });
    return 0;
}
