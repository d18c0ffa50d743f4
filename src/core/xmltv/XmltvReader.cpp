#include "core/xmltv/XmltvReader.h"

#include "core/xmltv/GuideTextReader.h"
#include "core/xmltv/GzipInputDevice.h"
#include "core/xmltv/MarkupRunGuard.h"
#include "core/xmltv/XmltvTime.h"

#include <QXmlStreamReader>

#include <functional>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

bool isChineseLang(QStringView lang) {
    return lang.compare(u"zh", Qt::CaseInsensitive) == 0 || lang.startsWith(u"zh-", Qt::CaseInsensitive) ||
           lang.startsWith(u"zh_", Qt::CaseInsensitive);
}

// Of several texts in different languages, the Chinese one (lang "zh…"), else the first.
class LanguageChoice final {
public:
    // Whether the element in `lang` is taken; then its text goes to `chosen`.
    bool wants(QStringView lang) {
        const bool chinese = isChineseLang(lang);
        if (m_any && (!chinese || m_chinese))
            return false;
        m_any = true;
        m_chinese = chinese;
        return true;
    }

private:
    bool m_any = false;
    bool m_chinese = false;
};

// Reads the elements below <tv> and hands them to the sink; the first problem ends it. The
// reader is fed more text (`feed`) whenever it runs out; the feed says false at the end of the
// input and when it refuses the input, which then ends the reading too.
class GuideParser final {
public:
    GuideParser(QXmlStreamReader& xml, XmltvSink& sink, const XmltvReader::Limits& limits, std::function<bool()> feed)
        : m_xml(xml), m_sink(sink), m_limits(limits), m_feed(std::move(feed)) {}

    // An empty text when the document was read through; else what went wrong.
    QString run() {
        if (!readToRoot())
            return m_error;
        while (next()) {
            if (m_xml.isEndElement())
                return m_error; // </tv>
            const QStringView name = m_xml.name();
            if (name == u"channel")
                readChannel();
            else if (name == u"programme")
                readProgramme();
            else
                skip();
            if (!m_error.isEmpty())
                return m_error;
        }
        return m_error;
    }

private:
    // The reader's next token, with more text fed in while it lacks some, and the elements
    // counted; Invalid with m_error set once a limit is passed.
    QXmlStreamReader::TokenType readToken() {
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                return countElement() ? token : QXmlStreamReader::Invalid;
            if (token == QXmlStreamReader::EndElement)
                --m_depth;
            if (token != QXmlStreamReader::Invalid || m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError ||
                !m_feed())
                return token;
        }
    }

    bool countElement() {
        ++m_depth;
        if (++m_elements > m_limits.elements)
            return fail(u"the guide holds more than "_s + QString::number(m_limits.elements) + u" elements"_s);
        if (m_depth == 2) {
            // Kept for sentences; the buffer is reused, so a guide of many elements costs no
            // allocation per element.
            m_entryName.truncate(0);
            m_entryName += m_xml.name();
            m_entryLine = m_xml.lineNumber();
            m_entryElements = 0;
            return true;
        }
        if (m_depth > 2 && ++m_entryElements > m_limits.elementsPerEntry)
            return fail(u"the <"_s + m_entryName + u"> of line "_s + QString::number(m_entryLine) +
                        u" holds more than "_s + QString::number(m_limits.elementsPerEntry) + u" elements"_s);
        if (m_depth > m_limits.depth + 2)
            return fail(u"elements are nested more than "_s + QString::number(m_limits.depth) +
                        u" deep inside the <"_s + m_entryName + u"> of line "_s + QString::number(m_entryLine));
        return true;
    }

    // The next token that matters; false at the end or on an error (then m_error is set).
    bool next() {
        for (;;) {
            switch (readToken()) {
            case QXmlStreamReader::DTD:
                if (!m_xml.entityDeclarations().isEmpty() || !m_xml.notationDeclarations().isEmpty() ||
                    m_xml.text().contains(u"<!ENTITY"))
                    return fail(u"the document declares entities, which are not accepted"_s);
                continue;
            case QXmlStreamReader::EntityReference:
                return fail(u"the document refers to the entity \""_s + m_xml.name().toString() +
                            u"\", which is not expanded"_s);
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::Invalid:
                return fail(m_xml.errorString());
            case QXmlStreamReader::EndDocument:
                return false;
            default:
                continue;
            }
        }
    }

    bool fail(const QString& sentence) {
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

    // Skips the current element with everything inside it.
    void skip() {
        int depth = 1;
        while (depth > 0 && next())
            depth += m_xml.isStartElement() ? 1 : -1;
        if (depth > 0 && m_error.isEmpty())
            fail(u"the document ends inside an element"_s);
    }

    // The text of the current element, gathered from its runs of text and CDATA; child elements
    // are skipped, references to entities refused.
    QString text() {
        const QString element = m_xml.name().toString();
        QString result;
        for (;;) {
            const QXmlStreamReader::TokenType token = readToken();
            if (token == QXmlStreamReader::Characters) {
                if (result.size() + m_xml.text().size() > m_limits.runLength) {
                    fail(u"the text of <"_s + element + u"> is longer than "_s + QString::number(m_limits.runLength) +
                         u" characters"_s);
                    return {};
                }
                result += m_xml.text();
            } else if (token == QXmlStreamReader::EndElement) {
                return result;
            } else if (token == QXmlStreamReader::StartElement) {
                skip();
            } else if (token == QXmlStreamReader::EntityReference) {
                fail(u"the document refers to the entity \""_s + m_xml.name().toString() +
                     u"\", which is not expanded"_s);
                return {};
            } else if (token == QXmlStreamReader::Invalid) {
                fail(m_xml.errorString());
                return {};
            }
            if (!m_error.isEmpty())
                return {};
        }
    }

    void readChannel() {
        XmltvChannel channel;
        channel.id = m_xml.attributes().value(QLatin1StringView("id")).toString();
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
        const QXmlStreamAttributes attributes = m_xml.attributes();
        programme.channel = attributes.value(QLatin1StringView("channel")).toString();
        const QStringView startText = attributes.value(QLatin1StringView("start"));
        const std::optional<std::int64_t> start = XmltvTime::parse(startText);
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
        if (attributes.hasAttribute(QLatin1StringView("stop"))) {
            const QStringView stopText = attributes.value(QLatin1StringView("stop"));
            programme.stop = XmltvTime::parse(stopText);
            if (!programme.stop) {
                fail(u"a programme of \""_s + programme.channel + u"\" has the stop \""_s + stopText.toString() +
                     u"\", which is no time of the years 1970 to 2100"_s);
                return;
            }
        }
        LanguageChoice title;
        LanguageChoice subTitle;
        LanguageChoice description;
        ProgramDetails& details = programme.details;
        while (next() && m_xml.isStartElement()) {
            const QStringView name = m_xml.name();
            const auto language = [&] { return m_xml.attributes().value(QLatin1StringView("lang")); };
            // An element's text is read (and the reader moved on) only after its attributes.
            const auto choose = [&](LanguageChoice& choice, QString& chosen) {
                if (choice.wants(language()))
                    chosen = text();
                else
                    skip();
            };
            if (name == u"title") {
                choose(title, programme.title);
            } else if (name == u"sub-title") {
                choose(subTitle, details.subTitle);
            } else if (name == u"desc") {
                choose(description, details.description);
            } else if (name == u"category") {
                const QString category = text().trimmed();
                if (!category.isEmpty())
                    details.categories.append(category);
            } else if (name == u"episode-num") {
                const QString system = m_xml.attributes().value(QLatin1StringView("system")).toString();
                const QString episode = text().trimmed();
                if (details.episode.isEmpty() && !episode.isEmpty()) {
                    details.episode = episode;
                    details.episodeSystem = system.isEmpty() ? u"onscreen"_s : system;
                }
            } else if (name == u"rating") {
                readRating(details);
            } else {
                skip();
            }
            if (!m_error.isEmpty())
                return;
        }
        if (m_error.isEmpty() && !m_sink.programme(std::move(programme))) {
            const QString why = m_sink.stopReason();
            fail(why.isEmpty() ? u"the reading was stopped"_s : why);
        }
    }

    // The first <value> of a <rating>, when no earlier rating gave one.
    void readRating(ProgramDetails& details) {
        const QString system = m_xml.attributes().value(QLatin1StringView("system")).toString();
        while (next() && m_xml.isStartElement()) {
            if (m_xml.name() == u"value") {
                const QString value = text().trimmed();
                if (details.rating.isEmpty() && !value.isEmpty()) {
                    details.rating = value;
                    details.ratingSystem = system;
                }
            } else {
                skip();
            }
            if (!m_error.isEmpty())
                return;
        }
    }

    QXmlStreamReader& m_xml;
    XmltvSink& m_sink;
    const XmltvReader::Limits& m_limits;
    std::function<bool()> m_feed;
    int m_depth = 0; // of the element the reader is in; <tv> is 1
    qint64 m_elements = 0;
    qint64 m_entryElements = 0; // inside the element below <tv> being read
    QString m_entryName;
    qint64 m_entryLine = 0;
    QString m_error;
};

} // namespace

QString XmltvReader::sizeText(qint64 bytes) {
    constexpr qint64 mebibyte = 1 << 20;
    return bytes % mebibyte == 0 ? QString::number(bytes / mebibyte) + u" MiB"_s : QString::number(bytes) + u" bytes"_s;
}

bool XmltvReader::fail(const QString& sentence) {
    m_error = sentence;
    return false;
}

bool XmltvReader::readFile(const QString& path, XmltvSink& sink) {
    GzipInputDevice file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    return read(file, sink);
}

bool XmltvReader::read(QIODevice& device, XmltvSink& sink) {
    m_error.clear();
    GuideTextReader input(device, m_limits.documentBytes, pieceBytes);
    MarkupRunGuard guard(m_limits.runLength);
    QXmlStreamReader xml;
    // Nothing is expanded anyway (declarations are refused); this keeps it so.
    xml.setEntityExpansionLimit(0);
    QString piece;
    // Every piece passes the run guard before the reader sees it, so the reader never holds a
    // longer run than the limit.
    const auto feed = [&] {
        if (!input.next(piece) || !guard.take(piece))
            return false;
        xml.addData(piece);
        return true;
    };
    const QString problem = GuideParser(xml, sink, m_limits, feed).run();
    const QString line = QString::number(guard.line());
    // The line in the last piece where the input's problem lies: its first undecodable
    // character, or its end.
    const auto problemLine = [&](qsizetype at) {
        const qsizetype end = at < 0 ? piece.size() : at;
        return QString::number(guard.line() + QStringView(piece).first(end).count(u'\n'));
    };
    if (guard.runTooLong())
        return fail(MarkupRunGuard::describe(guard.longRun()) + u" starting on line "_s +
                    QString::number(guard.longRunLine()) + u" is longer than "_s + QString::number(m_limits.runLength) +
                    u" characters"_s);
    switch (input.problem()) {
    case GuideTextReader::Problem::None:
        break;
    case GuideTextReader::Problem::Source:
        return fail(u"the guide cannot be read to its end: "_s + device.errorString() + u" (line "_s + line + u')');
    case GuideTextReader::Problem::TooLarge:
        return fail(u"the guide holds more than "_s + sizeText(m_limits.documentBytes) + u" of XML (line "_s +
                    problemLine(-1) + u')');
    case GuideTextReader::Problem::UnknownEncoding:
        return fail(u"the guide declares the encoding \""_s + input.encodingName() +
                    u"\", which is not known (line 1)"_s);
    case GuideTextReader::Problem::BadBytes:
        return fail(u"the guide holds bytes that are not valid "_s + input.encodingName() + u" (line "_s +
                    problemLine(piece.indexOf(QChar::ReplacementCharacter)) + u')');
    }
    if (!problem.isEmpty())
        return fail(problem);
    return true;
}

} // namespace qarlin
