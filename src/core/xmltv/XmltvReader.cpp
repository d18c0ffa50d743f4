/*
 * Streams a guide from a file or device through three stages: input decoding, a check on run
 * length, and the XML parser, which reports channels and programmes to the caller's sink. When a
 * stage stops the loop, the reading ends and the stages are asked in a fixed order what went
 * wrong, so one sentence lands in m_error. The sink may already have received entries when a read
 * fails, so its contents count only after true.
 */
#include "core/xmltv/XmltvReader.h"

#include "core/xmltv/ExpatGuideParser.h"
#include "core/xmltv/GuideTextReader.h"
#include "core/xmltv/GzipInputDevice.h"
#include "core/xmltv/MarkupRunGuard.h"
#include "core/xmltv/XmltvTime.h"

using namespace Qt::StringLiterals;

namespace qarlin {

QString XmltvReader::sizeText(qint64 bytes) {
    constexpr qint64 mebibyte = 1 << 20;
    // 1048576 gives "1 MiB", while 1048577 gives "1048577 bytes", so a limit is never shown
    // rounded.
    return bytes % mebibyte == 0 ? QString::number(bytes / mebibyte) + u" MiB"_s : QString::number(bytes) + u" bytes"_s;
}

// Returns false so that a caller can record the sentence and leave in one statement.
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
    ExpatGuideParser parser(sink, m_limits);
    QString piece;
    // Every piece passes the run guard before the parser sees it, so the parser never holds a
    // longer run than the limit. The document ends where the input ends whole.
    bool parsed = true;
    while (parsed && input.next(piece) && guard.take(piece))
        parsed = parser.feed(piece, false);
    // The closing call lets the parser report a document that ends too early. It is skipped after
    // an input problem or an overlong run, where the missing rest would only be a consequence.
    if (parsed && input.problem() == GuideTextReader::Problem::None && !guard.runTooLong())
        parser.feed({}, true);
    const QString problem = parser.error();
    const QString line = QString::number(guard.line());
    // The line in the last piece where the input's problem lies: its first undecodable
    // character, or its end.
    const auto problemLine = [&](qsizetype at) {
        // With guard.line() at 10 and two line feeds before the position, the result is 12. A
        // negative position, as indexOf gives when it finds nothing, means the end of the piece.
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
    // The parser's own sentence comes last, once neither the guard nor the input has a problem to
    // report.
    if (!problem.isEmpty())
        return fail(problem);
    return true;
}

} // namespace qarlin
