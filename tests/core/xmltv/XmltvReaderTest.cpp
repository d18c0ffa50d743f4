/*
 * Feeds generated guides to XmltvReader and checks either what reaches the CollectingSink or the
 * sentence that refuses the guide. The first group reads a valid guide, plain and compressed. The
 * second sends broken or oversized ones through readFile at the default limits. The third sends
 * guides through read with limits scaled down, so that a few dozen bytes can reach them. Many
 * sentences name a line, so the builders of the guides fix the line on which the tested part
 * begins, and a line break added to them shifts those numbers.
 */
#include "core/xmltv/XmltvReader.h"

#include "CollectingSink.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <functional>

#include <zlib.h>

using namespace qarlin;
using qarlin::test::CollectingSink;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;

namespace {

// Compresses by way of a real file, since zlib's gz functions write to one. The file must be
// closed before it is read back, because gzclose writes out what is still buffered and the gzip
// trailer. The bytes are returned by value, so they outlive the folder.
QByteArray gzipped(const QByteArray& bytes) {
    const TempDataFolder folder;
    const QString path = folder.filePath(u"g.gz"_s);
    gzFile file = gzopen(QFile::encodeName(path).constData(), "wb");
    gzwrite(file, bytes.constData(), static_cast<unsigned>(bytes.size()));
    gzclose(file);
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
}

const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                        "<channel id=\"a\"><display-name>CCTV1</display-name><icon src=\"x\"/></channel>\n";
// The English title comes first and the Chinese one second, so a reader that took the first title,
// whatever its language, would fail the test below.
const QByteArray programme = "<programme start=\"20260713190000 +0800\" channel=\"a\">"
                             "<title lang=\"en\">News</title><title lang=\"zh\">新闻联播</title>"
                             "<desc>a &lt;b&gt;</desc></programme>\n";

TEST(XmltvReading, PlainAndGzipGiveTheSameGuide) {
    const TempDataFolder folder;
    const QByteArray guide = head + programme + "</tv>\n";
    for (const QString& path :
         {folder.write(u"plain.xml"_s, guide), folder.write(u"packed.xml.gz"_s, gzipped(guide))}) {
        CollectingSink sink;
        XmltvReader reader;
        ASSERT_TRUE(reader.readFile(path, sink)) << reader.errorText().toStdString();
        ASSERT_EQ(sink.channels.size(), 1U);
        EXPECT_EQ(sink.channels[0].id, u"a"_s);
        EXPECT_EQ(sink.channels[0].displayNames, QStringList{u"CCTV1"_s});
        ASSERT_EQ(sink.programmes.size(), 1U);
        EXPECT_EQ(sink.programmes[0].channel, u"a"_s);
        EXPECT_EQ(sink.programmes[0].title, u"新闻联播"_s);
        // 19:00 at +0800 is 11:00 UTC on 2026-07-13, which is 1783940400 seconds after 1970. The
        // programme has no stop attribute, and that must stay an empty value and not become zero.
        EXPECT_EQ(sink.programmes[0].start, 1783940400);
        EXPECT_FALSE(sink.programmes[0].stop.has_value());
    }
}

struct HostileCase {
    const char* name;
    QByteArray bytes;
    bool compress;
    // A part of the expected sentence, not all of it: the check looks for it inside the error
    // text, so the wording around it may change.
    const char16_t* says;
};

class HostileGuides : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileGuides, AreRefusedWithASentence) {
    const TempDataFolder folder;
    QByteArray bytes = GetParam().bytes;
    if (GetParam().compress)
        bytes = gzipped(bytes);
    // The cut comes after compressing. A gzip trailer has 8 bytes, so dropping 40 takes away
    // compressed data too, and the reader meets the end of the file in the middle of the stream.
    if (QByteArray(GetParam().name) == "truncated-gzip")
        bytes.chop(40);
    // The name has no suffix, yet some cases hold gzip data and expect sentences about the XML
    // inside. Compression therefore has to be recognised by content and not by file name.
    const QString path = folder.write(u"guide"_s, bytes);
    CollectingSink sink;
    XmltvReader reader;
    EXPECT_FALSE(reader.readFile(path, sink));
    EXPECT_TRUE(reader.errorText().contains(QString::fromUtf16(GetParam().says))) << reader.errorText().toStdString();
}

QByteArray withTitle(const QByteArray& title) {
    return head + "<programme start=\"20260713190000 +0800\" channel=\"a\"><title>" + title +
           "</title></programme></tv>";
}

// The long runs are built to pass 1048576 characters clearly: 3 MiB of x, 2 MiB of closers, and 3
// * 409600 = 1228800 characters of CDATA. The binary case gives its length of 5 because the first
// byte is zero and would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileGuides,
    ::testing::Values(
        HostileCase{"entities",
                    "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                    "<tv><programme start=\"20260713190000\" channel=\"a\"><title>&b;</title></programme></tv>",
                    false, u"entities"},
        HostileCase{"external-entity",
                    "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><tv>&x;</tv>",
                    false, u"entities"},
        HostileCase{"undeclared-entity", withTitle("&nbsp;"), false, u"nbsp"},
        HostileCase{"invalid-utf8", withTitle("\xff\xfe\xc3"), false, u"line"},
        HostileCase{"huge-run", withTitle(QByteArray(3 * 1024 * 1024, 'x')), true,
                    u"a text starting on line 4 is longer than 1048576 characters"},
        HostileCase{"huge-tag", head + "<programme start=\"" + QByteArray(2 * 1024 * 1024, '1') + "\"/></tv>", false,
                    u"a tag starting on line 4 is longer than 1048576 characters"},
        // '>' and '<' inside the run do not end it, at the real size too.
        HostileCase{"huge-run-of-closers", withTitle(QByteArray("a>").repeated(1024 * 1024)), true,
                    u"a text starting on line 4 is longer than 1048576 characters"},
        HostileCase{"huge-cdata-of-openers", withTitle("<![CDATA[" + QByteArray("<a>").repeated(400 * 1024) + "]]>"),
                    true, u"a CDATA section starting on line 4 is longer than 1048576 characters"},
        HostileCase{"truncated-gzip", head + QByteArray(programme).repeated(2000) + "</tv>", true,
                    u"cannot be read to its end"},
        HostileCase{"deep-nesting", withTitle("").replace("<title></title>", QByteArray("<a>").repeated(100000)), false,
                    u"elements are nested more than 64 deep inside the <programme> of line 4"},
        HostileCase{"parameter-entity", "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY % p \"x\">]><tv></tv>", false,
                    u"entities"},
        HostileCase{"truncated-xml", head + programme, false, u"line"},
        HostileCase{"bad-start", head + "<programme start=\"20261340190000 +0800\" channel=\"a\"/></tv>", false,
                    u"20261340190000"},
        HostileCase{"absurd-year", head + "<programme start=\"18991231000000 +0800\" channel=\"a\"/></tv>", false,
                    u"no time"},
        HostileCase{"bad-stop", head + "<programme start=\"20260713190000\" stop=\"soon\" channel=\"a\"/></tv>", false,
                    u"stop"},
        HostileCase{"no-channel", head + "<programme start=\"20260713190000\"/></tv>", false, u"names no channel"},
        HostileCase{"not-xmltv", "<?xml version=\"1.0\"?><html><body/></html>", false, u"root"},
        HostileCase{"empty", "", false, u"line"},
        HostileCase{"binary", QByteArray("\x00\x01\x02PK", 5), false, u"line"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) {
        // GoogleTest allows letters, digits and underscores in these names, so the hyphens are
        // replaced. This changes a copy: the test body compares the original name truncated-gzip.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// ---------------------------------------------------------------------------------------------
// Every limit, scaled down so that small generated guides pass it: a run of any kind, the text of
// one element, the guide's bytes, its elements, the elements of one programme and its nesting.
// Each refusal names the limit and the line.

XmltvLimits smallLimits() {
    // A guide exactly at a limit passes and one above it is refused, which several pairs in the
    // table check. The run is counted in characters, the document in bytes.
    XmltvLimits limits;
    limits.runLength = 64;
    limits.documentBytes = 4096;
    limits.elements = 100;
    // Counts what is inside a programme and not the programme element itself. A title and nine
    // more elements make 10 and pass; with ten more it is 11 and refused.
    limits.elementsPerEntry = 10;
    limits.depth = 5;
    return limits;
}

const QByteArray smallHead = "<tv>\n<channel id=\"a\"><display-name>CCTV1</display-name></channel>\n";

// The attributes are put in raw and must start with a space. The plain start tag has 52
// characters, which fits into a run of 64, so a tag is refused here for its added attributes
// alone.
QByteArray programmeWith(const QByteArray& inside, const QByteArray& attributes = {}, const QByteArray& title = "t") {
    return "<programme start=\"20260713190000 +0800\" channel=\"a\"" + attributes + "><title>" + title + "</title>" +
           inside + "</programme>\n";
}

QByteArray smallGuide(const QByteArray& body) {
    return smallHead + body + "</tv>\n";
}

// ISO-2022-JP: between ESC $ B and ESC ( B each character is two bytes of 0x21–0x7E, so "<>" and
// "><" are kanji there, not markup.
QByteArray iso2022Title(int kanji) {
    // Each pair of bytes is one kanji, so 70 kanji are 140 bytes. A reader that looked for markup
    // in the raw bytes would see tags where the text has none.
    const QByteArray title = "\x1b$B" + QByteArray("<>").repeated(kanji) + "\x1b(B";
    return "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>\n" +
           smallGuide(programmeWith(QByteArray(), QByteArray(), title));
}

QByteArray utf16le(const QString& text) {
    // The mark FF FE announces little-endian UTF-16. The units are then copied as they lie in
    // memory, so mark and data agree on a little-endian machine. The length is in bytes, two for
    // each unit.
    QByteArray bytes("\xff\xfe", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

struct LimitCase {
    const char* name;
    // A function rather than finished bytes, so the guide is built when its case runs and not when
    // the table is set up.
    std::function<QByteArray()> guide;
    const char16_t* says; // empty: the guide is read
    int programmes = 0;   // read when accepted
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class ScaledLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ScaledLimits, HoldForEveryKindOfRun) {
    const LimitCase& c = GetParam();
    // The buffer keeps a pointer to these bytes, so they have to be a named variable that lives
    // until reading is over.
    QByteArray bytes = c.guide();
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    CollectingSink sink;
    XmltvReader reader(smallLimits());
    const bool read = reader.read(buffer, sink);
    if (QStringView(c.says).isEmpty()) {
        EXPECT_TRUE(read) << reader.errorText().toStdString();
        // Counting the programmes shows that an accepted guide was also read, and not just passed
        // over without an error.
        EXPECT_EQ(sink.programmes.size(), static_cast<std::size_t>(c.programmes));
    } else {
        EXPECT_FALSE(read);
        // The whole sentence is compared, with limit and line, unlike the refusals above, which
        // look for a part of it.
        EXPECT_EQ(reader.errorText().toStdString(), QString::fromUtf16(c.says).toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScaledLimits,
    ::testing::Values(
        LimitCase{"text_of_closers",
                  []() -> QByteArray {
                      // Forty pairs make 80 characters. The closing bracket is legal in text, so
                      // it must not start the count again.
                      return smallGuide(programmeWith("<desc>" + QByteArray("a>").repeated(40) + "</desc>"));
                  },
                  u"a text starting on line 3 is longer than 64 characters"},
        LimitCase{"text_at_the_limit",
                  []() -> QByteArray {
                      // Thirty-two pairs are exactly 64 characters. Together with the case above
                      // this places the border between 64, which passes, and anything longer.
                      return smallGuide(programmeWith("<desc>" + QByteArray("a>").repeated(32) + "</desc>"));
                  },
                  u"", 1},
        LimitCase{"attribute_of_closers",
                  []() -> QByteArray {
                      // Inside quotes a closing bracket does not end the tag. If it did, the run
                      // would stop at the first one, after 56 characters, and the limit would not
                      // be reached.
                      return smallGuide(programmeWith(QByteArray(), " x=\"" + QByteArray(">").repeated(30) + "\""));
                  },
                  u"a tag starting on line 3 is longer than 64 characters"},
        LimitCase{"single_quoted_attribute",
                  []() -> QByteArray {
                      // A double quote inside single quotes is plain content. Treating it as the
                      // end of the value would let the next bracket close the tag too early.
                      return smallGuide(programmeWith(QByteArray(), " x='" + QByteArray("\">").repeated(30) + "'"));
                  },
                  u"a tag starting on line 3 is longer than 64 characters"},
        LimitCase{"cdata_of_markup",
                  []() -> QByteArray {
                      // The content has just 60 characters. The section is refused because its own
                      // opening and closing marks, 9 and 3 characters, count as part of the run:
                      // 72 in all.
                      return smallGuide(
                          programmeWith("<desc><![CDATA[" + QByteArray("<a>").repeated(20) + "]]></desc>"));
                  },
                  u"a CDATA section starting on line 3 is longer than 64 characters"},
        LimitCase{"cdata_with_lone_brackets",
                  []() -> QByteArray {
                      // One bracket before the closer does not end a section, it takes two. The 25
                      // groups therefore stay one run of 75 characters.
                      return smallGuide(
                          programmeWith("<desc><![CDATA[" + QByteArray("a]>").repeated(25) + "]]></desc>"));
                  },
                  u"a CDATA section starting on line 3 is longer than 64 characters"},
        LimitCase{"comment_of_markup",
                  []() -> QByteArray { return smallGuide("<!--" + QByteArray("<a>-").repeated(20) + "-->\n"); },
                  u"a comment starting on line 3 is longer than 64 characters"},
        LimitCase{"instruction_of_closers",
                  []() -> QByteArray { return smallGuide("<?pi " + QByteArray("a>?").repeated(25) + " ?>\n"); },
                  u"a processing instruction starting on line 3 is longer than 64 characters"},
        // A ']' in a comment of the internal subset does not end the subset.
        LimitCase{"document_type_subset",
                  []() -> QByteArray {
                      // If the bracket in the comment ended the subset, the declaration would be
                      // over after 22 characters and pass. Read properly, the four element
                      // declarations alone add 64.
                      return "<!DOCTYPE tv [<!-- ] > -->" + QByteArray("<!ELEMENT x ANY>").repeated(4) + "]>\n" +
                             smallHead + "</tv>\n";
                  },
                  u"the document type declaration starting on line 1 is longer than 64 characters"},
        // A run that spans lines is named by the line it starts on.
        LimitCase{"run_over_several_lines",
                  []() -> QByteArray {
                      return smallGuide(programmeWith("<desc>\n" + QByteArray("a>\n").repeated(30) + "</desc>"));
                  },
                  u"a text starting on line 3 is longer than 64 characters"},
        // Short runs of text between comments make one title: it counts whole.
        LimitCase{"title_of_many_runs",
                  []() -> QByteArray {
                      // Each run has 8 characters, far below 64, but nine of them add up to a
                      // title of 72. The limit on runs would not notice this, so the text of the
                      // element is counted as well.
                      return smallGuide(
                          programmeWith(QByteArray(), QByteArray(), QByteArray("abcdefgh<!---->").repeated(9)));
                  },
                  u"the text of <title> is longer than 64 characters (line 3)"},
        // The bytes of ISO-2022-JP kanji hold '<' and '>'; decoded, they are one text.
        LimitCase{"iso_2022_jp_kanji", []() -> QByteArray { return iso2022Title(70); },
                  u"a text starting on line 4 is longer than 64 characters"},
        LimitCase{"iso_2022_jp_kanji_within_the_limit", []() -> QByteArray { return iso2022Title(30); }, u"", 1},
        // In UTF-16 the character U+3C3C is the bytes "<<"; the run is counted in characters.
        LimitCase{"utf16_characters_of_markup_bytes",
                  []() -> QByteArray {
                      // The at sign is a placeholder that is replaced after the guide has become a
                      // QString, as the character cannot be put into the byte builder directly.
                      // Sixty-five characters are one over the limit.
                      return utf16le(QString::fromUtf8(smallGuide(programmeWith("<desc>@</desc>")))
                                         .replace(u"@"_s, QString(65, QChar(0x3C3C))));
                  },
                  u"a text starting on line 3 is longer than 64 characters"},
        LimitCase{
            "utf16_within_the_limit",
            []() -> QByteArray { return utf16le(QString::fromUtf8(smallGuide(programmeWith("<desc>猫</desc>")))); },
            u"", 1},
        LimitCase{"more_bytes_than_allowed",
                  []() -> QByteArray { return smallGuide(QByteArray("<!-- padding -->\n").repeated(300)); },
                  u"the guide holds more than 4096 bytes of XML (line 240)"},
        LimitCase{"bytes_at_the_limit",
                  []() -> QByteArray {
                      // The guide has 153 bytes, which leaves 3943 for padding. At 8 bytes a line
                      // that is 492 whole lines and 7 bytes, exactly a comment without its line
                      // break. If the builders change in length, the cut can fall inside a comment
                      // and spoil the XML.
                      QByteArray guide = smallGuide(programmeWith(QByteArray()));
                      return guide + QByteArray("<!---->\n").repeated(1000).left(4096 - guide.size());
                  },
                  u"", 1},
        LimitCase{"more_elements_than_allowed",
                  []() -> QByteArray { return smallGuide(QByteArray("<x/>").repeated(99)); },
                  u"the guide holds more than 100 elements (line 3)"},
        LimitCase{"more_elements_in_a_programme",
                  []() -> QByteArray { return smallGuide(programmeWith(QByteArray("<x/>").repeated(10))); },
                  u"the <programme> of line 3 holds more than 10 elements (line 3)"},
        // Each programme has its own count.
        LimitCase{"programmes_each_at_their_limit",
                  []() -> QByteArray { return smallGuide(programmeWith(QByteArray("<x/>").repeated(9)).repeated(5)); },
                  u"", 5},
        LimitCase{"nesting_in_a_programme",
                  []() -> QByteArray {
                      // Six open elements are one more than the depth of 5. They are closed again,
                      // so the guide is well formed and the nesting alone is what gets refused.
                      return smallGuide(programmeWith(QByteArray("<a>").repeated(6) + QByteArray("</a>").repeated(6)));
                  },
                  u"elements are nested more than 5 deep inside the <programme> of line 3 (line 3)"},
        LimitCase{
            "unknown_encoding",
            []() -> QByteArray { return "<?xml version=\"1.0\" encoding=\"x-no-such\"?>\n" + smallHead + "</tv>\n"; },
            u"the guide declares the encoding \"x-no-such\", which is not known (line 1)"}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

} // namespace
