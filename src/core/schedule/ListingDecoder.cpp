#include "core/schedule/ListingDecoder.h"

#include "core/schedule/FastTextDecoders.h"
#include "core/schedule/QtListingDecoder.h"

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
// leaves alone decoded by Qt's converters, as a whole. Returns whether a NUL may have come.
bool decodeLines(const char* lineStart, const char* end, char16_t* out, OutputBuffer& buffer) {
    std::optional<QtLineDecoder> qtLines; // opening Qt's GB18030 converter costs: only when needed
    QString lineText;
    bool sawNul = false;
    for (;;) {
        const fastdecode::Result fast = fastdecode::decodeLines(lineStart, end, out);
        sawNul |= fast.sawNul;
        out = fast.out;
        if (fast.outcome == Outcome::Done)
            break;
        lineStart = fast.stop;
        const void* lineFeed = std::memchr(lineStart, '\n', static_cast<std::size_t>(end - lineStart));
        const char* lineEnd = lineFeed ? static_cast<const char*>(lineFeed) + 1 : end;
        if (!qtLines)
            qtLines.emplace();
        qtLines->decode(QByteArrayView(lineStart, lineEnd - lineStart), lineText);
        sawNul |= lineText.contains(QChar(u'\0'));
        out = buffer.append(out, lineText, end - lineEnd);
        lineStart = lineEnd;
    }
    buffer.finish(out);
    return sawNul;
}

enum class FastPath { Declined, NoNul, MaybeNul };

// The fast path; Declined leaves the file to Qt's converters as a whole.
FastPath decodeFast(QByteArrayView bytes, QString& text) {
    if (startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "\xFE\xFF", 2))
        return FastPath::Declined; // UTF-16: rare enough for Qt's converter
    const bool utf8Mark = startsWith(bytes, "\xEF\xBB\xBF", 3);
    const QByteArrayView body = utf8Mark ? bytes.sliced(3) : bytes;
    OutputBuffer buffer(text, body.size());
    const char* const end = body.data() + body.size();
    const fastdecode::Result whole = fastdecode::decodeUtf8(body.data(), end, buffer.begin(), Stop::AtEnd);
    if (whole.outcome == Outcome::Done) {
        buffer.finish(whole.out);
        return whole.sawNul ? FastPath::MaybeNul : FastPath::NoNul;
    }
    // A marked file is UTF-8 whatever it holds; an unmarked one goes line by line, and without
    // a GB18030 converter Qt keeps the UTF-8 reading of the whole file.
    if (utf8Mark || whole.outcome == Outcome::Unusual || !fastdecode::gb18030Available())
        return FastPath::Declined;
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
    const bool sawNul = decodeLines(lineStart, end, out, buffer) || whole.sawNul;
    return sawNul ? FastPath::MaybeNul : FastPath::NoNul;
}

} // namespace

QString ListingDecoder::decode(QByteArrayView bytes) {
    QString text;
    decode(bytes, text);
    return text;
}

void ListingDecoder::decode(QByteArrayView bytes, QString& text) {
    switch (decodeFast(bytes, text)) {
    case FastPath::Declined:
        QtListingDecoder::decode(bytes, text);
        break;
    case FastPath::MaybeNul:
        text.remove(QChar(u'\0'));
        break;
    case FastPath::NoNul:
        break;
    }
}

} // namespace qarlin
