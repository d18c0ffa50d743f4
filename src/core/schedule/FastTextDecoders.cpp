#include "core/schedule/FastTextDecoders.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__GNUC__)
#define QARLIN_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define QARLIN_ALWAYS_INLINE inline
#endif

namespace qarlin::fastdecode {

namespace {

#include "core/schedule/Gb18030Tables.inc"

using Byte = unsigned char;

constexpr int gb18030FourByteBmpCount = static_cast<int>(sizeof gb18030FourByteBmp / sizeof gb18030FourByteBmp[0]);
// The four-byte sequences from 90 30 81 30 on are U+10000.. in order.
constexpr int gb18030SupplementaryBase = (0x90 - 0x81) * 12600;

// Copies the ASCII bytes from `p` on to `out` until a byte >= 0x80 (or, in line mode, a line
// feed, which is left in place) or `end`. Sixteen bytes at a time where SSE2 is there.
template <bool lineMode> inline void copyAscii(const Byte*& p, const Byte* end, char16_t*& out, unsigned& nuls) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lineFeed = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if constexpr (lineMode)
            stops |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
        nuls |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        // Widened whole: the units past the stop are overwritten by whatever comes next.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
        if (stops == 0) {
            p += 16;
            out += 16;
            continue;
        }
        const int ascii = __builtin_ctz(stops);
        p += ascii;
        out += ascii;
        return;
    }
#endif
    while (p != end && *p < 0x80 && (!lineMode || *p != '\n')) {
        nuls |= *p == 0;
        *out++ = *p++;
    }
}

inline bool isContinuation(unsigned byte) {
    return (byte & 0xC0) == 0x80;
}

inline void writeSurrogates(char32_t codePoint, char16_t*& out) {
    out[0] = static_cast<char16_t>(0xD7C0 + (codePoint >> 10));
    out[1] = static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF));
    out += 2;
}

template <bool lineMode> QARLIN_ALWAYS_INLINE Result utf8(const Byte* p, const Byte* end, char16_t* out) {
    unsigned nuls = 0;
    const auto result = [&](Outcome outcome) {
        return Result{outcome, reinterpret_cast<const char*>(p), out, nuls != 0};
    };
    for (;;) {
        copyAscii<lineMode>(p, end, out, nuls);
        if (p == end)
            return result(Outcome::Done);
        unsigned lead = *p;
        if (lead < 0x80) { // the line feed that ends the line
            *out++ = u'\n';
            ++p;
            return result(Outcome::Done);
        }
        // A run of multi-byte sequences, as CJK text comes.
        do {
            const std::ptrdiff_t left = end - p;
            if (lead >= 0xE0 && lead < 0xF0) {
                if (left < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
                    return result(Outcome::Invalid);
                const unsigned unit = (lead & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
                if (unit < 0x800 || (unit & 0xF800) == 0xD800) // overlong, or a surrogate
                    return result(Outcome::Invalid);
                if (unit == 0xFEFF)
                    return result(Outcome::Unusual);
                *out++ = static_cast<char16_t>(unit);
                p += 3;
            } else if (lead >= 0xC2 && lead < 0xE0) {
                if (left < 2 || !isContinuation(p[1]))
                    return result(Outcome::Invalid);
                *out++ = static_cast<char16_t>((lead & 0x1F) << 6 | (p[1] & 0x3Fu));
                p += 2;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                if (left < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
                    return result(Outcome::Invalid);
                const char32_t codePoint =
                    (lead & 0x07) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
                if (codePoint < 0x10000 || codePoint > 0x10FFFF)
                    return result(Outcome::Invalid);
                writeSurrogates(codePoint, out);
                p += 4;
            } else { // a stray continuation byte, C0, C1 or F5..FF
                return result(Outcome::Invalid);
            }
            if (p == end)
                return result(Outcome::Done);
            lead = *p;
        } while (lead >= 0x80);
    }
}

inline bool isFourByteDigit(unsigned byte) {
    return byte >= 0x30 && byte <= 0x39;
}

template <bool lineMode> QARLIN_ALWAYS_INLINE Result gb18030(const Byte* p, const Byte* end, char16_t* out) {
    unsigned nuls = 0;
    const auto result = [&](Outcome outcome) {
        return Result{outcome, reinterpret_cast<const char*>(p), out, nuls != 0};
    };
    for (;;) {
        copyAscii<lineMode>(p, end, out, nuls);
        if (p == end)
            return result(Outcome::Done);
        unsigned lead = *p;
        if (lead < 0x80) {
            *out++ = u'\n';
            ++p;
            return result(Outcome::Done);
        }
        do {
            if (end - p < 2)
                return result(Outcome::Unusual);
            const unsigned second = p[1];
            // Zero for anything but a two-byte sequence with a table entry.
            if (const char16_t unit = gb18030TwoByte[lead << 8 | second]; unit != 0) {
                *out++ = unit;
                p += 2;
            } else if (gb18030TablesFilled && lead >= 0x81 && lead <= 0xFE && isFourByteDigit(second)) {
                if (end - p < 4 || p[2] < 0x81 || p[2] == 0xFF || !isFourByteDigit(p[3]))
                    return result(Outcome::Unusual);
                const int index =
                    ((static_cast<int>(lead - 0x81) * 10 + static_cast<int>(second - 0x30)) * 126 + (p[2] - 0x81)) *
                        10 +
                    (p[3] - 0x30);
                if (index < gb18030FourByteBmpCount) {
                    const char16_t unit = gb18030FourByteBmp[index];
                    if (unit == 0)
                        return result(Outcome::Unusual);
                    *out++ = unit;
                } else {
                    const int offset = index - gb18030SupplementaryBase;
                    if (offset < 0 || offset > 0x10FFFF - 0x10000)
                        return result(Outcome::Unusual);
                    writeSurrogates(static_cast<char32_t>(0x10000 + offset), out);
                }
                p += 4;
            } else {
                return result(Outcome::Unusual);
            }
            if (p == end)
                return result(Outcome::Done);
            lead = *p;
        } while (lead >= 0x80);
    }
}

const Byte* bytes(const char* p) {
    return reinterpret_cast<const Byte*>(p);
}

#if defined(__SSE2__)
// What tells UTF-8 lines from others in sixteen bytes, one bit per byte: which are high (not
// ASCII), which lead a sequence of at least two, three or four bytes (C0.., E0.., F0..), and
// which are line feeds.
struct ByteClasses {
    unsigned high;
    unsigned lead2;
    unsigned lead3;
    unsigned lead4;
    unsigned lineFeeds;

    unsigned continuation() const { return high & ~lead2; } // 80..BF
};

inline ByteClasses classify(const Byte* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    const unsigned high = mask(bytes);
    // As signed bytes, 0xC0.. is > -65, 0xE0.. > -33, 0xF0.. > -17; ASCII is masked out by `high`.
    return {high, mask(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-65))) & high,
            mask(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-33))) & high,
            mask(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-17))) & high, mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))};
}
#endif

} // namespace

Result decodeUtf8(const char* in, const char* end, char16_t* out, Stop stop) {
    return stop == Stop::AtEnd ? utf8<false>(bytes(in), bytes(end), out) : utf8<true>(bytes(in), bytes(end), out);
}

Result decodeGb18030(const char* in, const char* end, char16_t* out, Stop stop) {
    return stop == Stop::AtEnd ? gb18030<false>(bytes(in), bytes(end), out) : gb18030<true>(bytes(in), bytes(end), out);
}

// Whether the line starting at `p` is surely not UTF-8, judged by its first sixteen bytes: in
// valid UTF-8 exactly the bytes that the lead bytes before them ask for are continuation bytes.
// False says nothing (too few bytes, or nothing wrong among them).
inline bool surelyNotUtf8(const Byte* p, const Byte* end) {
#if defined(__SSE2__)
    if (end - p < 16)
        return false;
    const ByteClasses c = classify(p);
    if (c.high == 0)
        return false;
    const unsigned expected = c.lead2 << 1 | c.lead3 << 2 | c.lead4 << 3;
    // Up to and including the line feed, which must not be asked for either.
    const unsigned line = c.lineFeeds == 0 ? 0xFFFFu : (c.lineFeeds ^ (c.lineFeeds - 1));
    return ((c.continuation() ^ expected) & line) != 0;
#else
    (void)p;
    (void)end;
    return false;
#endif
}

// From the start of a line `p` on: where the run of lines that each surely are not UTF-8 ends
// (the start of the first line that may be, or that the scan did not finish), sixteen bytes at a
// time. A line surely is not UTF-8 when some byte in it is a continuation byte that no lead asks
// for, or is asked for and is none. An ask that would reach past a line feed is dropped: the
// line feed, asked for, already marks the lead's own line.
inline const Byte* endOfSurelyNotUtf8Lines(const Byte* p, const Byte* end) {
#if defined(__SSE2__)
    const Byte* lineStart = p;
    bool lineHasError = false;
    unsigned carried = 0; // asks of this block's leads for the first bytes of the next block
    for (const Byte* q = p; end - q >= 16; q += 16) {
        const ByteClasses c = classify(q);
        const unsigned lineFeeds = c.lineFeeds;
        const unsigned lineFeedNext = lineFeeds >> 1;      // the byte after is a line feed
        const unsigned lineFeedAfterNext = lineFeeds >> 2; // the byte after that is
        // Asks carried into bytes 1 and 2 went past a line feed at byte 0 or 1.
        carried &= ~((lineFeeds & 1) * 6 | (lineFeeds & 2) * 2);
        const unsigned asked = c.lead2 << 1 | (c.lead3 & ~lineFeedNext) << 2 |
                               (c.lead4 & ~lineFeedNext & ~lineFeedAfterNext) << 3 | carried;
        carried = asked >> 16;
        unsigned errors = (c.continuation() ^ asked) & 0xFFFF;
        for (unsigned rest = lineFeeds; rest != 0; rest &= rest - 1) {
            const unsigned upToLineFeed = (2u << __builtin_ctz(rest)) - 1;
            if (!lineHasError && (errors & upToLineFeed) == 0)
                return lineStart;
            lineHasError = false;
            errors &= ~upToLineFeed;
            lineStart = q + __builtin_ctz(rest) + 1;
        }
        lineHasError |= errors != 0;
    }
    return lineStart;
#else
    (void)end;
    return p;
#endif
}

Result decodeLines(const char* in, const char* end, char16_t* out) {
    const Byte* p = bytes(in);
    const Byte* const last = bytes(end);
    bool sawNul = false;
    while (p != last) {
        const Byte* const runEnd = endOfSurelyNotUtf8Lines(p, last);
        if (runEnd != p) {
            const Result gbLines = gb18030<false>(p, runEnd, out);
            sawNul |= gbLines.sawNul;
            if (gbLines.outcome == Outcome::Done) {
                p = runEnd;
                out = gbLines.out;
                continue;
            }
            // Back to the start of the line it stopped in, and to where that line's text goes:
            // each line feed is one unit, and no GB18030 sequence makes one.
            const Byte* lineStart = bytes(gbLines.stop);
            while (lineStart != p && lineStart[-1] != '\n')
                --lineStart;
            char16_t* lineOut = gbLines.out;
            while (lineOut != out && lineOut[-1] != u'\n')
                --lineOut;
            return Result{Outcome::Unusual, reinterpret_cast<const char*>(lineStart), lineOut, sawNul};
        }
        if (surelyNotUtf8(p, last)) {
            const Result gbLine = gb18030<true>(p, last, out);
            sawNul |= gbLine.sawNul;
            if (gbLine.outcome == Outcome::Done) {
                p = bytes(gbLine.stop);
                out = gbLine.out;
                continue;
            }
            return Result{Outcome::Unusual, reinterpret_cast<const char*>(p), out, sawNul};
        }
        const Result utf8Line = utf8<true>(p, last, out);
        sawNul |= utf8Line.sawNul;
        if (utf8Line.outcome == Outcome::Done) {
            p = bytes(utf8Line.stop);
            out = utf8Line.out;
            continue;
        }
        if (utf8Line.outcome == Outcome::Invalid) {
            // A GB18030 line usually fails as UTF-8 at its first byte past ASCII: an ASCII start
            // (as many units as bytes) reads the same in both, so GB18030 goes on from there.
            const bool asciiStart = utf8Line.out - out == bytes(utf8Line.stop) - p;
            const Result gbLine =
                asciiStart ? gb18030<true>(bytes(utf8Line.stop), last, utf8Line.out) : gb18030<true>(p, last, out);
            sawNul |= gbLine.sawNul;
            if (gbLine.outcome == Outcome::Done) {
                p = bytes(gbLine.stop);
                out = gbLine.out;
                continue;
            }
        }
        return Result{Outcome::Unusual, reinterpret_cast<const char*>(p), out, sawNul};
    }
    return Result{Outcome::Done, end, out, sawNul};
}

bool gb18030Available() {
    return gb18030TablesFilled;
}

} // namespace qarlin::fastdecode
