#pragma once

#include "core/schedule/ProgramDetails.h"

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
    // Sub-title and description chosen as the title is; every category; the first episode number
    // and the first rating's value. The duration stays empty: the stop above says it.
    ProgramDetails details;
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

// What the reader takes at most.
struct XmltvLimits {
    // Characters (UTF-16 units) of one run the XML reader holds whole: a text, a tag with its
    // attributes, a comment, a CDATA section, a processing instruction, the document type;
    // also of the text of one element gathered from several runs.
    qsizetype runLength = 1 << 20;
    // Bytes of XML read from the file, after unpacking a gzip file (the largest real guides
    // are a few hundred MiB).
    qint64 documentBytes = qint64{1} << 30;
    // Elements in all, and inside one element below <tv> (a programme, a channel).
    qint64 elements = 16 * 1000 * 1000;
    qint64 elementsPerEntry = 4096;
    // Nesting inside one element below <tv>.
    int depth = 64;
    // Bytes an import keeps while it reads (XmltvImport): ids, names, and a row with its title
    // per programme of a catalog channel. A real guide keeps a few MiB; this keeps a guide that
    // unpacks to a gigabyte of long titles from making the import hold as much.
    qint64 keptBytes = 64 * 1024 * 1024;
};

// Reads an XMLTV guide as a stream (decoded in pieces and fed to QXmlStreamReader), so memory
// does not grow with the file. Refused, with a sentence naming the line: a document that is not
// well-formed XML (bytes invalid in its encoding included), a document type with entity
// declarations or any reference to an undeclared entity (nothing is expanded), a root other than
// <tv>, a programme without channel or with a start or stop that is no time, a damaged or
// truncated gzip stream, and anything past its XmltvLimits.
class XmltvReader final {
public:
    using Limits = XmltvLimits;
    static constexpr qint64 pieceBytes = 64 * 1024;

    explicit XmltvReader(Limits limits = {}) : m_limits(limits) {}

    // Plain or gzip-compressed file.
    bool readFile(const QString& path, XmltvSink& sink);
    // An open device with the document's bytes.
    bool read(QIODevice& device, XmltvSink& sink);

    const QString& errorText() const { return m_error; }
    const Limits& limits() const { return m_limits; }
    // "1024 MiB", or the bytes when they are no whole number of MiB.
    static QString sizeText(qint64 bytes);

private:
    bool fail(const QString& sentence);

    Limits m_limits;
    QString m_error;
};

} // namespace qarlin
