/*
 * Reads the file in one forward pass and flattens it to strings: the last channel element seen
 * names the program elements after it, and the child texts of a bookoption are joined into one
 * rule.
 */
#include "BookingsXml.h"

#include <QFile>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace qarlin::test {

BookingsXml BookingsXml::read(const QString& path) {
    BookingsXml result;
    QFile file(path);
    // A file that can't be opened gives empty lists with readable still false.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QXmlStreamReader xml(&file);
    QString channel;
    QStringList fields;
    bool inRule = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // inRule is tested first, so a field named channel or program inside a bookoption
            // stays rule text and is not taken for a booking.
            const QStringView name = xml.name();
            if (inRule)
                fields.append(xml.readElementText());
            else if (name == u"bookoption")
                inRule = true;
            else if (name == u"week")
                result.weekDate = xml.attributes().value(u"date"_s).toString();
            else if (name == u"channel")
                channel = xml.attributes().value(u"name"_s).toString();
            else if (name == u"program")
                result.programs.append(channel + u' ' + xml.attributes().value(u"weekday"_s) + u' ' +
                                       xml.attributes().value(u"time"_s));
        } else if (xml.isEndElement() && xml.name() == u"bookoption") {
            result.rules.append(fields.join(u'|'));
            fields.clear();
            inRule = false;
        }
    }
    result.readable = !xml.hasError();
    return result;
}

} // namespace qarlin::test
