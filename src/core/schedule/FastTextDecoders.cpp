#include "core/schedule/FastTextDecoders.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && defined(__SSE2__)
#define QARLIN_UTF8_WINDOWS 1
#include <immintrin.h>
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

#if defined(QARLIN_UTF8_WINDOWS)
// Sixteen UTF-16 units, eight of them picked out of the lanes that a byte's bits name, moved to
// the front: the shuffles for every byte, and how many lanes each picks.
struct LanePicks {
    alignas(16) unsigned char shuffle[256][16];
    unsigned char count[256];
};

constexpr LanePicks makeLanePicks() {
    LanePicks picks{};
    for (int mask = 0; mask < 256; ++mask) {
        int count = 0;
        for (int lane = 0; lane < 8; ++lane)
            if (mask & (1 << lane)) {
                picks.shuffle[mask][2 * count] = static_cast<unsigned char>(2 * lane);
                picks.shuffle[mask][2 * count + 1] = static_cast<unsigned char>(2 * lane + 1);
                ++count;
            }
        for (int rest = 2 * count; rest < 16; ++rest)
            picks.shuffle[mask][rest] = 0x80; // a zero unit
        picks.count[mask] = static_cast<unsigned char>(count);
    }
    return picks;
}

constexpr LanePicks lanePicks = makeLanePicks();

// The bit-mask rule that both window widths follow. A window of `width` bytes takes the sequences
// starting in its first `width - 2` bytes (those end inside it). Given which of its bytes are high
// (not ASCII), lead two- or three-byte sequences, or need a closer look, it says whether the
// window may be taken, which bytes start its sequences, and where the next window begins.
struct WindowPlan {
    bool taken = false;
    unsigned starts = 0;
    unsigned advance = 0;
};

template <unsigned width>
constexpr WindowPlan planWindow(unsigned high, unsigned lead2, unsigned lead3, unsigned closer) {
    static_assert(width == 16 || width == 32);
    constexpr unsigned inWindow = width == 32 ? ~0U : (1U << width) - 1;
    constexpr unsigned takenStarts = (1U << (width - 2)) - 1;
    const unsigned continuation = high & ~lead2;
    // Every continuation byte is asked for by the lead one or two bytes before it, and no other.
    const unsigned asked = (lead2 << 1 | lead3 << 2) & inWindow;
    if (continuation != asked || (closer & takenStarts) != 0)
        return {};
    // On to the first sequence from byte width - 2 on: past the continuation bytes of earlier ones.
    const unsigned tail = continuation >> (width - 2);
    return {true, ~continuation & takenStarts, width - 2 + (tail & 1) + (tail & (tail >> 1) & 1)};
}

// The unit that each byte of a window would start if it began a sequence of one, two or three
// bytes: `x0`, `x1` and `x2` hold each byte and the two after it, one per 16-bit lane.
__attribute__((target("ssse3"))) inline __m128i startedUnits(__m128i x0, __m128i x1, __m128i x2) {
    const __m128i low6 = _mm_set1_epi16(0x3F);
    const __m128i second = _mm_and_si128(x1, low6);
    const __m128i two = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(x0, _mm_set1_epi16(0x1F)), 6), second);
    // A 16-bit shift by 12 keeps exactly the four payload bits of a three-byte lead.
    const __m128i three =
        _mm_or_si128(_mm_or_si128(_mm_slli_epi16(x0, 12), _mm_slli_epi16(second, 6)), _mm_and_si128(x2, low6));
    const __m128i leadsTwo = _mm_cmpgt_epi16(x0, _mm_set1_epi16(0xBF));
    const __m128i leadsThree = _mm_cmpgt_epi16(x0, _mm_set1_epi16(0xDF));
    const __m128i oneOrTwo = _mm_xor_si128(x0, _mm_and_si128(_mm_xor_si128(x0, two), leadsTwo));
    return _mm_xor_si128(oneOrTwo, _mm_and_si128(_mm_xor_si128(oneOrTwo, three), leadsThree));
}

// Mixed ASCII and CJK text, sixteen bytes at a time and without a branch per character: each
// byte's would-be unit is computed in parallel and the units of the sequences starting in the
// first fourteen bytes (those end inside the window) are packed out. A window is taken only when
// it is well-formed and holds no lead that needs a closer look (C0, C1, E0, ED, F0..: overlongs,
// surrogates, four-byte sequences) nor U+FEFF; the one-by-one path takes over at such a window.
// `p` is always at the start of a sequence.
__attribute__((target("ssse3"))) void decodeUtf8Windows(const Byte*& from, const Byte* end, char16_t*& to,
                                                        unsigned& nuls) {
    // Locals, not the references: the vector stores may alias anything, so the compiler would
    // reload and store the pointers around each of them.
    const Byte* p = from;
    char16_t* out = to;
    unsigned nul = 0;
    const __m128i zero = _mm_setzero_si128();
    const auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    while (end - p >= 32) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned high = mask(bytes);
        nul |= mask(_mm_cmpeq_epi8(bytes, zero));
        if (high == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
            p += 16;
            out += 16;
            continue;
        }
        // As signed bytes, 0xC0.. is > -65, 0xE0.. > -33, 0xF0.. > -17; ASCII is masked out by `high`.
        const unsigned lead2 = mask(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-65))) & high;
        const unsigned lead3 = mask(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-33))) & high;
        const unsigned lead4 = mask(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-17))) & high;
        const __m128i c0c1 = _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xFE))),
                                            _mm_set1_epi8(static_cast<char>(0xC0)));
        const __m128i e0ed = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xE0))),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xED))));
        const WindowPlan plan = planWindow<16>(high, lead2, lead3, lead4 | mask(_mm_or_si128(c0c1, e0ed)));
        if (!plan.taken)
            break;
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i afterNext = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
        const __m128i low = startedUnits(_mm_unpacklo_epi8(bytes, zero), _mm_unpacklo_epi8(next, zero),
                                         _mm_unpacklo_epi8(afterNext, zero));
        const __m128i highUnits = startedUnits(_mm_unpackhi_epi8(bytes, zero), _mm_unpackhi_epi8(next, zero),
                                               _mm_unpackhi_epi8(afterNext, zero));
        // Only a three-byte lead can start U+FEFF, which goes one by one (Qt drops it at a line's start).
        const __m128i bom = _mm_set1_epi16(static_cast<short>(0xFEFF));
        if (mask(_mm_or_si128(_mm_cmpeq_epi16(low, bom), _mm_cmpeq_epi16(highUnits, bom))) != 0)
            break;
        const unsigned lowStarts = plan.starts & 0xFF;
        const unsigned highStarts = plan.starts >> 8;
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out),
            _mm_shuffle_epi8(low, _mm_load_si128(reinterpret_cast<const __m128i*>(lanePicks.shuffle[lowStarts]))));
        out += lanePicks.count[lowStarts];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(highUnits, _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                         lanePicks.shuffle[highStarts]))));
        out += lanePicks.count[highStarts];
        p += plan.advance;
    }
    from = p;
    to = out;
    nuls |= nul;
}

// The same with AVX2: thirty-two bytes a window, the sequences starting in the first thirty taken.
__attribute__((target("avx2"))) inline __m256i startedUnits(__m256i x0, __m256i x1, __m256i x2) {
    const __m256i low6 = _mm256_set1_epi16(0x3F);
    const __m256i second = _mm256_and_si256(x1, low6);
    const __m256i two = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(x0, _mm256_set1_epi16(0x1F)), 6), second);
    const __m256i three = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(x0, 12), _mm256_slli_epi16(second, 6)),
                                          _mm256_and_si256(x2, low6));
    const __m256i leadsTwo = _mm256_cmpgt_epi16(x0, _mm256_set1_epi16(0xBF));
    const __m256i leadsThree = _mm256_cmpgt_epi16(x0, _mm256_set1_epi16(0xDF));
    const __m256i oneOrTwo = _mm256_xor_si256(x0, _mm256_and_si256(_mm256_xor_si256(x0, two), leadsTwo));
    return _mm256_xor_si256(oneOrTwo, _mm256_and_si256(_mm256_xor_si256(oneOrTwo, three), leadsThree));
}

__attribute__((target("avx2"))) inline unsigned mask(__m256i bytes) {
    return static_cast<unsigned>(_mm256_movemask_epi8(bytes));
}

__attribute__((target("avx2"))) inline __m256i widened(const Byte* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Packs the units of the lanes named by the eight bits of `starts` to `out`.
__attribute__((target("avx2"))) inline void packStarts(__m128i units, unsigned starts, char16_t*& out) {
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out),
        _mm_shuffle_epi8(units, _mm_load_si128(reinterpret_cast<const __m128i*>(lanePicks.shuffle[starts]))));
    out += lanePicks.count[starts];
}

__attribute__((target("avx2"))) void decodeUtf8Windows32(const Byte*& from, const Byte* end, char16_t*& to,
                                                         unsigned& nuls) {
    const Byte* p = from; // locals, as in the SSSE3 version
    char16_t* out = to;
    unsigned nul = 0;
    const __m256i zero = _mm256_setzero_si256();
    while (end - p >= 64) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const unsigned high = mask(bytes);
        nul |= mask(_mm256_cmpeq_epi8(bytes, zero));
        if (high == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), widened(p));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), widened(p + 16));
            p += 32;
            out += 32;
            continue;
        }
        const unsigned lead2 = mask(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(-65))) & high;
        const unsigned lead3 = mask(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(-33))) & high;
        const unsigned lead4 = mask(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(-17))) & high;
        const __m256i c0c1 = _mm256_cmpeq_epi8(_mm256_and_si256(bytes, _mm256_set1_epi8(static_cast<char>(0xFE))),
                                               _mm256_set1_epi8(static_cast<char>(0xC0)));
        const __m256i e0ed = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0xE0))),
                                             _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0xED))));
        const WindowPlan plan = planWindow<32>(high, lead2, lead3, lead4 | mask(_mm256_or_si256(c0c1, e0ed)));
        if (!plan.taken)
            break;
        const __m256i first = startedUnits(widened(p), widened(p + 1), widened(p + 2));
        const __m256i second = startedUnits(widened(p + 16), widened(p + 17), widened(p + 18));
        const __m256i bom = _mm256_set1_epi16(static_cast<short>(0xFEFF));
        if (mask(_mm256_or_si256(_mm256_cmpeq_epi16(first, bom), _mm256_cmpeq_epi16(second, bom))) != 0)
            break;
        packStarts(_mm256_castsi256_si128(first), plan.starts & 0xFF, out);
        packStarts(_mm256_extracti128_si256(first, 1), plan.starts >> 8 & 0xFF, out);
        packStarts(_mm256_castsi256_si128(second), plan.starts >> 16 & 0xFF, out);
        packStarts(_mm256_extracti128_si256(second, 1), plan.starts >> 24, out);
        p += plan.advance;
    }
    from = p;
    to = out;
    nuls |= nul;
}

enum class Windows { None, Ssse3, Avx2 };

Windows windowKind() {
    static const Windows kind = __builtin_cpu_supports("avx2")    ? Windows::Avx2
                                : __builtin_cpu_supports("ssse3") ? Windows::Ssse3
                                                                  : Windows::None;
    return kind;
}
#endif

template <bool lineMode> QARLIN_ALWAYS_INLINE Result utf8(const Byte* p, const Byte* end, char16_t* out) {
    unsigned nuls = 0;
    const auto result = [&](Outcome outcome) {
        return Result{outcome, reinterpret_cast<const char*>(p), out, nuls != 0};
    };
#if defined(QARLIN_UTF8_WINDOWS)
    const Windows windows = lineMode ? Windows::None : windowKind();
#endif
    for (;;) {
#if defined(QARLIN_UTF8_WINDOWS)
        if (windows == Windows::Avx2 && end - p >= 64)
            decodeUtf8Windows32(p, end, out, nuls);
        if (windows != Windows::None && end - p >= 32)
            decodeUtf8Windows(p, end, out, nuls);
#endif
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
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    const unsigned high = mask(bytes);
    if (high == 0)
        return false;
    // As signed bytes, 0xC0.. is > -65, 0xE0.. > -33, 0xF0.. > -17; ASCII is masked out by `high`.
    const unsigned lead2 = mask(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-65))) & high;
    const unsigned lead3 = mask(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-33))) & high;
    const unsigned lead4 = mask(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-17))) & high;
    const unsigned continuation = high & ~lead2;
    const unsigned expected = lead2 << 1 | lead3 << 2 | lead4 << 3;
    // Up to and including the line feed, which must not be asked for either.
    const unsigned lineFeeds = mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    const unsigned line = lineFeeds == 0 ? 0xFFFFu : (lineFeeds ^ (lineFeeds - 1));
    return ((continuation ^ expected) & line) != 0;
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
    const auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    const Byte* lineStart = p;
    bool lineHasError = false;
    unsigned carried = 0; // asks of this block's leads for the first bytes of the next block
    for (const Byte* q = p; end - q >= 16; q += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const unsigned high = mask(bytes);
        const unsigned lineFeeds = mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        const unsigned lead2 = mask(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-65))) & high;
        const unsigned lead3 = mask(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-33))) & high;
        const unsigned lead4 = mask(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-17))) & high;
        const unsigned continuation = high & ~lead2;
        const unsigned lineFeedNext = lineFeeds >> 1;      // the byte after is a line feed
        const unsigned lineFeedAfterNext = lineFeeds >> 2; // the byte after that is
        // Asks carried into bytes 1 and 2 went past a line feed at byte 0 or 1.
        carried &= ~((lineFeeds & 1) * 6 | (lineFeeds & 2) * 2);
        const unsigned asked =
            lead2 << 1 | (lead3 & ~lineFeedNext) << 2 | (lead4 & ~lineFeedNext & ~lineFeedAfterNext) << 3 | carried;
        carried = asked >> 16;
        unsigned errors = (continuation ^ asked) & 0xFFFF;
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

#if defined(QARLIN_UTF8_WINDOWS)
// The same with AVX2, thirty-two bytes a time, and which lines that end in a block have an error
// told without a branch per line: an error inside a line starts a carry that runs through the
// line's other bytes and stops at its line feed, setting that bit; one from an earlier block
// comes in at bit 0 and one still running goes out at bit 32.
__attribute__((target("avx2"))) inline std::uint64_t bits(__m256i bytes) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

__attribute__((target("avx2"))) const Byte* endOfSurelyNotUtf8Lines32(const Byte* p, const Byte* end) {
    const Byte* lineStart = p;
    std::uint64_t lineHasError = 0;
    std::uint64_t carried = 0;
    for (const Byte* q = p; end - q >= 32; q += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        const std::uint64_t high = bits(bytes);
        const std::uint64_t lineFeeds = bits(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')));
        const std::uint64_t lead2 = bits(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(-65))) & high;
        const std::uint64_t lead3 = bits(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(-33))) & high;
        const std::uint64_t lead4 = bits(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(-17))) & high;
        const std::uint64_t continuation = high & ~lead2;
        const std::uint64_t lineFeedNext = lineFeeds >> 1;
        const std::uint64_t lineFeedAfterNext = lineFeeds >> 2;
        carried &= ~((lineFeeds & 1) * 6 | (lineFeeds & 2) * 2);
        const std::uint64_t asked =
            lead2 << 1 | (lead3 & ~lineFeedNext) << 2 | (lead4 & ~lineFeedNext & ~lineFeedAfterNext) << 3 | carried;
        carried = asked >> 32;
        const std::uint64_t errors = (continuation ^ asked) & 0xFFFFFFFFu;
        const std::uint64_t insideLines = ~lineFeeds & 0xFFFFFFFFu;
        const std::uint64_t sum = insideLines + (errors & insideLines) + lineHasError;
        const std::uint64_t marked = (sum | errors) & lineFeeds;
        if (marked != lineFeeds) { // a line without an error ends here: the run ends at its start
            const std::uint64_t before = lineFeeds & ((std::uint64_t{1} << __builtin_ctzll(lineFeeds & ~marked)) - 1);
            return before == 0 ? lineStart : q + (64 - __builtin_clzll(before));
        }
        if (lineFeeds != 0)
            lineStart = q + (64 - __builtin_clzll(lineFeeds));
        lineHasError = sum >> 32;
    }
    return lineStart;
}
#endif

Result decodeLines(const char* in, const char* end, char16_t* out) {
    const Byte* p = bytes(in);
    const Byte* const last = bytes(end);
    bool sawNul = false;
    while (p != last) {
#if defined(QARLIN_UTF8_WINDOWS)
        const Byte* const runEnd =
            windowKind() == Windows::Avx2 ? endOfSurelyNotUtf8Lines32(p, last) : endOfSurelyNotUtf8Lines(p, last);
#else
        const Byte* const runEnd = endOfSurelyNotUtf8Lines(p, last);
#endif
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
