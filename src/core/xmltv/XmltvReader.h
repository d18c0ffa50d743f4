#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QIODevice;

namespace qarlin {

struct XmltvChannel {
    QString id;
    QStringList displayNames; // in document order
};

struct XmltvProgramme {
    QString channel;
    std::int64_t start = 0;
    std::optional<std::int64_t> stop;
    // The Chinese title when there are several (lang "zh…" first, else the first one).
    QString title;
};

// Receives what the reader finds, in document order.
class XmltvSink {
public:
    virtual ~XmltvSink() = default;
    virtual void channel(const XmltvChannel& channel) = 0;
    // False stops the reading with the sink's own error text.
    virtual bool programme(XmltvProgramme&& programme) = 0;
    virtual QString stopReason() const { return {}; }
};

// Reads an XMLTV guide as a stream (QXmlStreamReader fed in chunks), so memory does not grow
// with the file. Refused, with a sentence naming the line: a document that is not well-formed
// XML (invalid UTF-8 included), a document type with entity declarations or any reference to an
// undeclared entity (nothing is expanded), a root other than <tv>, a run of text or markup
// longer than maxRunBytes, a programme without channel or with a start or stop that is no time,
// and a damaged or truncated gzip stream.
class XmltvReader final {
public:
    static constexpr qint64 maxRunBytes = 1 << 20;
    static constexpr qint64 chunkBytes = 64 * 1024;

    // Plain or gzip-compressed file.
    bool readFile(const QString& path, XmltvSink& sink);
    // An open device with the document's bytes.
    bool read(QIODevice& device, XmltvSink& sink);

    const QString& errorText() const { return m_error; }

private:
    bool fail(const QString& sentence);

    QString m_error;
};

} // namespace qarlin
