/*
 * Carries a command's text to two C streams and remembers how that went until the run ends.
 * Results pass through writeOut and writeOutBytes to stdout, messages through writeErr to stderr,
 * which flushes stdout first. The const methods share mutable state: the first error sentence,
 * whether a document was printed, and the first errno of stdout. finish() turns that state into
 * the exit status, so it has to come after the command's last output.
 */
#include "cli/Console.h"

#include "cli/CliText.h"
#include "cli/ExitCode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

// Ranges are inclusive and hold code points, not UTF-16 units: 周 is U+5468, inside 0x4E00 to
// 0x9FFF, and so takes two columns.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

Console::Console(bool json, std::FILE* out, std::FILE* err)
    : m_json(json), m_out(out), m_err(err), m_lineByLine(::isatty(::fileno(out)) != 0) {}

Console::~Console() {
    flush();
}

void Console::flush() const {
    if (std::fflush(m_out) != 0)
        noteOutFailure();
}

void Console::noteOutFailure() const {
    // Only the first failure is kept, since later ones tend to follow from it. EIO stands in for
    // an errno of 0, because 0 here means that nothing has failed.
    if (m_outErrno == 0)
        m_outErrno = errno != 0 ? errno : EIO;
}

void Console::write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

void Console::writeOut(const QString& text) const {
    writeOutBytes(text.toUtf8());
}

void Console::writeOutBytes(const QByteArray& bytes) const {
    const auto size = static_cast<std::size_t>(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, m_out) != size)
        noteOutFailure();
    if (m_lineByLine)
        flush();
}

void Console::bytes(const QByteArray& data) const {
    writeOutBytes(data);
}

void Console::writeErr(const QString& text) const {
    flush();
    write(m_err, text);
    std::fflush(m_err);
}

QString Console::escapedControls(const QString& text) {
    const auto isControl = [](char16_t c) { return (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F); };
    if (std::none_of(text.cbegin(), text.cend(), [&](QChar c) { return isControl(c.unicode()); }))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (!isControl(code))
            escaped += c;
        else if (code < 0x80)
            escaped += u"\\x"_s + QString::number(code, 16).rightJustified(2, u'0');
        else
            escaped += u"\\u"_s + QString::number(code, 16).rightJustified(4, u'0');
    }
    return escaped;
}

void Console::line(const QString& text) const {
    writeOut(text + u'\n');
}

void Console::document(const QJsonValue& value) const {
    QJsonDocument doc;
    // A value that is neither array nor object turns into an empty object here and prints as {}.
    if (value.isArray())
        doc.setArray(value.toArray());
    else
        doc.setObject(value.toObject());
    writeOut(QString::fromUtf8(doc.toJson(QJsonDocument::Compact)) + u'\n');
    m_documentWritten = true;
}

void Console::error(const QString& sentence) const {
    if (m_firstError.isEmpty())
        m_firstError = sentence;
    writeErr(u"qarlin-cli: "_s + escapedControls(sentence) + u'\n');
}

int Console::finish(int exitCode) const {
    // document() sets m_documentWritten, so a command that printed its result before failing gets
    // no second document.
    if (m_json && exitCode != 0 && !m_documentWritten) {
        const QString sentence = m_firstError.isEmpty() ? CliText::tr("the command failed.") : m_firstError;
        document(QJsonObject{{u"error"_s, sentence}, {u"exit"_s, exitCode}});
    }
    flush();
    // The stream's error flag also tells of a failure that no write or flush here noted; its errno
    // is gone by now, hence EIO.
    if (m_outErrno == 0 && std::ferror(m_out) != 0)
        m_outErrno = EIO;
    if (m_outErrno == 0)
        return exitCode;
    writeErr(
        u"qarlin-cli: "_s +
        CliText::tr("cannot write to the standard output: %1.").arg(QString::fromLocal8Bit(std::strerror(m_outErrno))) +
        u'\n');
    // A status that already tells of a failure is kept: 2 stays 2, only 0 becomes 1.
    return exitCode == exitOk ? exitFailed : exitCode;
}

void Console::note(const QString& text) const {
    writeErr(escapedControls(text) + u'\n');
}

void Console::rawError(const QString& text) const {
    writeErr(text);
}

bool Console::errorIsTerminal() const {
    return ::isatty(::fileno(m_err)) != 0;
}

int Console::displayWidth(QStringView text) {
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += isWide(c) ? 2 : 1;
    return width;
}

QString Console::padded(const QString& text, int width) {
    // "周一" is four columns wide, so a width of 6 adds two blanks; text that is already wider comes
    // back uncut.
    const int missing = width - displayWidth(text);
    return missing > 0 ? text + QString(missing, u' ') : text;
}

} // namespace qarlin::cli
