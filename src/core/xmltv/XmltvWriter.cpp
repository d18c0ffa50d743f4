/*
 * Turns the catalog's loaded listings into one XML document on a device. A first pass picks the
 * channels that have something to show and fixes their ids; the document then lists those
 * channels, and after them the programmes, channel by channel, day by day, in row order. The same
 * row test serves both passes, so a listed channel has at least one programme. Free text from the
 * listings passes through xmlText() before it is written.
 */
#include "core/xmltv/XmltvWriter.h"

#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/WeekDetails.h"
#include "core/xmltv/ListingStops.h"
#include "core/xmltv/XmltvTime.h"

#include <QXmlStreamWriter>

#include <vector>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// A row the guide carries: a timed row with a title (XMLTV readers refuse empty titles).
bool isProgramme(const ProgramEntry& entry) {
    // A start of 0 marks a row without a time.
    return entry.start != 0 && !entry.title.trimmed().isEmpty();
}

bool hasProgrammes(const Channel& channel) {
    for (const DayList& day : channel.days)
        for (const DayRow& entry : day)
            if (isProgramme(*entry))
                return true;
    return false;
}

// XML 1.0 cannot hold C0 controls other than tab and line breaks, nor lone surrogates and
// U+FFFE/U+FFFF; listing files may carry them, so they are left out.
QString xmlText(const QString& text) {
    // QXmlStreamWriter escapes characters such as & and < itself, so only those that XML cannot
    // hold at all are dropped here.
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A valid pair is copied whole and skipped past before the test below, which drops every
        // surrogate it sees. Characters beyond U+FFFF would be lost without this.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            result.append(text[i]);
            result.append(text[++i]);
            continue;
        }
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
            continue;
        result.append(text[i]);
    }
    return result;
}

} // namespace

QString XmltvWriter::channelId(int catalogPosition) {
    return QString::number(catalogPosition) + u".qarlin"_s;
}

bool XmltvWriter::write(const ChannelCatalog& catalog, const QTimeZone& zone, QIODevice& device) {
    // Holds pointers to the catalog's channels, so the catalog must not change until the document
    // is written.
    std::vector<std::pair<QString, const Channel*>> channels;
    int position = 0;
    catalog.forEachChannel([&](const Channel& channel) {
        // Counted before the test, so channels left out still use up a position: if the second of
        // three has no programmes, the ids are 1.qarlin and 3.qarlin.
        ++position;
        if (hasProgrammes(channel))
            channels.emplace_back(channelId(position), &channel);
    });

    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(u"<!DOCTYPE tv SYSTEM \"xmltv.dtd\">"_s);
    xml.writeStartElement(u"tv"_s);
    xml.writeAttribute(u"generator-info-name"_s, u"qarlin-cli"_s);
    // XMLTV's DTD puts every channel element before the first programme, hence two loops over the
    // same list.
    for (const auto& [id, channel] : channels) {
        xml.writeStartElement(u"channel"_s);
        xml.writeAttribute(u"id"_s, id);
        xml.writeStartElement(u"display-name"_s);
        xml.writeAttribute(u"lang"_s, u"zh"_s);
        xml.writeCharacters(xmlText(channel->displayName));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    // A text element in Chinese, left out when empty.
    const auto writeText = [&](const QString& element, const QString& text) {
        // Emptiness is tested after cleaning, so a text made only of dropped characters leaves no
        // empty element behind.
        const QString clean = xmlText(text);
        if (clean.isEmpty())
            return;
        xml.writeStartElement(element);
        xml.writeAttribute(u"lang"_s, u"zh"_s);
        xml.writeCharacters(clean);
        xml.writeEndElement();
    };
    for (const auto& [id, channel] : channels) {
        for (int dayIndex = 0; dayIndex < daysPerWeek; ++dayIndex) {
            const DayList& day = channel->days[static_cast<std::size_t>(dayIndex)];
            for (std::size_t i = 0; i < day.size(); ++i) {
                // i counts every row of the day, skipped ones included, because stopOfRow() below
                // takes the row's index in the full day.
                const ProgramEntry& entry = *day[i];
                if (!isProgramme(entry))
                    continue;
                // A channel without week details, or a row that has none, gets empty details, and
                // the optional elements below then drop out.
                const ProgramDetails details =
                    channel->details ? channel->details->find(*channel, dayIndex, entry).value_or(ProgramDetails{})
                                     : ProgramDetails{};
                xml.writeStartElement(u"programme"_s);
                xml.writeAttribute(u"start"_s, XmltvTime::format(entry.start, zone));
                // The stop attribute is left out when no stop is known.
                if (const std::optional<std::int64_t> stop = ListingStops::stopOfRow(*channel, dayIndex, i))
                    xml.writeAttribute(u"stop"_s, XmltvTime::format(*stop, zone));
                xml.writeAttribute(u"channel"_s, id);
                // In the order XMLTV's DTD gives the elements of a programme.
                writeText(u"title"_s, entry.title);
                writeText(u"sub-title"_s, details.subTitle);
                writeText(u"desc"_s, details.description);
                for (const QString& category : details.categories)
                    writeText(u"category"_s, category);
                if (const QString episode = xmlText(details.episode); !episode.isEmpty()) {
                    xml.writeStartElement(u"episode-num"_s);
                    if (!details.episodeSystem.isEmpty())
                        xml.writeAttribute(u"system"_s, xmlText(details.episodeSystem));
                    xml.writeCharacters(episode);
                    xml.writeEndElement();
                }
                if (const QString rating = xmlText(details.rating); !rating.isEmpty()) {
                    xml.writeStartElement(u"rating"_s);
                    if (!details.ratingSystem.isEmpty())
                        xml.writeAttribute(u"system"_s, xmlText(details.ratingSystem));
                    // XMLTV keeps the rating's text in a nested value element, while the system
                    // belongs to the rating itself.
                    xml.writeTextElement(u"value"_s, rating);
                    xml.writeEndElement();
                }
                xml.writeEndElement();
            }
        }
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Write errors are not checked along the way; the writer remembers a failure of the device
    // until here. After false the device may hold part of a document.
    return !xml.hasError();
}

} // namespace qarlin
