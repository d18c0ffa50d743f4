#pragma once

namespace qarlin::fastdecode {

// How a fast decode of a stretch of bytes ended.
enum class Outcome {
    Done,    // every byte decoded, exactly as Qt's converter decodes it
    Invalid, // the bytes are not well-formed in this encoding: Qt's converter would report an error
    Unusual, // something the fast decoder leaves to Qt's converter (U+FEFF, a GB18030 sequence without a table entry)
};

enum class Stop {
    AtEnd,         // decode up to `end`
    AfterLineFeed, // decode up to and including the first line feed, or up to `end`
};

struct Result {
    Outcome outcome;
    const char* stop; // Done: one past the last byte decoded; otherwise the first byte not decoded
    char16_t* out;    // one past the last unit written
    bool sawNul;      // whether a NUL byte may have been decoded (never false when one was)
};

// Both write at most one UTF-16 unit per byte they consume, so room for `end - in` units after
// `out` is enough; up to 16 units past the last one they report may be overwritten within it.

// UTF-8 as Qt's UTF-8 converter reads it when the input is valid and holds no U+FEFF.
Result decodeUtf8(const char* in, const char* end, char16_t* out, Stop stop);
// GB18030 as Qt's GB18030 converter reads it, from tables generated out of that converter.
Result decodeGb18030(const char* in, const char* end, char16_t* out, Stop stop);

// Lines of a file without a mark, each UTF-8 when it is valid UTF-8, else GB18030, up to the
// first line that either decoder leaves alone: then Unusual, `stop` at the start of that line and
// `out` where its text belongs.
Result decodeLines(const char* in, const char* end, char16_t* out);

// Whether this Qt build has a GB18030 converter at all (without one the tables are empty).
bool gb18030Available();

} // namespace qarlin::fastdecode
