#include "core/schedule/ListingDecoder.h"

#include "core/schedule/FastTextDecoders.h"
#include "core/schedule/QtListingDecoder.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace qarlin {

namespace {

using fastdecode::Outcome;
using fastdecode::Stop;

bool startsWith(QByteArrayView bytes, const char* prefix, qsizetype size) {
    return bytes.size() >= size && std::memcmp(bytes.data(), prefix, static_cast<std::size_t>(size)) == 0;
}

// The output of the fast path: `text` as a buffer with room for at least one unit per byte
// still to decode, which is all the fast decoders need.
class OutputBuffer {
public:
    OutputBuffer(QString& text, qsizetype bytes) : m_text(text) {
        m_text.resize(bytes); // no allocation when the reused buffer is big enough
        m_begin = reinterpret_cast<char16_t*>(m_text.data());
    }

    char16_t* begin() const { return m_begin; }

    // Appends `units` at `out`, leaving room for `bytesLeft` more, and returns the new end.
    char16_t* append(char16_t* out, const QString& units, qsizetype bytesLeft) {
        const qsizetype at = out - m_begin;
        if (at + units.size() + bytesLeft > m_text.size()) {
            m_text.resize(at + units.size() + bytesLeft);
            m_begin = reinterpret_cast<char16_t*>(m_text.data());
        }
        std::memcpy(m_begin + at, units.constData(), static_cast<std::size_t>(units.size()) * sizeof(char16_t));
        return m_begin + at + units.size();
    }

    void finish(const char16_t* end) { m_text.resize(end - m_begin); }

private:
    QString& m_text;
    char16_t* m_begin = nullptr;
};

// A file without a mark that is not all UTF-8, from `lineStart` (the start of its first line
// that is not) on: each line UTF-8 when valid, else GB18030, each line that either fast decoder
// leaves alone decoded by Qt's converters, as a whole.
void decodeLines(const char* lineStart, const char* end, char16_t* out, OutputBuffer& buffer) {
    std::optional<QtLineDecoder> qtLines; // opening Qt's GB18030 converter costs: only when needed
    QString lineText;
    while (lineStart != end) {
        const fastdecode::Result utf8 = fastdecode::decodeUtf8(lineStart, end, out, Stop::AfterLineFeed);
        if (utf8.outcome == Outcome::Done) {
            lineStart = utf8.stop;
            out = utf8.out;
            continue;
        }
        const char* stop = utf8.stop;
        if (utf8.outcome == Outcome::Invalid) {
            const fastdecode::Result gb = fastdecode::decodeGb18030(lineStart, end, out, Stop::AfterLineFeed);
            if (gb.outcome == Outcome::Done) {
                lineStart = gb.stop;
                out = gb.out;
                continue;
            }
            stop = std::max(stop, gb.stop);
        }
        const void* lineFeed = std::memchr(stop, '\n', static_cast<std::size_t>(end - stop));
        const char* lineEnd = lineFeed ? static_cast<const char*>(lineFeed) + 1 : end;
        if (!qtLines)
            qtLines.emplace();
        qtLines->decode(QByteArrayView(lineStart, lineEnd - lineStart), lineText);
        out = buffer.append(out, lineText, end - lineEnd);
        lineStart = lineEnd;
    }
    buffer.finish(out);
}

// The fast path: false when the file is left to Qt's converters as a whole.
bool decodeFast(QByteArrayView bytes, QString& text) {
    if (startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "\xFE\xFF", 2))
        return false; // UTF-16: rare enough for Qt's converter
    const bool utf8Mark = startsWith(bytes, "\xEF\xBB\xBF", 3);
    const QByteArrayView body = utf8Mark ? bytes.sliced(3) : bytes;
    OutputBuffer buffer(text, body.size());
    const char* const end = body.data() + body.size();
    const fastdecode::Result whole = fastdecode::decodeUtf8(body.data(), end, buffer.begin(), Stop::AtEnd);
    if (whole.outcome == Outcome::Done) {
        buffer.finish(whole.out);
        return true;
    }
    // A marked file is UTF-8 whatever it holds; an unmarked one goes line by line, and without
    // a GB18030 converter Qt keeps the UTF-8 reading of the whole file.
    if (utf8Mark || whole.outcome == Outcome::Unusual || !fastdecode::gb18030Available())
        return false;
    // The lines before the failing one are decoded: each maps its line feed to one unit, so the
    // last line feed written marks where they end.
    const char* lineStart = body.data();
    char16_t* out = buffer.begin();
    for (const char* p = whole.stop; p != body.data(); --p)
        if (p[-1] == '\n') {
            lineStart = p;
            break;
        }
    for (char16_t* q = whole.out; q != buffer.begin(); --q)
        if (q[-1] == u'\n') {
            out = q;
            break;
        }
    decodeLines(lineStart, end, out, buffer);
    return true;
}

} // namespace

QString ListingDecoder::decode(QByteArrayView bytes) {
    QString text;
    decode(bytes, text);
    return text;
}

void ListingDecoder::decode(QByteArrayView bytes, QString& text) {
    if (!decodeFast(bytes, text)) {
        QtListingDecoder::decode(bytes, text);
        return;
    }
    if (text.contains(QChar(u'\0')))
        text.remove(QChar(u'\0'));
}

} // namespace qarlin
