/*
 * Turns an XMLTV document into channels and programmes by driving expat over UTF-8 pieces. The
 * static callbacks find their Walk through expat's user data and pass on to start(), text() and
 * end(), which follow the nesting depth: 1 is the root, 2 a channel or programme, 3 and 4 the
 * fields inside it. One entry is built at a time and goes to the sink at its end tag, so memory
 * does not grow with the number of entries. m_error is the shared stop sign: the first failure
 * fills it, the handlers then do nothing, and feed() keeps returning false.
 */
#include "core/xmltv/ExpatGuideParser.h"

#include "core/xmltv/XmltvTime.h"

#include <expat.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// True for "zh", "ZH-Hans" and "zh_TW", false for "zho". The tests run left to right and stop at
// the first mismatch, so a short value such as "z" is not read past its terminating zero.
bool isChineseLang(const char* lang) {
    if (lang == nullptr)
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(lang[0]) == 'z' && lower(lang[1]) == 'h' && (lang[2] == 0 || lang[2] == '-' || lang[2] == '_');
}

// The value of the attribute `name`, or null.
const char* attribute(const XML_Char** attributes, const char* name) {
    // expat passes names and values alternately in one array ended by a null, hence the step of
    // two.
    for (const XML_Char** a = attributes; *a != nullptr; a += 2)
        if (std::strcmp(a[0], name) == 0)
            return a[1];
    return nullptr;
}

// UTF-16 units of UTF-8 text: one per character, two for those beyond the BMP.
qsizetype utf16Units(const char* text, int length) {
    qsizetype units = 0;
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Continuation bytes (10xxxxxx) add nothing; the lead byte counts for the whole character.
        // "A中😀" is 1 + 3 + 4 bytes and gives 1 + 1 + 2 = 4 units.
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Of several texts in different languages, the Chinese one (lang "zh…"), else the first.
class LanguageChoice final {
public:
    // Called once per element, at its start tag, because a true answer changes the state. For the
    // languages en, zh, zh-TW the answers are true, true, false: the second text replaces the
    // first, and the third comes too late.
    bool wants(const char* lang) {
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

} // namespace

class ExpatGuideParser::Walk final {
public:
    Walk(XmltvSink& sink, const XmltvLimits& limits) : m_sink(sink), m_limits(limits) {
        // The pieces are handed to expat as UTF-8, which it reads fastest; the declaration's
        // encoding is not read again.
        m_parser = XML_ParserCreate("UTF-8");
        // The callbacks get this address back, so a Walk must stay where it was built; the outer
        // class holds it by pointer.
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &Walk::onStart, &Walk::onEnd);
        XML_SetCharacterDataHandler(m_parser, &Walk::onText);
        XML_SetEntityDeclHandler(m_parser, &Walk::onEntityDeclaration);
        XML_SetNotationDeclHandler(m_parser, &Walk::onNotationDeclaration);
        XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~Walk() { XML_ParserFree(m_parser); }

    bool feed(QStringView piece, bool last) {
        if (!m_error.isEmpty())
            return false;
        // resize(0) keeps the allocated buffer for the next piece, which clear() would release.
        m_bytes.resize(0);
        m_bytes += piece.toUtf8();
        // XML_Parse takes the length as an int, so a single piece must stay below 2 GiB as UTF-8.
        // A stop requested by fail() also comes back as XML_STATUS_ERROR; m_error is then already
        // set and must not be replaced by expat's own "aborted" message.
        if (XML_Parse(m_parser, m_bytes.constData(), static_cast<int>(m_bytes.size()), last ? 1 : 0) ==
            XML_STATUS_ERROR) {
            if (m_error.isEmpty())
                parserError();
            return false;
        }
        if (last && m_error.isEmpty() && !m_rootSeen)
            fail(u"the document is empty"_s);
        return m_error.isEmpty();
    }

    // Empty as long as the document is accepted. It is public because ExpatGuideParser::error()
    // returns a reference to it.
    QString m_error;

private:
    enum class Entry { None, Channel, Programme, Other };
    // What the text being gathered goes to.
    enum class Gather {
        None,
        DisplayName,
        Title,
        SubTitle,
        Description,
        Category,
        Episode,
        RatingValue,
    };

    static Walk& of(void* data) { return *static_cast<Walk*>(data); }
    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        of(data).start(name, attributes);
    }
    static void XMLCALL onEnd(void* data, const XML_Char*) { of(data).end(); }
    static void XMLCALL onText(void* data, const XML_Char* text, int length) { of(data).text(text, length); }
    // Failing at the declaration ends the parse before any reference could expand the entity.
    static void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                            const XML_Char*, const XML_Char*, const XML_Char*) {
        of(data).fail(u"the document declares entities, which are not accepted"_s);
    }
    static void XMLCALL onNotationDeclaration(void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                              const XML_Char*) {
        of(data).fail(u"the document declares entities, which are not accepted"_s);
    }

    qint64 line() const { return static_cast<qint64>(XML_GetCurrentLineNumber(m_parser)); }

    // Keeps the first sentence, as later ones would be mere consequences. XML_FALSE makes the stop
    // final, yet expat may still deliver a few callbacks after it, which is why start(), text()
    // and end() each test m_error first.
    void fail(const QString& sentence) {
        if (m_error.isEmpty())
            m_error = sentence + u" (line "_s + QString::number(line()) + u')';
        XML_StopParser(m_parser, XML_FALSE);
    }

    void parserError() {
        const XML_Error code = XML_GetErrorCode(m_parser);
        // A reference such as &nbsp; in a document without a DTD ends here; the message names it,
        // which expat's general text does not.
        if (code == XML_ERROR_UNDEFINED_ENTITY) {
            const QString name = entityAtError();
            if (!name.isEmpty()) {
                m_error = u"the document refers to the entity \""_s + name + u"\", which is not expanded (line "_s +
                          QString::number(line()) + u')';
                return;
            }
        }
        m_error = QString::fromUtf8(XML_ErrorString(code)) + u" (line "_s + QString::number(line()) + u')';
    }

    // The name of the reference "&name;" where the parser stopped, from its input context.
    QString entityAtError() const {
        int offset = 0;
        int size = 0;
        const char* context = XML_GetInputContext(m_parser, &offset, &size);
        if (context == nullptr || offset < 0 || offset >= size)
            return {};
        const QByteArrayView rest(context + offset, size - offset);
        // The stop position need not be at the reference itself; without an "&" there, the caller
        // falls back to expat's message. For "&nbsp; x" the semicolon is at 5 and the name is the
        // 4 bytes from 1. A missing semicolon (-1) and "&;" (1) give no name.
        if (!rest.startsWith('&'))
            return {};
        const qsizetype end = rest.indexOf(';');
        return end > 1 ? QString::fromUtf8(rest.sliced(1, end - 1)) : QString();
    }

    // Goes one level down and applies the limits; end() undoes the step, so both must see the same
    // elements. False means that fail() has been called and the element must not be handled.
    bool countElement(const char* name) {
        ++m_depth;
        if (++m_elements > m_limits.elements) {
            fail(u"the guide holds more than "_s + QString::number(m_limits.elements) + u" elements"_s);
            return false;
        }
        // A new entry restarts the count of the elements inside it, itself not included. Its name
        // and line are kept because a limit may be passed many lines further on.
        if (m_depth == 2) {
            m_entryName = QString::fromUtf8(name);
            m_entryLine = line();
            m_entryElements = 0;
            return true;
        }
        if (m_depth > 2 && ++m_entryElements > m_limits.elementsPerEntry) {
            fail(u"the <"_s + m_entryName + u"> of line "_s + QString::number(m_entryLine) + u" holds more than "_s +
                 QString::number(m_limits.elementsPerEntry) + u" elements"_s);
            return false;
        }
        // The limit counts levels below the entry, which is itself at depth 2: with a limit of 3,
        // depth 5 passes and depth 6 is refused.
        if (m_depth > m_limits.depth + 2) {
            fail(u"elements are nested more than "_s + QString::number(m_limits.depth) + u" deep inside the <"_s +
                 m_entryName + u"> of line "_s + QString::number(m_entryLine));
            return false;
        }
        return true;
    }

    void start(const char* name, const XML_Char** attributes) {
        if (!m_error.isEmpty() || !countElement(name))
            return;
        if (m_depth == 1) {
            m_rootSeen = true;
            if (std::strcmp(name, "tv") != 0)
                fail(u"the document is no XMLTV guide: its root is not <tv>"_s);
            return;
        }
        if (m_depth == 2) {
            startEntry(name, attributes);
            return;
        }
        if (m_depth == 3 && m_entry == Entry::Channel) {
            if (std::strcmp(name, "display-name") == 0)
                gather(Gather::DisplayName);
        } else if (m_depth == 3 && m_entry == Entry::Programme) {
            startProgrammeChild(name, attributes);
        } else if (m_depth == 4 && m_inRating && std::strcmp(name, "value") == 0) {
            // Reached for a <value> inside <rating>; the one in <star-rating> is passed over,
            // since m_inRating is not set there.
            gather(Gather::RatingValue);
        }
    }

    void startEntry(const char* name, const XML_Char** attributes) {
        if (std::strcmp(name, "channel") == 0) {
            m_entry = Entry::Channel;
            m_channel = XmltvChannel();
            const char* id = attribute(attributes, "id");
            m_channel.id = id == nullptr ? QString() : QString::fromUtf8(id);
            return;
        }
        if (std::strcmp(name, "programme") != 0) {
            m_entry = Entry::Other;
            return;
        }
        m_entry = Entry::Programme;
        m_programme = XmltvProgramme();
        // Each programme chooses its languages afresh; state left from the previous one would turn
        // away its first title.
        m_title = m_subTitle = m_description = LanguageChoice();
        const char* channel = attribute(attributes, "channel");
        m_programme.channel = channel == nullptr ? QString() : QString::fromUtf8(channel);
        const char* startText = attribute(attributes, "start");
        const QString start = startText == nullptr ? QString() : QString::fromUtf8(startText);
        const std::optional<std::int64_t> startTime = XmltvTime::parse(start);
        // Tested before the start, whose message names the channel.
        if (m_programme.channel.isEmpty())
            return fail(u"a programme names no channel"_s);
        if (!startTime)
            return fail(u"a programme of \""_s + m_programme.channel + u"\" has the start \""_s + start +
                        u"\", which is no time of the years 1970 to 2100"_s);
        m_programme.start = *startTime;
        // A programme may lack a stop, but one that is present and cannot be parsed refuses the
        // whole document.
        if (const char* stopText = attribute(attributes, "stop")) {
            const QString stop = QString::fromUtf8(stopText);
            m_programme.stop = XmltvTime::parse(stop);
            if (!m_programme.stop)
                return fail(u"a programme of \""_s + m_programme.channel + u"\" has the stop \""_s + stop +
                            u"\", which is no time of the years 1970 to 2100"_s);
        }
    }

    void startProgrammeChild(const char* name, const XML_Char** attributes) {
        const char* lang = attribute(attributes, "lang");
        if (std::strcmp(name, "title") == 0) {
            if (m_title.wants(lang))
                gather(Gather::Title);
        } else if (std::strcmp(name, "sub-title") == 0) {
            if (m_subTitle.wants(lang))
                gather(Gather::SubTitle);
        } else if (std::strcmp(name, "desc") == 0) {
            if (m_description.wants(lang))
                gather(Gather::Description);
        } else if (std::strcmp(name, "category") == 0) {
            gather(Gather::Category);
        } else if (std::strcmp(name, "episode-num") == 0) {
            const char* system = attribute(attributes, "system");
            // Held until the end tag, where finishText() decides whether this episode number is
            // kept at all.
            m_system = system == nullptr ? QString() : QString::fromUtf8(system);
            gather(Gather::Episode);
        } else if (std::strcmp(name, "rating") == 0) {
            const char* system = attribute(attributes, "system");
            m_ratingSystem = system == nullptr ? QString() : QString::fromUtf8(system);
            m_inRating = true;
        }
    }

    // One buffer is enough because gathered elements do not nest: they sit at depth 3, or at depth
    // 4 inside a <rating>, which gathers nothing itself.
    void gather(Gather what) {
        m_gather = what;
        m_gatherDepth = m_depth;
        m_text.clear();
        m_textUnits = 0;
    }

    static const char* elementName(Gather what) {
        switch (what) {
        case Gather::DisplayName:
            return "display-name";
        case Gather::Title:
            return "title";
        case Gather::SubTitle:
            return "sub-title";
        case Gather::Description:
            return "desc";
        case Gather::Category:
            return "category";
        case Gather::Episode:
            return "episode-num";
        case Gather::RatingValue:
            return "value";
        case Gather::None:
            break;
        }
        return "";
    }

    void text(const char* text, int length) {
        // The element's own runs of text and CDATA; those of elements inside it are left out.
        if (m_gather == Gather::None || m_depth != m_gatherDepth || !m_error.isEmpty())
            return;
        // expat may split one text over several calls, so the units add up until the end tag.
        // Testing before the append keeps m_text within three bytes per permitted unit.
        m_textUnits += utf16Units(text, length);
        if (m_textUnits > m_limits.runLength)
            return fail(u"the text of <"_s + QString::fromLatin1(elementName(m_gather)) + u"> is longer than "_s +
                        QString::number(m_limits.runLength) + u" characters"_s);
        m_text.append(text, length);
    }

    void end() {
        if (!m_error.isEmpty())
            return;
        // The order matters: the text is stored while its entry is still open, the entry is handed
        // over next, and the depth drops last because the tests compare the depth of the element
        // being closed.
        if (m_gather != Gather::None && m_depth == m_gatherDepth)
            finishText();
        if (m_depth == 3)
            m_inRating = false;
        if (m_depth == 2)
            finishEntry();
        --m_depth;
    }

    void finishText() {
        QString text = QString::fromUtf8(m_text);
        ProgramDetails& details = m_programme.details;
        switch (m_gather) {
        case Gather::DisplayName:
            if (text = text.trimmed(); !text.isEmpty())
                m_channel.displayNames.append(text);
            break;
        case Gather::Title:
            // A later title in a preferred language overwrites the earlier one here; sub-title and
            // description work alike.
            m_programme.title = std::move(text);
            break;
        case Gather::SubTitle:
            details.subTitle = std::move(text);
            break;
        case Gather::Description:
            details.description = std::move(text);
            break;
        case Gather::Category:
            if (text = text.trimmed(); !text.isEmpty())
                details.categories.append(text);
            break;
        case Gather::Episode:
            // The first text that is not blank wins, together with its own system: a blank
            // <episode-num> followed by "S1E2" keeps "S1E2".
            if (text = text.trimmed(); details.episode.isEmpty() && !text.isEmpty()) {
                details.episode = text;
                details.episodeSystem = m_system.isEmpty() ? u"onscreen"_s : m_system;
            }
            break;
        case Gather::RatingValue:
            if (text = text.trimmed(); details.rating.isEmpty() && !text.isEmpty()) {
                details.rating = text;
                details.ratingSystem = m_ratingSystem;
            }
            break;
        case Gather::None:
            break;
        }
        m_gather = Gather::None;
    }

    void finishEntry() {
        if (m_entry == Entry::Channel) {
            // The channel is passed as it is, while the programme is moved out; startEntry()
            // assigns a new object before the next use. A false from programme() ends the reading
            // with the sink's reason.
            m_sink.channel(m_channel);
        } else if (m_entry == Entry::Programme && !m_sink.programme(std::move(m_programme))) {
            const QString why = m_sink.stopReason();
            fail(why.isEmpty() ? u"the reading was stopped"_s : why);
        }
        m_entry = Entry::None;
        m_inRating = false;
    }

    // Sink and limits are held by reference and must outlive the parser.
    XmltvSink& m_sink;
    const XmltvLimits& m_limits;
    XML_Parser m_parser = nullptr;
    int m_depth = 0; // of the element the parser is in; <tv> is 1
    qint64 m_elements = 0;
    qint64 m_entryElements = 0;
    QString m_entryName;
    qint64 m_entryLine = 0;
    bool m_rootSeen = false;

    Entry m_entry = Entry::None;
    XmltvChannel m_channel;
    XmltvProgramme m_programme;
    LanguageChoice m_title;
    LanguageChoice m_subTitle;
    LanguageChoice m_description;
    QString m_system;
    QString m_ratingSystem;
    bool m_inRating = false;

    Gather m_gather = Gather::None;
    int m_gatherDepth = 0;
    QByteArray m_text;
    qsizetype m_textUnits = 0;
    QByteArray m_bytes; // the piece being parsed, as UTF-8
};

ExpatGuideParser::ExpatGuideParser(XmltvSink& sink, const XmltvLimits& limits)
    : m_walk(std::make_unique<Walk>(sink, limits)) {}

// Defined here, where Walk is a complete type, as the unique_ptr needs to delete it.
ExpatGuideParser::~ExpatGuideParser() = default;

bool ExpatGuideParser::feed(QStringView piece, bool last) {
    return m_walk->feed(piece, last);
}

const QString& ExpatGuideParser::error() const {
    return m_walk->m_error;
}

} // namespace qarlin
