/*
 * Runs XMLTV guides through the reader and looks at what arrives in a collecting sink. One test
 * gives the same guide as plain text and as gzip and expects equal channels and programmes. The
 * table of malformed or oversized guides expects a refusal instead, with an error text that
 * contains a given fragment. Both build their input from the shared head and programme snippets,
 * write it to a temporary folder and hand the reader a path, so file opening and decompression are
 * exercised too.
 */
#include "core/xmltv/XmltvReader.h"

#include "CollectingSink.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <zlib.h>

using namespace qarlin;
using qarlin::test::CollectingSink;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;

namespace {

// Compresses through a real file, because zlib's gz functions write to a path and not to memory.
// The folder has to live until the bytes are read back.
QByteArray gzipped(const QByteArray& bytes) {
    const TempDataFolder folder;
    const QString path = folder.filePath(u"g.gz"_s);
    gzFile file = gzopen(QFile::encodeName(path).constData(), "wb");
    gzwrite(file, bytes.constData(), static_cast<unsigned>(bytes.size()));
    // Closing flushes the remaining data and writes the gzip trailer, so the file is complete only
    // after this call.
    gzclose(file);
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
}

const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                        "<channel id=\"a\"><display-name>CCTV1</display-name><icon src=\"x\"/></channel>\n";
// Two titles in different languages and no stop attribute: the test below expects the zh title,
// though it comes second, and an empty stop.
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
        // 19:00 at +0800 is 11:00 UTC on 2026-07-13, which is 1783940400 seconds after the epoch.
        EXPECT_EQ(sink.programmes[0].start, 1783940400);
        EXPECT_FALSE(sink.programmes[0].stop.has_value());
    }
}

struct HostileCase {
    const char* name;
    QByteArray bytes;
    bool compress;
    // A fragment the error text must contain, not the whole sentence.
    const char16_t* says;
};

class HostileGuides : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileGuides, AreRefusedWithASentence) {
    const TempDataFolder folder;
    QByteArray bytes = GetParam().bytes;
    if (GetParam().compress)
        bytes = gzipped(bytes);
    // The cut comes after compression, so it damages the gzip stream and not the XML inside. The
    // case is found by its name, so renaming it in the table would leave the file whole.
    if (QByteArray(GetParam().name) == "truncated-gzip")
        bytes.chop(40);
    const QString path = folder.write(u"guide"_s, bytes);
    CollectingSink sink;
    XmltvReader reader;
    EXPECT_FALSE(reader.readFile(path, sink));
    EXPECT_TRUE(reader.errorText().contains(QString::fromUtf16(GetParam().says))) << reader.errorText().toStdString();
}

// The title goes in unescaped, so a case can place entities, broken UTF-8 or tags there.
QByteArray withTitle(const QByteArray& title) {
    return head + "<programme start=\"20260713190000 +0800\" channel=\"a\"><title>" + title +
           "</title></programme></tv>";
}

// Sizes are chosen to pass a limit: 3 MiB of text against 1024 KiB, packed so that the file itself
// stays small. The binary case gives its length of 5, as its first byte is NUL and would otherwise
// end the string.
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
        HostileCase{"huge-run", withTitle(QByteArray(3 * 1024 * 1024, 'x')), true, u"longer than 1024 KiB"},
        HostileCase{"huge-tag", head + "<programme start=\"" + QByteArray(2 * 1024 * 1024, '1') + "\"/></tv>", false,
                    u"longer than"},
        HostileCase{"truncated-gzip", head + QByteArray(programme).repeated(2000) + "</tv>", true,
                    u"cannot be read to its end"},
        HostileCase{"deep-nesting", withTitle("").replace("<title></title>", QByteArray("<a>").repeated(100000)), false,
                    u"nested more than"},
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
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in parameter names, so huge-run
        // becomes huge_run.
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
