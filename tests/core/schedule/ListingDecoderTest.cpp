// The fast listing decoder against Qt's converters: the same text for every input, valid or not.
#include "core/schedule/ListingDecoder.h"
#include "core/schedule/FastTextDecoders.h"
#include "core/schedule/QtListingDecoder.h"

#include "support/TextEncodings.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringDecoder>

#include <vector>

using namespace qarlin;
using qarlin::test::gb18030;
using namespace Qt::StringLiterals;

namespace {

QString reference(QByteArrayView bytes) {
    QString text;
    QtListingDecoder::decode(bytes, text);
    return text;
}

QString hex(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

struct DecoderCase {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const DecoderCase& c, std::ostream* os) {
    *os << c.name;
}

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

const QString cjkListing =
    u"2011年4月11日 星期一\n06:23\t重播\t财经报道\n07:12 法治在线\r\n以上节目如有变动，以播出为准\n"_s;

std::vector<DecoderCase> craftedCases() {
    return {
        {"Empty", {}},
        {"Ascii", "19:00 news\n20:00 film\n"},
        {"AsciiLongerThanABlock", QByteArray(100, 'a') + "\n" + QByteArray(37, 'b')},
        {"Cjk", utf8(cjkListing)},
        {"FourByteUtf8", utf8(u"19:00 😀 𠀀 \U0010FFFF\n"_s)},
        {"TwoByteUtf8", utf8(u"19:00 Café ×\n"_s)},
        {"Utf8WithMark", "\xEF\xBB\xBF" + utf8(cjkListing)},
        {"Utf8MarkTwice", "\xEF\xBB\xBF\xEF\xBB\xBF" + utf8(cjkListing)},
        {"Utf8MarkThenInvalid", "\xEF\xBB\xBF"
                                "19:00 \xFF\n20:00 新闻\n"},
        {"Utf8MarkThenTruncated", "\xEF\xBB\xBF"
                                  "19:00 \xE6\x96"},
        {"MarkBytesInTheMiddle", "19:00 a\n\xEF\xBB\xBF"
                                 "20:00 b\n"},
        {"MarkBytesMidLineOfMixedFile", "19:00 \xEF\xBB\xBF b\n" + gb18030(u"20:00 新闻\n"_s)},
        {"MarkBytesStartALineOfMixedFile", gb18030(u"20:00 新闻\n"_s) + "\xEF\xBB\xBF"
                                                                        "19:00 b\n"},
        {"Utf16LeWithMark", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(u"19:00 新闻\n"), 18)},
        {"Utf16BeWithMark", QByteArray("\xFE\xFF\x00\x31\x00\x39\x4E\x00", 8)},
        {"Gb18030", gb18030(cjkListing)},
        {"Gb18030FourByte", gb18030(u"19:00 € ™ 𠀀 😀 \U0010FFFF 䶶\n"_s)},
        {"Gb18030MarkCharacter", gb18030(u"\uFEFF19:00 新闻\n20:00 \uFEFF电影\n"_s)},
        {"MixedUtf8First", utf8(u"2011/4/11\n星期一\n19:00\t新闻联播\n"_s) + gb18030(u"07:30 朝闻天下\n"_s)},
        {"MixedGb18030First", gb18030(u"2011/4/11\n星期一\n19:00\t新闻联播\n"_s) + utf8(u"07:30 朝闻天下\n"_s)},
        {"MixedWithoutFinalLineFeed", utf8(u"星期一\n"_s) + gb18030(u"19:00 新闻"_s)},
        {"CrLfMixed", utf8(u"星期一\r\n"_s) + gb18030(u"19:00 新闻\r\n"_s) + utf8(u"20:00 电影\r\n"_s)},
        {"Nul", QByteArray("19:00\0 news\n\0", 13)},
        {"NulInGb18030", gb18030(u"19:00 新闻"_s) + QByteArray("\0\n", 2)},
        {"NulInUtf16", QByteArray("\xFF\xFE"
                                  "a\0\0\0b\0",
                                  8)},
        {"OverlongTwoByte", "19:00 \xC0\xAF\n"},
        {"OverlongThreeByte", "19:00 \xE0\x80\xAF\n"},
        {"OverlongFourByte", "19:00 \xF0\x80\x80\xAF\n"},
        {"Surrogate", "19:00 \xED\xA0\x80\n"},
        {"BeyondU10FFFF", "19:00 \xF4\x90\x80\x80\n"},
        {"LeadF5", "19:00 \xF5\x80\x80\x80\n"},
        {"StrayContinuation", "19:00 \x80\n"},
        {"TruncatedAtEnd", "19:00 \xE6\x96"},
        {"TruncatedBeforeLineFeed", "19:00 \xE6\x96\n20:00 b\n"},
        {"InvalidGb18030", gb18030(u"星期三\n20:00 电影"_s) + "\xff\n"},
        {"Gb18030TruncatedAtEnd", gb18030(u"20:00 电影"_s) + "\x81"},
        {"Gb18030TruncatedFourByte", gb18030(u"20:00 电影"_s) + "\x81\x30\x81\n21:00\n"},
        {"Gb18030LoneEighty", gb18030(u"20:00 电影"_s) + "\x80\n"},
        {"Gb18030UnassignedFourByte", gb18030(u"20:00 电影"_s) + "\x85\x30\x81\x30\n"},
        {"Gb18030BeyondU10FFFF", gb18030(u"20:00 电影"_s) + "\xE3\x32\x9A\x36\n"},
        {"Gb18030TrailSeventyF", gb18030(u"20:00 电影"_s) + "\x81\x7F\n"},
    };
}

class ListingDecoderCases : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(ListingDecoderCases, GivesTheTextOfQtsConverters) {
    const QByteArray& bytes = GetParam().bytes;
    EXPECT_EQ(ListingDecoder::decode(bytes), reference(bytes)) << qPrintable(hex(bytes));
}

INSTANTIATE_TEST_SUITE_P(Crafted, ListingDecoderCases, ::testing::ValuesIn(craftedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListingDecoder, ReadsEachLineInItsOwnEncoding) {
    const QByteArray bytes = utf8(u"星期一\r\n"_s) + gb18030(u"19:00 新闻 𠀀\n"_s) +
                             "\xEF\xBB\xBF"
                             "a\n" +
                             QByteArray("b\0c", 3);
    EXPECT_EQ(ListingDecoder::decode(bytes), u"星期一\r\n19:00 新闻 𠀀\na\nbc"_s);
}

// Random files built of the pieces listings are made of, valid and broken, against the reference.
TEST(ListingDecoder, RandomFilesGiveTheTextOfQtsConverters) {
    const std::vector<QByteArray> pieces = {
        "19:00",
        "\t",
        " ",
        "\n",
        "\r\n",
        QByteArray(1, '\0'),
        QByteArray(40, 'x'),
        utf8(u"新闻联播"_s),
        utf8(u"é"_s),
        utf8(u"😀"_s),
        gb18030(u"朝闻天下"_s),
        gb18030(u"€𠀀"_s),
        "\xEF\xBB\xBF",
        "\xFF",
        "\x80",
        "\xE6\x96",
        "\xC0\xAF",
        "\xED\xA0\x80",
        "\x81",
        "\x81\x30",
        "\x84\x31\xA4\x37",
        "\xFE\xFE",
    };
    QRandomGenerator random(20110411);
    QString text; // reused across files, as the loader does
    for (int file = 0; file < 3000; ++file) {
        QByteArray bytes;
        if (random.bounded(8) == 0) // sometimes a mark first
            bytes = random.bounded(2) ? "\xEF\xBB\xBF" : "\xFF\xFE";
        const int count = static_cast<int>(random.bounded(40));
        // Most files keep to one kind of piece, as real files do; some mix them all.
        const int kinds = random.bounded(3) == 0 ? static_cast<int>(pieces.size()) : 12;
        for (int i = 0; i < count; ++i)
            bytes += pieces[random.bounded(kinds)];
        ListingDecoder::decode(bytes, text);
        ASSERT_EQ(text, reference(bytes)) << qPrintable(hex(bytes));
    }
}

// Long text goes sixteen bytes at a time: every kind of lead byte with second and third bytes at
// the edges of their ranges, at every offset into such a block and amid CJK text.
TEST(ListingDecoder, OddSequencesInsideLongTextGiveTheTextOfQtsConverters) {
    const QByteArray before = utf8(u"19:00\t新闻联播 "_s);
    const QByteArray after = utf8(u" 朝闻天下\n07:30 電影：英雄，记住乡愁\n"_s);
    const int seconds[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBB, 0xBF, 0xC0};
    const int thirds[] = {0x41, 0x80, 0xBF};
    QString text;
    for (int lead = 0x80; lead < 0x100; ++lead)
        for (int second : seconds)
            for (int third : thirds)
                for (int offset = 0; offset < 64; ++offset) {
                    // The fourth byte ends a four-byte sequence at even offsets, is ASCII at odd ones.
                    const char odd[] = {static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third),
                                        static_cast<char>(offset % 2 ? 0x41 : 0x80)};
                    const QByteArray bytes = QByteArray(offset, 'a') + before + QByteArray(odd, 4) + after;
                    ListingDecoder::decode(bytes, text);
                    ASSERT_EQ(text, reference(bytes)) << qPrintable(hex(bytes));
                }
}

// GB18030 lines are told from UTF-8 ones sixteen bytes at a time: a lead byte at the end of a line
// asks for bytes of the next one, which must not spoil that line's own reading, wherever the line
// feed falls in a block.
TEST(ListingDecoder, LeadBytesAtLineEndsLeaveTheNextLineAlone) {
    const QByteArray gbLines = gb18030(u"19:00 新闻联播\n20:00 电影：英雄\n"_s);
    // Broken ends, and GB18030 characters whose second byte is a UTF-8 lead.
    const QByteArray ends[] = {"\xC3", "\xE4",     "\xE4\xB8", "\xF0",     "\xF0\x9F",    "\xF0\x9F\x98",
                               "\x81", "\xB0\xC3", "\xB0\xE4", "\xB0\xF0", "\xB0\xF0\x31"};
    // Valid UTF-8 lines; the last ones read as GB18030 without an error too.
    const QByteArray nextLines[] = {utf8(u"朝闻天下\n"_s),  "\x80\x80 x\n",        utf8(u"a朝\n"_s),
                                    "\n" + utf8(u"朝\n"_s), utf8(u"ab\u00E9\n"_s), utf8(u"a\u00E9\n"_s),
                                    utf8(u"\u00E9\n"_s)};
    QString text;
    for (const QByteArray& lineEnd : ends)
        for (const QByteArray& nextLine : nextLines)
            for (int offset = 0; offset < 64; ++offset) {
                const QByteArray bytes = gbLines + QByteArray(offset, 'a') + gb18030(u"新闻"_s) + lineEnd + "\n" +
                                         nextLine + gbLines.repeated(3);
                ListingDecoder::decode(bytes, text);
                ASSERT_EQ(text, reference(bytes)) << qPrintable(hex(bytes));
            }
}

// Valid UTF-8 is never sent to Qt's converter for want of speed: the fast decoder takes all of
// it, whatever the mix of sequence lengths and wherever the blocks fall.
TEST(FastUtf8Decoder, TakesEveryValidText) {
    const QString pieces[] = {u"19:00"_s,    u"\t"_s,        u"\n"_s,
                              u"新闻联播"_s, u"é"_s,         u"ß×"_s,
                              u"😀"_s,        u"：，"_s,      u"\u0800\uD7FF\uE000\uFFFD\uFFFF"_s,
                              u" "_s,        u"\U0010FFFF"_s};
    QRandomGenerator random(20110412);
    std::vector<char16_t> out;
    for (int file = 0; file < 2000; ++file) {
        QString text;
        for (int i = static_cast<int>(random.bounded(60)); i > 0; --i)
            text += pieces[random.bounded(static_cast<int>(std::size(pieces)))];
        const QByteArray bytes = utf8(text);
        out.assign(static_cast<std::size_t>(bytes.size()) + 16, 0);
        const fastdecode::Result fast =
            fastdecode::decodeUtf8(bytes.data(), bytes.data() + bytes.size(), out.data(), fastdecode::Stop::AtEnd);
        ASSERT_EQ(fast.outcome, fastdecode::Outcome::Done) << qPrintable(hex(bytes));
        ASSERT_EQ(QStringView(out.data(), fast.out - out.data()), text) << qPrintable(hex(bytes));
    }
}

TEST(ListingDecoder, ReusesTheCallersBufferAndLeavesItsCopiesAlone) {
    QString text;
    ListingDecoder::decode(utf8(cjkListing.repeated(4)), text);
    const QChar* storage = text.constData();
    ListingDecoder::decode(gb18030(cjkListing), text);
    EXPECT_EQ(text, cjkListing);
    EXPECT_EQ(text.constData(), storage);

    const QString copy = text;
    ListingDecoder::decode(QByteArray("19:00 a\n"), text);
    EXPECT_EQ(text, u"19:00 a\n"_s);
    EXPECT_EQ(copy, cjkListing);
}

// Every byte sequence up to the lengths that matter: when the fast UTF-8 decoder takes a
// sequence, Qt reads it the same way without an error; when it calls it invalid, Qt reports one.
void expectUtf8AgreesWithQt(QByteArrayView bytes) {
    QStringDecoder qt(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString expected = qt.decode(bytes);
    std::vector<char16_t> out(static_cast<std::size_t>(bytes.size()) + 16);
    const fastdecode::Result fast =
        fastdecode::decodeUtf8(bytes.data(), bytes.data() + bytes.size(), out.data(), fastdecode::Stop::AtEnd);
    switch (fast.outcome) {
    case fastdecode::Outcome::Done:
        ASSERT_FALSE(qt.hasError()) << qPrintable(hex(bytes));
        ASSERT_EQ(QStringView(out.data(), fast.out - out.data()), expected) << qPrintable(hex(bytes));
        break;
    case fastdecode::Outcome::Invalid:
        ASSERT_TRUE(qt.hasError()) << qPrintable(hex(bytes));
        break;
    case fastdecode::Outcome::Unusual:
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << qPrintable(hex(bytes));
        break;
    }
}

TEST(FastUtf8Decoder, AgreesWithQtOnEveryShortSequence) {
    char bytes[4];
    for (int a = 0; a < 256; ++a) {
        bytes[0] = static_cast<char>(a);
        expectUtf8AgreesWithQt({bytes, 1});
        for (int b = 0; b < 256; ++b) {
            bytes[1] = static_cast<char>(b);
            expectUtf8AgreesWithQt({bytes, 2});
            if (a >= 0xE0 && a < 0xF0)
                for (int c = 0; c < 256; ++c) {
                    bytes[2] = static_cast<char>(c);
                    expectUtf8AgreesWithQt({bytes, 3});
                }
        }
    }
    // Four bytes: every lead F0..F7 and second byte, the boundaries of the continuation range after.
    const int edges[] = {0x7F, 0x80, 0xBF, 0xC0};
    for (int a = 0xF0; a < 0xF8; ++a)
        for (int b = 0; b < 256; ++b)
            for (int c : edges)
                for (int d : edges) {
                    const char four[] = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                                         static_cast<char>(d)};
                    expectUtf8AgreesWithQt({four, 4});
                }
}

// Every two-byte and four-byte sequence of GB18030's BMP area, and every supplementary one:
// when the fast decoder takes one, Qt's converter makes the same text of it.
void expectGb18030AgreesWithQt(QByteArrayView bytes, bool mustTake) {
    char16_t out[4 + 16];
    const fastdecode::Result fast =
        fastdecode::decodeGb18030(bytes.data(), bytes.data() + bytes.size(), out, fastdecode::Stop::AtEnd);
    if (fast.outcome != fastdecode::Outcome::Done) {
        ASSERT_FALSE(mustTake) << qPrintable(hex(bytes));
        return;
    }
    QStringDecoder qt("GB18030", QStringConverter::Flag::Stateless); // fresh: ICU's error flag sticks
    const QString expected = qt.decode(bytes);
    ASSERT_EQ(QStringView(out, fast.out - out), expected) << qPrintable(hex(bytes));
}

TEST(FastGb18030Decoder, AgreesWithQtOnEveryTableSequence) {
    if (!fastdecode::gb18030Available())
        GTEST_SKIP() << "this Qt has no GB18030 converter";
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const char two[] = {static_cast<char>(a), static_cast<char>(b)};
            // Both bytes ASCII, or a lead with a second byte of the two-byte area.
            const bool mustTake =
                (a < 0x80 && b < 0x80) || (a >= 0x81 && a <= 0xFE && b >= 0x40 && b <= 0xFE && b != 0x7F);
            expectGb18030AgreesWithQt({two, 2}, mustTake);
        }
    const auto four = [](int index, int firstLead) {
        const char bytes[] = {static_cast<char>(firstLead + index / 12600), static_cast<char>(0x30 + index / 1260 % 10),
                              static_cast<char>(0x81 + index / 10 % 126), static_cast<char>(0x30 + index % 10)};
        return QByteArray(bytes, 4);
    };
    for (int index = 0; index < 4 * 12600; ++index) // leads 81..84: the BMP's four-byte area
        expectGb18030AgreesWithQt(four(index, 0x81), false);
    for (int index = 0; index < 0x100000; ++index) // from 90 30 81 30 on: U+10000..U+10FFFF
        expectGb18030AgreesWithQt(four(index, 0x90), true);
}

} // namespace
