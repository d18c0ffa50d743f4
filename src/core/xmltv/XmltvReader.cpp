/*
 * Reads an XMLTV document as a stream and hands its channels and programmes to a sink, one at a
 * time. Bytes flow from the device, a GzipInputDevice for a file, through a MarkupRunGuard into
 * QXmlStreamReader, and GuideParser walks the tokens. Its methods share the reader's position: one
 * that handles an element starts on the start tag and, if nothing fails, leaves the reader on the
 * matching end tag. The first error is kept in m_error and the callers unwind on it.
 * XmltvReader::read() then decides whether the guard or the parser names the cause.
 */
#include "core/xmltv/XmltvReader.h"

#include "core/xmltv/GzipInputDevice.h"
#include "core/xmltv/MarkupRunGuard.h"
#include "core/xmltv/XmltvTime.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// Takes "zh", "zh-CN" and "ZH_tw", but not a longer code such as "zho".
bool isChineseLang(QStringView lang) {
    return lang.compare(u"zh", Qt::CaseInsensitive) == 0 || lang.startsWith(u"zh-", Qt::CaseInsensitive) ||
           lang.startsWith(u"zh_", Qt::CaseInsensitive);
}

// Reads the elements below <tv> and hands them to the sink; the first problem ends it.
class GuideParser final {
public:
    GuideParser(QXmlStreamReader& xml, XmltvSink& sink) : m_xml(xml), m_sink(sink) {}

    // An empty text when the document was read through; else what went wrong.
    QString run() {
        if (!readToRoot())
            return m_error;
        while (next()) {
            // Children are consumed up to their own end tags, so an end tag seen at this level is
            // that of the root. Whatever follows it is not read.
            if (m_xml.isEndElement())
                return m_error; // </tv>
            if (!m_xml.isStartElement())
                continue;
            const QStringView name = m_xml.name();
            if (name == u"channel")
                readChannel();
            else if (name == u"programme")
                readProgramme();
            else
                skip();
            // The element readers return nothing; m_error is how they report a failure.
            if (!m_error.isEmpty())
                return m_error;
        }
        return m_error;
    }

private:
    // The next token that matters; false at the end or on an error (then m_error is set).
    bool next() {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::DTD:
                // entityDeclarations() lists unparsed entities only, so the DTD's text is searched
                // for other declarations too. A plain DOCTYPE line without them is accepted.
                if (!m_xml.entityDeclarations().isEmpty() || !m_xml.notationDeclarations().isEmpty() ||
                    m_xml.text().contains(u"<!ENTITY"))
                    return fail(u"the document declares entities, which are not accepted"_s);
                continue;
            // Predefined entities such as &amp; and character references arrive as ordinary text
            // and do not come here.
            case QXmlStreamReader::EntityReference:
                return fail(u"the document refers to the entity \""_s + m_xml.name().toString() +
                            u"\", which is not expanded"_s);
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::Invalid:
                return fail(m_xml.errorString());
            default:
                continue;
            }
        }
        if (m_xml.hasError())
            return fail(m_xml.errorString());
        return false;
    }

    bool fail(const QString& sentence) {
        // A later failure while unwinding does not replace the first one, whose line number is
        // nearest to the cause. The result is false in either case, so callers can return it
        // directly.
        if (m_error.isEmpty())
            m_error = sentence + u" (line "_s + QString::number(m_xml.lineNumber()) + u')';
        return false;
    }

    bool readToRoot() {
        if (!next()) {
            if (m_error.isEmpty())
                fail(u"the document is empty"_s);
            return false;
        }
        if (!m_xml.isStartElement() || m_xml.name() != u"tv")
            return fail(u"the document is no XMLTV guide: its root is not <tv>"_s);
        return true;
    }

    // Skips the current element with everything inside it. Guides nest a few levels; deeper
    // nesting only grows the reader's element stack, so it is refused.
    void skip() {
        constexpr int maxDepth = 64;
        int depth = 1;
        while (depth > 0 && next()) {
            // next() stops at start and end tags only, so what is no start is an end. On <a> in
            // "<a><b/></a>" the depth goes 1, 2, 1, 0.
            depth += m_xml.isStartElement() ? 1 : -1;
            if (depth > maxDepth) {
                fail(u"elements are nested more than "_s + QString::number(maxDepth) + u" deep"_s);
                return;
            }
        }
        if (depth > 0 && m_error.isEmpty())
            fail(u"the document ends inside an element"_s);
    }

    // The text of the current element; child elements are refused by the reader's own rules
    // (entities) and otherwise skipped.
    QString text() {
        // Uses readNext() directly because next() drops character data. Text can come in several
        // pieces, around a child for instance, so they are joined: "A<i>b</i> C" gives "A C".
        QString result;
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::Characters)
                result += m_xml.text();
            else if (token == QXmlStreamReader::EndElement)
                return result;
            else if (token == QXmlStreamReader::StartElement)
                skip();
            else if (token == QXmlStreamReader::EntityReference) {
                fail(u"the document refers to the entity \""_s + m_xml.name().toString() +
                     u"\", which is not expanded"_s);
                return {};
            } else if (token == QXmlStreamReader::Invalid) {
                fail(m_xml.errorString());
                return {};
            }
            // Reached after a skip() that failed; a half-read text is not returned.
            if (!m_error.isEmpty())
                return {};
        }
        fail(m_xml.hasError() ? m_xml.errorString() : u"the document ends inside an element"_s);
        return {};
    }

    void readChannel() {
        XmltvChannel channel;
        channel.id = m_xml.attributes().value(QLatin1StringView("id")).toString();
        // text() and skip() both end on the child's end tag, so the next end tag is the channel's
        // own and ends the loop.
        while (next() && m_xml.isStartElement()) {
            if (m_xml.name() == u"display-name") {
                const QString name = text().trimmed();
                if (!name.isEmpty())
                    channel.displayNames.append(name);
            } else {
                skip();
            }
            if (!m_error.isEmpty())
                return;
        }
        if (m_error.isEmpty())
            m_sink.channel(channel);
    }

    void readProgramme() {
        XmltvProgramme programme;
        // The start and stop texts below are views, so this copy has to live as long as they are
        // used.
        const QXmlStreamAttributes attributes = m_xml.attributes();
        programme.channel = attributes.value(QLatin1StringView("channel")).toString();
        const QStringView startText = attributes.value(QLatin1StringView("start"));
        const std::optional<std::int64_t> start = XmltvTime::parse(startText);
        // Tested before the start, so that the message about a bad start can name the channel.
        if (programme.channel.isEmpty()) {
            fail(u"a programme names no channel"_s);
            return;
        }
        if (!start) {
            fail(u"a programme of \""_s + programme.channel + u"\" has the start \""_s + startText.toString() +
                 u"\", which is no time of the years 1970 to 2100"_s);
            return;
        }
        programme.start = *start;
        // A missing stop is accepted and leaves the field unset, but a stop that is present and
        // cannot be parsed ends the reading.
        if (attributes.hasAttribute(QLatin1StringView("stop"))) {
            const QStringView stopText = attributes.value(QLatin1StringView("stop"));
            programme.stop = XmltvTime::parse(stopText);
            if (!programme.stop) {
                fail(u"a programme of \""_s + programme.channel + u"\" has the stop \""_s + stopText.toString() +
                     u"\", which is no time of the years 1970 to 2100"_s);
                return;
            }
        }
        bool chineseTitle = false;
        bool anyTitle = false;
        while (next() && m_xml.isStartElement()) {
            if (m_xml.name() == u"title") {
                // The language has to be taken before text(), which moves the reader off the start
                // tag.
                const bool chinese = isChineseLang(m_xml.attributes().value(QLatin1StringView("lang")));
                const QString title = text();
                // The first title is taken, and the first Chinese one replaces it if it was not
                // Chinese: "en", "zh", "zh-TW" gives the "zh" title.
                if (!anyTitle || (chinese && !chineseTitle)) {
                    programme.title = title;
                    anyTitle = true;
                    chineseTitle = chinese;
                }
            } else {
                skip();
            }
            if (!m_error.isEmpty())
                return;
        }
        // The sink gets the programme after its end tag was read, so a programme broken off
        // halfway is not passed on. False from the sink ends the whole reading.
        if (m_error.isEmpty() && !m_sink.programme(std::move(programme))) {
            const QString why = m_sink.stopReason();
            fail(why.isEmpty() ? u"the reading was stopped"_s : why);
        }
    }

    QXmlStreamReader& m_xml;
    XmltvSink& m_sink;
    QString m_error;
};

} // namespace

bool XmltvReader::fail(const QString& sentence) {
    m_error = sentence;
    return false;
}

bool XmltvReader::readFile(const QString& path, XmltvSink& sink) {
    // Lives until read() returns, which covers the whole parse, and is closed by its destructor.
    GzipInputDevice file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    return read(file, sink);
}

bool XmltvReader::read(QIODevice& device, XmltvSink& sink) {
    m_error.clear();
    // Declared before the XML reader, which pulls its bytes from it and so must be destroyed
    // first.
    MarkupRunGuard guard(device, maxRunBytes);
    QXmlStreamReader xml(&guard);
    // Nothing is expanded anyway (declarations are refused); this keeps it so.
    xml.setEntityExpansionLimit(0);
    const QString problem = GuideParser(xml, sink).run();
    // When the guard ends the stream, the XML reader sees just a broken document and reports that
    // in problem. The guard's own causes are therefore tested first, as they say what really
    // happened.
    if (guard.runTooLong())
        return fail(u"a text or tag longer than "_s + QString::number(maxRunBytes / 1024) + u" KiB at byte "_s +
                    QString::number(guard.bytesPassed()) + u" of the guide"_s);
    if (guard.sourceFailed())
        return fail(u"the guide cannot be read to its end: "_s + device.errorString());
    if (!problem.isEmpty())
        return fail(problem);
    return true;
}

} // namespace qarlin
