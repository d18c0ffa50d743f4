// Feeds arbitrary bytes to the XMLTV import as a guide and checks the listing files it would write.
// The limits are scaled down so that short inputs reach them; a guide the import accepts must hold
// no run longer than the run limit, as an XML reader without the guard measures it on the same
// text.
#include "core/schedule/ChannelCatalog.h"
#include "core/xmltv/ChannelMapper.h"
#include "core/xmltv/GuideTextReader.h"
#include "core/xmltv/ListingWeeks.h"
#include "core/xmltv/XmltvImport.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>

using namespace qarlin;

namespace {

XmltvLimits fuzzLimits() {
    XmltvLimits limits;
    limits.runLength = 256;
    limits.documentBytes = 256 * 1024;
    limits.elements = 4000;
    limits.elementsPerEntry = 64;
    limits.depth = 8;
    limits.keptBytes = 256 * 1024;
    return limits;
}

// The longest token an unguarded reader holds for the text, up to the end of the root element;
// each is at most as long as the run it came from (references shrink, delimiters are left out).
qsizetype longestToken(const QString& text) {
    QXmlStreamReader xml;
    xml.setEntityExpansionLimit(0);
    xml.addData(text);
    qsizetype longest = 0;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        qsizetype size = xml.text().size();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            size = xml.qualifiedName().size();
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                size += attribute.qualifiedName().size() + attribute.value().size();
        } else if (token == QXmlStreamReader::ProcessingInstruction) {
            size = xml.processingInstructionTarget().size() + xml.processingInstructionData().size();
        }
        longest = std::max(longest, size);
        if (token == QXmlStreamReader::EndElement && --depth == 0)
            break;
    }
    return longest;
}

QString decoded(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    GuideTextReader reader(buffer, fuzzLimits().documentBytes, 4096);
    QString text;
    QString piece;
    while (reader.next(piece))
        text += piece;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ChannelCatalog catalog;
    static const ChannelMapper mapper(catalog);

    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    XmltvImport import(catalog, mapper, QTimeZone("Asia/Shanghai"), fuzzLimits());
    if (!import.read(buffer)) {
        // A refused guide always says why and feeds nothing.
        if (import.errorText().isEmpty())
            std::abort();
        return 0;
    }
    if (longestToken(decoded(bytes)) > fuzzLimits().runLength)
        std::abort();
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
