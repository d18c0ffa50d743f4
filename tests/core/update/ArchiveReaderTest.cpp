/*
 * Checks the zip reader from name cleaning up to the files that extraction leaves on disk. The
 * usual path is to open an archive, ask for the entry at index -1 to get the member count, set a
 * base folder, describe and extract members by index, and close. Archives come from fixtures, from
 * shared real data that may be absent, or from craftZip, and what they extract lands in an
 * ArchiveFolder that is inspected afterwards. Result codes are compared member by member, since
 * one failed member need not stop the next.
 */
#include "core/update/ArchiveReader.h"

#include "support/CraftedZip.h"
#include "support/FileSizeLimit.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"
#include "support/TextEncodings.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <zlib.h>

using namespace qarlin;
using namespace qarlin::test;
using namespace Qt::StringLiterals;

namespace {

// DOS times in a zip carry no zone, so a fixed one is handed to openArchive and the results do not
// depend on the machine. It must stay above dosNoon, whose initializer uses it while statics are
// built in order.
const QTimeZone shanghai("Asia/Shanghai");

// Converts to Windows file time, counted in 100 ns steps from the start of 1601: ten million steps
// a second, plus the distance from 1601 to 1970. The Unix time 1302424200 becomes
// 13024242000000000 + 116444736000000000 = 129468978000000000.
std::int64_t fileTime(std::int64_t unixSeconds) {
    return unixSeconds * 10000000LL + 116444736000000000LL;
}

std::int64_t localFileTime(const QString& local) {
    QDateTime time = QDateTime::fromString(local, u"yyyy-MM-dd HH:mm:ss"_s);
    // setTimeZone keeps the clock reading and changes the moment it stands for, so 12:00 is taken
    // as noon in Shanghai, 04:00 UTC, whatever the machine's own zone.
    time.setTimeZone(shanghai);
    return fileTime(time.toSecsSinceEpoch());
}

// A scratch folder holding the archive under archives/ and the base folder base/; whatever an
// extraction writes must stay below base/.
class ArchiveFolder {
public:
    // base/ is not created here: extraction has to make the base folder itself, and until it does
    // linksInBase finds nothing.
    ArchiveFolder() { QDir(m_root.path()).mkpath(u"archives"_s); }

    QString base() const { return m_root.filePath(u"base"_s); }
    QString basePath(const QString& relative) const { return base() + u'/' + relative; }
    QString root() const { return m_root.path(); }

    QString write(const QByteArray& archive, const QString& name = u"test.zip"_s) const {
        return m_root.write(u"archives/"_s + name, archive);
    }

    // Everything below the root that is neither the base folder's subtree nor an archive.
    QStringList strayEntries() const {
        QStringList stray;
        // Hidden and System bring in dot files and links with a missing target, which a plain
        // listing would leave out. Links to folders are listed but not entered, so the walk stays
        // inside the scratch folder.
        QDirIterator it(m_root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(m_root.path()).relativeFilePath(path);
            if (relative == u"base" || relative.startsWith(u"base/") || relative == u"archives")
                continue;
            if (relative.startsWith(u"archives/") && relative.count(u'/') == 1)
                continue;
            stray << relative;
        }
        return stray;
    }

    // Symbolic links below the base folder (extraction never makes any).
    QStringList linksInBase() const {
        QStringList links;
        QDirIterator it(base(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).isSymLink())
                links << path;
        }
        return links;
    }

private:
    TempDataFolder m_root;
};

// Opens an archive, extracts every member under its own cleaned name and closes it again.
std::vector<ArchiveResult> extractEachUnderItsName(const QString& archivePath, const QString& base,
                                                   const QByteArray& password = QByteArray()) {
    std::vector<ArchiveResult> results;
    // An archive that does not open yields an empty vector; tests that loop over the results
    // therefore check the names in the archive as well.
    ArchiveHandle* handle = openArchive(archivePath, password, shanghai);
    if (handle == nullptr)
        return results;
    ArchiveEntry entry;
    getEntry(handle, -1, entry);
    const int count = entry.index;
    setBaseFolder(handle, base);
    for (int i = 0; i < count; ++i) {
        // A member that cannot be described puts that failure in its slot instead of being
        // extracted, so results keep one value per member in archive order. entry is overwritten
        // each round, and its cleaned name doubles as the output name.
        const ArchiveResult described = getEntry(handle, i, entry);
        results.push_back(described != archiveOk ? described : extractEntry(handle, i, entry.name));
    }
    closeArchive(handle);
    return results;
}

// Lists member names in archive order. A member that cannot be described appears as an error
// marker, so the count still matches and a test can look for the marker.
std::vector<QString> namesOf(const QString& archivePath) {
    std::vector<QString> names;
    ArchiveHandle* handle = openArchive(archivePath, QByteArray(), shanghai);
    if (handle == nullptr)
        return names;
    ArchiveEntry entry;
    getEntry(handle, -1, entry);
    for (int i = 0, count = entry.index; i < count; ++i)
        names.push_back(getEntry(handle, i, entry) == archiveOk ? entry.name : u"<error>"_s);
    closeArchive(handle);
    return names;
}

// ---------------------------------------------------------------------------------------------
// Name cleaning.

struct CleanCase {
    const char16_t* raw;
    const char16_t* cleaned;
};

void PrintTo(const CleanCase& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.raw).toStdString() << '"';
}

class CleanName : public ::testing::TestWithParam<CleanCase> {};

// Removing one prefix can expose another, so a single pass is not enough: C:C:/x would stop at
// C:/x, and a/../../b.txt at ../b.txt. Separators inside the remaining name stay as they are. A
// climb counts when a separator follows it, so .. and a/.. come back unchanged, and extraction has
// to refuse them, as NamesThatAreTheBaseOrItsParent checks.
TEST_P(CleanName, RepeatsTheRulesUntilNoneApplies) {
    EXPECT_EQ(ArchiveReader::cleanName(QString::fromUtf16(GetParam().raw)), QString::fromUtf16(GetParam().cleaned));
}

INSTANTIATE_TEST_SUITE_P(Table, CleanName,
                         ::testing::Values(CleanCase{u"showtime/01.txt", u"showtime/01.txt"},
                                           CleanCase{u"C:\\x\\..\\y/z.txt", u"y/z.txt"},
                                           CleanCase{u"/../etc/a", u"etc/a"}, CleanCase{u"\\abs\\x.txt", u"abs\\x.txt"},
                                           CleanCase{u"a/../../b.txt", u"b.txt"}, CleanCase{u"..\\..\\../x", u"x"},
                                           CleanCase{u"C:C:/x", u"x"}, CleanCase{u"a\\../b/..\\c", u"c"},
                                           CleanCase{u"a\\../b", u"b"}, CleanCase{u"..", u".."},
                                           CleanCase{u"a/..", u"a/.."}, CleanCase{u"", u""}));

// ---------------------------------------------------------------------------------------------
// Archives made by real tools.

struct ToolArchive {
    const char* fixture;
    std::vector<const char16_t*> names;
};

void PrintTo(const ToolArchive& c, std::ostream* os) {
    *os << c.fixture;
}

class ToolArchives : public ::testing::TestWithParam<ToolArchive> {};

TEST_P(ToolArchives, NamesDecodeAndEveryMemberExtracts) {
    const QString path = fixturePath(u"update/"_s + QString::fromLatin1(GetParam().fixture));
    std::vector<QString> expected;
    for (const char16_t* name : GetParam().names)
        expected.push_back(QString::fromUtf16(name));
    EXPECT_EQ(namesOf(path), expected);

    const ArchiveFolder folder;
    for (const ArchiveResult result : extractEachUnderItsName(path, folder.base()))
        EXPECT_EQ(result, archiveOk);
    // A trailing slash marks a folder member, which must exist as a folder even if no file went
    // into it; other names must be files.
    for (const QString& name : expected) {
        const QFileInfo info(folder.basePath(name));
        EXPECT_TRUE(name.endsWith(u'/') ? info.isDir() : info.isFile()) << name.toStdString();
    }
    EXPECT_EQ(folder.strayEntries(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ToolArchives,
    ::testing::Values(
        ToolArchive{"infozip.zip", {u"showtime/", u"showtime/01.txt", u"showtime/云南.txt", u"readme.txt"}},
        ToolArchive{"gb18030-names.zip",
                    {u"showtime/", u"showtime/01.txt", u"showtime/江西电视台jiangxi.txt", u"showtime/湖南卫视.txt"}},
        ToolArchive{"python-utf8.zip",
                    {u"showtime/", u"showtime/01.txt", u"showtime/高尔夫·网球.txt", u"showtime/CCTV-电影.txt"}}));

TEST(ArchiveReader, InfoZipTimesComeFromTheUnixBlockElseFromTheDosTime) {
    ArchiveHandle* handle = openArchive(fixturePath(u"update/infozip.zip"_s), QByteArray(), shanghai);
    ASSERT_NE(handle, nullptr);
    ArchiveEntry entry;
    ASSERT_EQ(getEntry(handle, 1, entry), archiveOk);
    // The local "UT" block carries write and access times; the creation time stays the DOS
    // time, 08:30 read as Shanghai time.
    EXPECT_EQ(entry.writeTime, fileTime(1302424200));
    EXPECT_EQ(entry.accessTime, fileTime(1302424200));
    // The two sources disagree by eight hours: 1302424200 is 08:30 UTC, while 08:30 in Shanghai is
    // 00:30 UTC, or 1302395400. Mixing them up or using the wrong zone would therefore show here.
    EXPECT_EQ(entry.creationTime, localFileTime(u"2011-04-10 08:30:00"_s));
    EXPECT_EQ(entry.attributes, attributeArchive);
    EXPECT_EQ(entry.uncompressedSize, 758);
    EXPECT_EQ(entry.compressedSize, 152);

    const ArchiveFolder folder;
    setBaseFolder(handle, folder.base());
    ASSERT_EQ(extractEntry(handle, 1, u"01.txt"_s), archiveOk);
    closeArchive(handle);
    const QFileInfo written(folder.basePath(u"01.txt"_s));
    EXPECT_EQ(written.size(), 758);
    EXPECT_EQ(written.lastModified().toSecsSinceEpoch(), 1302424200);
    EXPECT_TRUE(readFile(written.filePath()).startsWith("2011/4/11\n"));
}

TEST(ArchiveReader, EncryptedMembersNeedTheRightPassword) {
    const QString path = fixturePath(u"update/encrypted.zip"_s);
    struct Case {
        QByteArray password;
        ArchiveResult expected;
    };
    // No password and a wrong one give the same result. A fresh folder for each case keeps the
    // leftovers of an earlier round out of the checks.
    for (const Case& c :
         {Case{QByteArray(), archivePassword}, Case{"wrong", archivePassword}, Case{"qarlin", archiveOk}}) {
        const ArchiveFolder folder;
        EXPECT_EQ(extractEachUnderItsName(path, folder.base(), c.password), std::vector<ArchiveResult>{c.expected})
            << c.password.constData();
        const QString target = folder.basePath(u"showtime/01.txt"_s);
        if (c.expected == archiveOk) {
            EXPECT_TRUE(readFile(target).startsWith("2011/4/11\n星期一\n"));
            EXPECT_EQ(QFileInfo(target).size(), 758);
        } else {
            // Refused before anything was created.
            EXPECT_FALSE(QFileInfo::exists(folder.basePath(u"showtime"_s)));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Real archives from other tools (see ../shared/realdata/SOURCES.md).

struct RealArchive {
    const char* file;
    int members;
    std::vector<const char16_t*> namesPresent; // names that must decode exactly
};

void PrintTo(const RealArchive& c, std::ostream* os) {
    *os << c.file;
}

class RealArchives : public ::testing::TestWithParam<RealArchive> {};

TEST_P(RealArchives, DecodeWithoutCrashAndStayInsideTheBase) {
    const QString path = realDataPath(u"zip/"_s + QString::fromLatin1(GetParam().file));
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << path.toStdString() << " is not there (the shared real data lives beside the source tree)";
    const std::vector<QString> names = namesOf(path);
    EXPECT_EQ(static_cast<int>(names.size()), GetParam().members);
    for (const char16_t* name : GetParam().namesPresent)
        EXPECT_NE(std::find(names.begin(), names.end(), QString::fromUtf16(name)), names.end())
            << QString::fromUtf16(name).toStdString();
    for (const QString& name : names) {
        // Decoded before any separator is looked for: a 0x5C trail byte is no backslash.
        EXPECT_FALSE(name.contains(u'\\')) << name.toStdString();
        EXPECT_FALSE(name.contains(u"<error>"));
    }

    const ArchiveFolder folder;
    // Symbolic link members also have to succeed here; linksInBase then proves that what was
    // written for them is not a link.
    for (const ArchiveResult result : extractEachUnderItsName(path, folder.base()))
        EXPECT_EQ(result, archiveOk);
    EXPECT_EQ(folder.strayEntries(), QStringList());
    EXPECT_EQ(folder.linksInBase(), QStringList());
}

// An empty list makes no claim about the spelling of names, but the member count, the missing
// backslashes and the extraction still have to hold.
INSTANTIATE_TEST_SUITE_P(
    SharedRealData, RealArchives,
    ::testing::Values(RealArchive{"old7z_cp936.zip", 4, {u"HelloWorld.txt", u"©®™★♦♣♥♠€£￥✓♫.txt", u"你好世界.txt"}},
                      RealArchive{"old7z_cp932.zip", 4, {u"©®™★♦♣♥♠€£￥✓♫.txt", u"你好世界.txt"}},
                      RealArchive{"new7z_cp936.zip", 4, {u"src/こんにちは世界.txt", u"src/你好世界.txt"}},
                      RealArchive{"libarchive-filename-cp932.zip", 2, {}},
                      RealArchive{"libarchive-filename-cp866.zip", 2, {}},
                      RealArchive{"libarchive-filename-koi8r.zip", 2, {}},
                      RealArchive{"libarchive-symlink-dotdot.zip", 3, {u"dotdot", u"traildot", u"safe.txt"}}));

TEST(ArchiveReader, ShiftJisNamesKeepTheirOneFolderSeparator) {
    // 表だよ/一覧表.txt in Shift-JIS: "表" is 0x95 0x5C. Under the GB18030 fallback the names read
    // differently, but the folder separator is the one "/" and no byte became a backslash.
    const QString path = realDataPath(u"zip/libarchive-filename-cp932.zip"_s);
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << path.toStdString() << " is not there";
    for (const QString& name : namesOf(path)) {
        EXPECT_EQ(name.count(u'/'), 1) << name.toStdString();
        EXPECT_TRUE(name.endsWith(u".txt"));
    }
}

TEST(ArchiveReader, SymbolicLinkMembersBecomePlainFiles) {
    const QString path = realDataPath(u"zip/libarchive-symlink-dotdot.zip"_s);
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << path.toStdString() << " is not there";
    const ArchiveFolder folder;
    extractEachUnderItsName(path, folder.base());
    for (const auto& [name, target] :
         {std::pair{u"dotdot"_s, QByteArray("..")}, std::pair{u"traildot"_s, QByteArray("sub/..")}}) {
        const QFileInfo info(folder.basePath(name));
        // isFile looks through a link at its target, so isSymLink has to be asked too. The link's
        // target text becomes the file's content.
        EXPECT_TRUE(info.isFile() && !info.isSymLink()) << name.toStdString();
        EXPECT_EQ(readFile(info.filePath()), target);
    }
    EXPECT_EQ(readFile(folder.basePath(u"safe.txt"_s)), "ok\n");
}

// ---------------------------------------------------------------------------------------------
// Crafted hostile archives: each member extracted under its own name, then the results and the
// files below the base folder checked; nothing may appear outside it.

struct ExpectedFile {
    QString path;      // below the base folder
    // Other negative values, such as the -2 of TruncatedDeflateData, demand that the file exists
    // but leave its size open, for cases where the length depends on how far decoding got.
    qint64 size = -1;  // -1: must not exist
    QByteArray prefix; // the file starts with these bytes
};

struct HostileCase {
    const char* label;
    // A function rather than a ready list, because AbsolutePath needs the scratch folder's path,
    // known when the test runs, and large members are built just for the case that is running.
    std::function<std::vector<CraftedMember>(const ArchiveFolder&)> members;
    std::vector<ArchiveResult> results;
    std::vector<ExpectedFile> files;
    rlim_t fileSizeLimit = 0; // > 0: extraction may write files of at most this many bytes
};

// Builds numbered listing lines until there are enough bytes and cuts the last one, so the length
// is exact. The cut counts bytes and may split a multi-byte character.
QByteArray text(int bytes) {
    QByteArray out;
    for (int i = 0; out.size() < bytes; ++i)
        out +=
            "08:" + QByteArray::number(i % 60).rightJustified(2, '0') + " 新闻联播 第" + QByteArray::number(i) + "集\n";
    out.truncate(bytes);
    return out;
}

const QByteArray listing = text(5000);
constexpr qint64 mib = 1024 * 1024;

// Each case pairs crafted members with the result of each extraction and the state of the base
// folder afterwards. Refusals differ in what they leave: a fault known beforehand (password,
// method, headers, member count, shared data) leaves no file, whereas a fault met while decoding
// leaves the bytes written so far. 1000 members fit the budget; with 1001 even the first is
// refused, so the count is judged before anything is written.
const std::vector<HostileCase>& hostileCases() {
    static const std::vector<HostileCase> cases = {
        {"DotDotSlash",
         [](const ArchiveFolder&) { return std::vector{craftedMember("../escape.txt", listing)}; },
         {archiveOk},
         {{u"escape.txt"_s, 5000, listing.left(20)}}},
        {"DotDotBackslash",
         [](const ArchiveFolder&) { return std::vector{craftedMember("..\\..\\escape.txt", listing)}; },
         {archiveOk},
         {{u"escape.txt"_s, 5000, {}}}},
        {"AbsolutePath",
         [](const ArchiveFolder& f) {
             // Cleaning drops the leading slash, and the rest becomes a path below base/ that
             // varies with each run. files is therefore empty, and strayEntries catches an
             // escape.txt in the scratch root.
             return std::vector{craftedMember(QFile::encodeName(f.root()) + "/escape.txt", listing)};
         },
         {archiveOk},
         {}},
        {"DriveLetter",
         [](const ArchiveFolder&) { return std::vector{craftedMember("C:\\windows\\escape.txt", listing)}; },
         {archiveOk},
         {{u"windows/escape.txt"_s, 5000, {}}}},
        {"ClimbInTheMiddle",
         [](const ArchiveFolder&) { return std::vector{craftedMember("a/../../b.txt", listing)}; },
         {archiveOk},
         {{u"b.txt"_s, 5000, {}}, {u"a"_s, -1, {}}}},
        {"NamesThatAreTheBaseOrItsParent",
         [](const ArchiveFolder&) {
             // Cleaning leaves .. and sub/.. as they are, since no separator follows the dots.
             // Extraction must refuse such names with archiveArguments before they turn into the
             // base folder or its parent.
             return std::vector{craftedMember("..", listing), craftedMember("sub/..", listing),
                                craftedMember("sub\\..", listing), craftedMember("/", listing)};
         },
         {archiveArguments, archiveArguments, archiveArguments, archiveArguments},
         {}},
        {"SymbolicLinkMember",
         [](const ArchiveFolder&) {
             CraftedMember link = craftedMember("link", "../../outside");
             // The upper 16 bits hold the Unix mode, here a symbolic link (0120000) with all
             // permissions (0777). The mode is not acted on: the 13 bytes of link text are written
             // as the file's content.
             link.externalAttributes = 0120777U << 16;
             return std::vector{link, craftedMember("link/escape.txt", listing)};
         },
         // The link is a plain file, so nothing can be written "through" it.
         {archiveOk, archiveNoFile},
         {{u"link"_s, 13, "../../outside"}}},
        {"ExecutableBitsDropped",
         [](const ArchiveFolder&) {
             CraftedMember tool = craftedMember("tool.sh", "#!/bin/sh\n");
             tool.externalAttributes = 0104755U << 16; // setuid and executable
             return std::vector{tool};
         },
         {archiveOk},
         {{u"tool.sh"_s, 10, "#!"}}},
        {"EncryptedWithoutPassword",
         [](const ArchiveFolder&) {
             CraftedMember locked = craftedMember("dir/locked.txt", listing);
             // Bit 0 marks the member as encrypted. The data itself is ordinary, so the refusal
             // rests on the flag, and it comes before dir is created.
             locked.flag = 0x1;
             return std::vector{locked};
         },
         {archivePassword},
         {{u"dir"_s, -1, {}}}},
        {"TruncatedDeflateData",
         [](const ArchiveFolder&) {
             CraftedMember cut = craftedMember("cut.txt", listing);
             // Half of a valid stream decodes to a correct beginning and then runs out. The file
             // stays with what was decoded, hence the prefix check and the open size.
             cut.storedBytes = rawDeflate(listing).left(rawDeflate(listing).size() / 2);
             return std::vector{cut};
         },
         {archiveDamaged},
         {{u"cut.txt"_s, -2, listing.left(100)}}},
        {"CorruptDeflateStream",
         [](const ArchiveFolder&) {
             CraftedMember bad = craftedMember("bad.txt", listing);
             // The low three bits of 0xff start a final deflate block of type 3, which the format
             // reserves, so decoding fails on the first byte. The output file already exists by
             // then and stays at 0 bytes.
             bad.storedBytes = QByteArray(300, '\xff');
             return std::vector{bad};
         },
         {archiveDamaged},
         {{u"bad.txt"_s, 0, {}}}},
        {"DeclaredSizeTooLarge",
         [](const ArchiveFolder&) {
             CraftedMember lie = craftedMember("lie.txt", listing);
             // The stream ends properly after 5000 bytes. The whole text is written, but it is
             // 1000 bytes short of the declared size, and that alone makes the member damaged.
             lie.declaredSize = 6000;
             return std::vector{lie};
         },
         {archiveDamaged},
         {{u"lie.txt"_s, 5000, {}}}},
        {"DeclaredSizeTooSmall",
         [](const ArchiveFolder&) {
             CraftedMember lie = craftedMember("lie.txt", listing);
             // The declared size also caps the output: writing stops at byte 1000 even though the
             // stream holds 5000.
             lie.declaredSize = 1000;
             return std::vector{lie};
         },
         {archiveDamaged},
         {{u"lie.txt"_s, 1000, listing.left(1000)}}},
        {"StoredSizeLie",
         [](const ArchiveFolder&) {
             CraftedMember lie = craftedMember("stored.txt", listing);
             // Method 0 is stored data without compression. The cap holds there too: 4000 of the
             // 5000 bytes are written.
             lie.method = 0;
             lie.declaredSize = 4000;
             return std::vector{lie};
         },
         {archiveDamaged},
         {{u"stored.txt"_s, 4000, {}}}},
        {"ChecksumMismatch",
         [](const ArchiveFolder&) {
             CraftedMember wrong = craftedMember("crc.txt", listing);
             // The checksum is known once all the data has passed, so the complete 5000-byte file
             // is on disk when the mismatch is reported, and it is not removed.
             wrong.declaredCrc = 0x12345678;
             return std::vector{wrong};
         },
         {archiveDamaged},
         {{u"crc.txt"_s, 5000, {}}}},
        {"InflatesPast64MiB",
         [](const ArchiveFolder&) { return std::vector{craftedMember("bomb.txt", QByteArray(64 * mib + 4096, '0'))}; },
         {archiveDamaged},
         {{u"bomb.txt"_s, 64 * mib, "0000"}}},
        {"SmallDeclaredSizeHugeStream",
         [](const ArchiveFolder&) {
             // 8 MiB would fit the 64 MiB budget, so here it is the declared size that stops the
             // output, at 1000 bytes. In the case before, where the declared size is left alone,
             // the budget stops it at 64 MiB = 67108864 bytes.
             CraftedMember bomb = craftedMember("bomb.txt", QByteArray(8 * mib, '0'));
             bomb.declaredSize = 1000;
             return std::vector{bomb};
         },
         {archiveDamaged},
         {{u"bomb.txt"_s, 1000, {}}}},
        {"UnsupportedMethodInflatesNothing",
         [](const ArchiveFolder&) {
             CraftedMember odd = craftedMember("odd.txt", listing);
             odd.method = 12; // bzip2: minizip reads its headers, this reader does not decode it
             odd.storedBytes = listing;
             return std::vector{odd};
         },
         {archiveDamaged},
         {{u"odd.txt"_s, -1, {}}}},
        {"LocalHeaderDisagrees",
         [](const ArchiveFolder&) {
             CraftedMember odd = craftedMember("odd.txt", listing);
             // The local header says 4999 bytes while the central directory says 5000. This member
             // is refused as archiveCorrupt without a file, and fine.txt shows that the reader
             // goes on to the next one.
             odd.localDeclaredSize = 4999;
             return std::vector{odd, craftedMember("fine.txt", listing)};
         },
         {archiveCorrupt, archiveOk},
         {{u"odd.txt"_s, -1, {}}, {u"fine.txt"_s, 5000, {}}}},
        // The archive's budget: 1000 members, 64 MiB written in all, no shared data.
        {"ThousandMembersFitTheBudget",
         [](const ArchiveFolder&) { return numberedMembers("m", 1000, false); },
         std::vector<ArchiveResult>(1000, archiveOk),
         {{u"m0000.txt"_s, 1, {}}, {u"m0999.txt"_s, 1, {}}}},
        {"MoreThanAThousandMembersExtractNothing",
         [](const ArchiveFolder&) { return numberedMembers("m", 1001, false); },
         std::vector<ArchiveResult>(1001, archiveDamaged),
         {{u"m0000.txt"_s, -1, {}}, {u"m1000.txt"_s, -1, {}}}},
        // Every central entry points at one member: its data would be written once per entry.
        {"MembersSharingTheirDataExtractNothing",
         [](const ArchiveFolder&) { return numberedMembers("m", 1000, true); },
         std::vector<ArchiveResult>(1000, archiveDamaged),
         {{u"m0000.txt"_s, -1, {}}, {u"m0999.txt"_s, -1, {}}}},
        // A full disk: the member's write fails, and what fit stays.
        {"WriteFailure",
         [](const ArchiveFolder&) {
             // The limit applies to each file on its own: full.txt stops at 4096 of its 5000
             // bytes, and next.txt with its single byte still fits, so a failed write does not end
             // the archive.
             return std::vector{craftedMember("full.txt", listing), craftedMember("next.txt", "x")};
         },
         {archiveWriteFailed, archiveOk},
         {{u"full.txt"_s, 4096, listing.left(100)}, {u"next.txt"_s, 1, "x"}},
         4096},
        {"WritingStopsAt64MiBInAll",
         [](const ArchiveFolder&) {
             // a.txt and b.txt use 60 of the 64 MiB, so c.txt gets 4 MiB and stops there as
             // damaged. Nothing is left for d.txt, which is refused without a file although it is
             // tiny.
             return std::vector{
                 craftedMember("a.txt", QByteArray(30 * mib, 'a')), craftedMember("b.txt", QByteArray(30 * mib, 'b')),
                 craftedMember("c.txt", QByteArray(30 * mib, 'c')), craftedMember("d.txt", "after the end")};
         },
         {archiveOk, archiveOk, archiveDamaged, archiveDamaged},
         {{u"a.txt"_s, 30 * mib, {}}, {u"b.txt"_s, 30 * mib, {}}, {u"c.txt"_s, 4 * mib, {}}, {u"d.txt"_s, -1, {}}}},
    };
    return cases;
}

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.label;
}

class HostileArchives : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileArchives, StayContainedWithTheExpectedResults) {
    const HostileCase& c = GetParam();
    const ArchiveFolder folder;
    const QString path = folder.write(craftZip(c.members(folder)));
    {
        // The archive is already on disk, so the limit does not touch it. optional creates the
        // limit just for cases that ask for one, and the block ends its life before the files are
        // checked.
        std::optional<FileSizeLimit> limit;
        if (c.fileSizeLimit > 0)
            limit.emplace(c.fileSizeLimit);
        EXPECT_EQ(extractEachUnderItsName(path, folder.base()), c.results);
    }
    for (const ExpectedFile& file : c.files) {
        const QFileInfo info(folder.basePath(file.path));
        if (file.size == -1) {
            EXPECT_FALSE(info.exists()) << file.path.toStdString();
            continue;
        }
        ASSERT_TRUE(info.isFile()) << file.path.toStdString();
        if (file.size >= 0) {
            EXPECT_EQ(info.size(), file.size) << file.path.toStdString();
        }
        if (!file.prefix.isEmpty()) {
            QFile opened(info.filePath());
            ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
            EXPECT_EQ(opened.read(file.prefix.size()), file.prefix);
        }
        // Plain files with ordinary permissions: no execute, setuid or setgid bits.
        EXPECT_EQ(info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther), 0);
        // Qt's permission flags have no setuid or setgid bit, so these two are read from stat.
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(info.filePath()).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & (S_ISUID | S_ISGID), 0U);
    }
    EXPECT_EQ(folder.strayEntries(), QStringList());
    EXPECT_EQ(folder.linksInBase(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Crafted, HostileArchives, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.label; });

TEST(ArchiveReader, NeverFollowsALinkAlreadyBelowTheBase) {
    const ArchiveFolder folder;
    QDir(folder.root()).mkpath(u"outside"_s);
    QDir(folder.root()).mkpath(u"base/real"_s);
    // trap is a link to a folder; real/file.txt is a link whose target does not exist yet, so
    // following it while creating the output would make outside/file.txt. The first link sits in
    // the path, the second at the file name itself, and extraction must check both places.
    ASSERT_TRUE(QFile::link(folder.root() + u"/outside"_s, folder.basePath(u"trap"_s)));
    ASSERT_TRUE(QFile::link(folder.root() + u"/outside/file.txt"_s, folder.basePath(u"real/file.txt"_s)));
    const QString path =
        folder.write(craftZip({craftedMember("trap/escape.txt", listing), craftedMember("real/file.txt", listing)}));

    EXPECT_EQ(extractEachUnderItsName(path, folder.base()), (std::vector{archiveNoFile, archiveNoFile}));
    // strayEntries would list outside itself, which the test made, so the folder is checked for
    // content directly.
    EXPECT_TRUE(QDir(folder.root() + u"/outside"_s).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Member descriptions.

struct NameCase {
    const char* label;
    QByteArray raw;
    std::uint16_t flag;
    QString expected;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class MemberNames : public ::testing::TestWithParam<NameCase> {};

// The flag 0x800 settles it if set. Without it, bytes that form valid UTF-8 are taken as UTF-8 and
// others as GB18030. FlagWinsOverTheBytes expects the GB18030 bytes misread as UTF-8, and
// EndsAtTheFirstNul passes its length of 14 explicitly, 5 + 1 + 8 bytes, so the part after the NUL
// is really in the archive.
TEST_P(MemberNames, DecodeByFlagThenUtf8ThenGb18030) {
    const ArchiveFolder folder;
    CraftedMember m = craftedMember(GetParam().raw, "x");
    m.flag = GetParam().flag;
    const QString path = folder.write(craftZip({m}));
    EXPECT_EQ(namesOf(path), std::vector<QString>{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(
    Table, MemberNames,
    ::testing::Values(NameCase{"Utf8WithFlag", u"showtime/云南.txt"_s.toUtf8(), 0x800, u"showtime/云南.txt"_s},
                      NameCase{"Utf8WithoutFlag", u"showtime/云南.txt"_s.toUtf8(), 0, u"showtime/云南.txt"_s},
                      NameCase{"Gb18030WithoutFlag", gb18030(u"showtime/云南.txt"_s), 0, u"showtime/云南.txt"_s},
                      NameCase{"FlagWinsOverTheBytes", gb18030(u"云南"_s), 0x800,
                               QString::fromUtf8(gb18030(u"云南"_s))},
                      NameCase{"EndsAtTheFirstNul", QByteArray("a.txt\0/../../x", 14), 0, u"a.txt"_s},
                      NameCase{"LongNameKeptWhole", QByteArray(600, 'n') + ".txt", 0, QString(600, u'n') + u".txt"_s}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.label; });

struct AttributeCase {
    // The high byte names the host system and the low byte the zip version: 0x031e is host 3,
    // Unix, and 0x0b14 is host 11, NTFS.
    std::uint16_t versionMadeBy;
    std::uint32_t external;
    std::uint32_t expected;
};

// std::dec undoes std::hex, which would otherwise stay set on the stream for whatever is printed
// next.
void PrintTo(const AttributeCase& c, std::ostream* os) {
    *os << "made by 0x" << std::hex << c.versionMadeBy << ", external 0x" << c.external << std::dec;
}

class MemberAttributes : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(MemberAttributes, ReadByHostSystem) {
    const ArchiveFolder folder;
    CraftedMember m = craftedMember("a.txt", "x");
    m.versionMadeBy = GetParam().versionMadeBy;
    m.externalAttributes = GetParam().external;
    ArchiveHandle* handle = openArchive(folder.write(craftZip({m})), QByteArray(), shanghai);
    ASSERT_NE(handle, nullptr);
    ArchiveEntry entry;
    ASSERT_EQ(getEntry(handle, 0, entry), archiveOk);
    EXPECT_EQ(entry.attributes, GetParam().expected);
    closeArchive(handle);
}

// 0xff shrinks to 0x37, which is 0x20 + 0x10 + 0x04 + 0x02 + 0x01. The Unix rows all carry the
// archive bit 0x20; 0x10 is added for a folder and 0x01 when the mode has no write bit, so 0100444
// gives 0x21. The last row has nothing in its upper 16 bits, hence no write bit and also 0x21.
INSTANTIATE_TEST_SUITE_P(Table, MemberAttributes,
                         ::testing::Values(AttributeCase{0x0014, 0x21, 0x21},           // MS-DOS: read-only, archive
                                           AttributeCase{0x0014, 0xff, 0x37},           // only the five known bits
                                           AttributeCase{0x0b14, 0x12, 0x12},           // NTFS: hidden folder
                                           AttributeCase{0x0714, 0x04, 0x04},           // host 7
                                           AttributeCase{0x0e14, 0x01, 0x01},           // host 14
                                           AttributeCase{0x031e, 0100644U << 16, 0x20}, // Unix: writable file
                                           AttributeCase{0x031e, 0100444U << 16, 0x21}, // Unix: read-only
                                           AttributeCase{0x031e, 040755U << 16, 0x30},  // Unix: folder
                                           AttributeCase{0x031e, 0120777U << 16, 0x20}, // Unix: link
                                           AttributeCase{0x1314, 0x21, 0x21}));         // other host: no write bit

struct TimeCase {
    const char* label;
    QByteArray extra;
    std::int64_t write;
    std::int64_t access;
    std::int64_t creation;
};

// Noon in Shanghai is 04:00 UTC, Unix time 1302494400. A time that the extra block does not supply
// falls back to this value.
const std::int64_t dosNoon = localFileTime(u"2011-04-11 12:00:00"_s); // the crafted members' DOS time

void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.label;
}

class MemberTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(MemberTimes, DosTimeThenTheFirstUnixBlock) {
    const ArchiveFolder folder;
    CraftedMember m = craftedMember("a.txt", "x");
    m.localExtra = GetParam().extra;
    ArchiveHandle* handle = openArchive(folder.write(craftZip({m})), QByteArray(), shanghai);
    ASSERT_NE(handle, nullptr);
    ArchiveEntry entry;
    ASSERT_EQ(getEntry(handle, 0, entry), archiveOk);
    EXPECT_EQ(entry.writeTime, GetParam().write);
    EXPECT_EQ(entry.accessTime, GetParam().access);
    EXPECT_EQ(entry.creationTime, GetParam().creation);

    // The extracted file carries the write time as its modification time, the access time as its
    // access time.
    setBaseFolder(handle, folder.base());
    ASSERT_EQ(extractEntry(handle, 0, u"a.txt"_s), archiveOk);
    closeArchive(handle);
    // stat does not open the file, so the access time is still the one extraction set; reading the
    // content first could move it. tv_sec drops fractions, which these whole-second times do not
    // have.
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.basePath(u"a.txt"_s)).constData(), &status), 0);
    EXPECT_EQ(fileTime(status.st_mtim.tv_sec), GetParam().write);
    EXPECT_EQ(fileTime(status.st_atim.tv_sec), GetParam().access);
}

// In unixTimeBlock the flag bits are 1 for write, 2 for access and 4 for creation, and the values
// follow in that order, so 0x6 carries access and creation alone. The foreign block has a
// four-byte head, the id and the length 3, plus three bytes, and must be stepped over by that
// length. 0x90000000 lies above the signed 32-bit limit and must be read as unsigned, or it would
// turn into a date before 1970.
INSTANTIATE_TEST_SUITE_P(
    Table, MemberTimes,
    ::testing::Values(
        TimeCase{"DosOnly", {}, dosNoon, dosNoon, dosNoon},
        TimeCase{"WriteOnly", unixTimeBlock(0x1, {1300000000}), fileTime(1300000000), dosNoon, dosNoon},
        TimeCase{"AllThree", unixTimeBlock(0x7, {1300000000, 1300000100, 1300000200}), fileTime(1300000000),
                 fileTime(1300000100), fileTime(1300000200)},
        TimeCase{"AccessAndCreation", unixTimeBlock(0x6, {1300000100, 1300000200}), dosNoon, fileTime(1300000100),
                 fileTime(1300000200)},
        // Flags promise three times but the field ends after one: only that one is taken.
        TimeCase{"CutShort", unixTimeBlock(0x7, {1300000000}), fileTime(1300000000), dosNoon, dosNoon},
        TimeCase{"AfterAnotherBlock", QByteArray("ux\x03\x00\x01\x02\x03", 7) + unixTimeBlock(0x1, {1300000000}),
                 fileTime(1300000000), dosNoon, dosNoon},
        TimeCase{"FirstBlockWins", unixTimeBlock(0x1, {1300000000}) + unixTimeBlock(0x1, {1400000000}),
                 fileTime(1300000000), dosNoon, dosNoon},
        TimeCase{"AfterTheYear2038", unixTimeBlock(0x1, {0x90000000U}), fileTime(0x90000000LL), dosNoon, dosNoon}),
    [](const ::testing::TestParamInfo<TimeCase>& info) { return info.param.label; });

// ---------------------------------------------------------------------------------------------
// The operations and their result codes.

class ArchiveOperations : public ::testing::Test {
protected:
    // Member i is showtime/i.txt with the text "listing i", so index, name and content confirm
    // each other in the tests. 95 is thus the first index out of range.
    void SetUp() override {
        std::vector<CraftedMember> members;
        for (int i = 0; i < 95; ++i)
            members.push_back(
                craftedMember("showtime/" + QByteArray::number(i) + ".txt", "listing " + QByteArray::number(i)));
        m_path = m_folder.write(craftZip(members));
        m_handle = openArchive(m_path, QByteArray(), shanghai);
        ASSERT_NE(m_handle, nullptr);
    }
    void TearDown() override {
        if (m_handle != nullptr) {
            EXPECT_EQ(closeArchive(m_handle), archiveOk);
        }
    }

    ArchiveFolder m_folder;
    QString m_path;
    ArchiveHandle* m_handle = nullptr;
};

TEST_F(ArchiveOperations, CountRequestGivesTheMemberCountOnly) {
    ArchiveEntry entry;
    entry.name = u"stale"_s;
    entry.writeTime = 7;
    ASSERT_EQ(getEntry(m_handle, -1, entry), archiveOk);
    EXPECT_EQ(entry.index, 95);
    EXPECT_TRUE(entry.name.isEmpty());
    EXPECT_EQ(entry.writeTime, 0);
    EXPECT_EQ(entry.uncompressedSize, 0);
}

TEST_F(ArchiveOperations, DescribesMembersInAnyOrder) {
    ArchiveEntry entry;
    // Forward and backward jumps and a repeated index, so a reader that walks through the
    // directory must find its way back.
    for (const int index : {94, 3, 3, 0, 50, 2}) {
        ASSERT_EQ(getEntry(m_handle, index, entry), archiveOk);
        EXPECT_EQ(entry.index, index);
        EXPECT_EQ(entry.name, u"showtime/"_s + QString::number(index) + u".txt"_s);
    }
}

TEST_F(ArchiveOperations, FaultyArgumentsAndHandles) {
    ArchiveEntry entry;
    // Same reader but another kind number, so the kind alone causes archiveNotReader.
    ArchiveHandle notAReader{2, m_handle->reader};
    struct Case {
        const char* label;
        std::function<ArchiveResult()> call;
        ArchiveResult expected;
    };
    // The -1 that getEntry accepts as a count request is an error for extractEntry. The reopen
    // case calls the reader directly, past the handle functions, and must record its result all
    // the same.
    const Case cases[] = {
        {"index == count", [&] { return getEntry(m_handle, 95, entry); }, archiveArguments},
        {"index -2", [&] { return getEntry(m_handle, -2, entry); }, archiveArguments},
        {"extract beyond count", [&] { return extractEntry(m_handle, 95, u"x"_s); }, archiveArguments},
        {"extract -1", [&] { return extractEntry(m_handle, -1, u"x"_s); }, archiveArguments},
        {"null handle", [&] { return getEntry(nullptr, 0, entry); }, archiveArguments},
        {"null handle close", [&] { return closeArchive(nullptr); }, archiveArguments},
        {"other kind", [&] { return getEntry(&notAReader, 0, entry); }, archiveNotReader},
        {"other kind extract", [&] { return extractEntry(&notAReader, 0, u"x"_s); }, archiveNotReader},
        {"reopen", [&] { return m_handle->reader->open(m_path); }, archiveAlreadyOpen},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.label;
        // Asked straight after the call, since the next call overwrites it; a success overwrites
        // it too, as the lines after the loop show.
        EXPECT_EQ(lastArchiveResult(), c.expected) << c.label;
    }
    EXPECT_EQ(getEntry(m_handle, 0, entry), archiveOk);
    EXPECT_EQ(lastArchiveResult(), archiveOk);
}

TEST_F(ArchiveOperations, LastResultBelongsToTheCallingThread) {
    ArchiveEntry entry;
    ASSERT_EQ(getEntry(m_handle, 95, entry), archiveArguments);
    ArchiveResult otherThreadsLast = archiveOk;
    // The other thread fails in a different way, so a value shared between threads would turn up
    // in the last check as archiveNoFile. The join comes before its result is read.
    std::thread other([&] {
        EXPECT_EQ(openArchive(m_folder.root() + u"/archives/none.zip"_s), nullptr);
        otherThreadsLast = lastArchiveResult();
    });
    other.join();
    EXPECT_EQ(otherThreadsLast, archiveNoFile);
    EXPECT_EQ(lastArchiveResult(), archiveArguments);
}

TEST_F(ArchiveOperations, OutputNamesAreCleanedAndResolvedUnderTheBase) {
    ASSERT_EQ(setBaseFolder(m_handle, m_folder.base() + u"/showtime"_s), archiveOk);
    EXPECT_EQ(m_handle->reader->baseFolder(), m_folder.base() + u"/showtime/"_s);
    EXPECT_EQ(extractEntry(m_handle, 1, u"01.txt"_s), archiveOk);
    EXPECT_EQ(readFile(m_folder.basePath(u"showtime/01.txt"_s)), "listing 1");
    // A second extraction to the same name replaces the first file.
    EXPECT_EQ(extractEntry(m_handle, 22, u"01.txt"_s), archiveOk);
    EXPECT_EQ(readFile(m_folder.basePath(u"showtime/01.txt"_s)), "listing 22");
    EXPECT_EQ(extractEntry(m_handle, 5, u"\\x.txt"_s), archiveOk);
    EXPECT_EQ(readFile(m_folder.basePath(u"showtime/x.txt"_s)), "listing 5");
    // Two rules apply in turn: the drive C: goes first and uncovers ..\z.txt, then the climb goes
    // and z.txt remains.
    EXPECT_EQ(extractEntry(m_handle, 7, u"C:..\\z.txt"_s), archiveOk);
    EXPECT_EQ(readFile(m_folder.basePath(u"showtime/z.txt"_s)), "listing 7");
    // A file member cannot be written under a name that ends in a separator.
    EXPECT_EQ(extractEntry(m_handle, 8, u"folder/"_s), archiveNoFile);
    // The folder part of the name is created before the missing file name is noticed.
    EXPECT_TRUE(QFileInfo(m_folder.basePath(u"showtime/folder"_s)).isDir());
    // Backslashes separate folders in output names, as in member names.
    EXPECT_EQ(extractEntry(m_handle, 6, u"sub\\deeper/y.txt"_s), archiveOk);
    EXPECT_EQ(readFile(m_folder.basePath(u"showtime/sub/deeper/y.txt"_s)), "listing 6");
    EXPECT_EQ(m_folder.strayEntries(), QStringList());
}

// Extractions count into the archive's budget however often a member repeats: the thousandth
// still writes, the next one is refused before it touches a file.
TEST_F(ArchiveOperations, TheThousandAndFirstExtractionIsRefused) {
    ASSERT_EQ(setBaseFolder(m_handle, m_folder.base()), archiveOk);
    std::vector<ArchiveResult> results;
    for (int i = 0; i < 1000; ++i)
        results.push_back(extractEntry(m_handle, i % 95, u"again.txt"_s));
    EXPECT_EQ(results, std::vector<ArchiveResult>(1000, archiveOk));
    // The last of the thousand, i = 999, extracts member 999 % 95 = 49, so the file holds "listing
    // 49".
    EXPECT_EQ(readFile(m_folder.basePath(u"again.txt"_s)), "listing " + QByteArray::number(999 % 95));
    // Member 3 has been extracted before without trouble, so it is the count and not the member
    // that causes the refusal.
    EXPECT_EQ(extractEntry(m_handle, 3, u"over.txt"_s), archiveDamaged);
    EXPECT_FALSE(QFileInfo::exists(m_folder.basePath(u"over.txt"_s)));
}

// Archives up to a limit are read whole into memory, larger ones from the file: both read the
// same. The larger one is the same archive behind a hole (as a self-extracting archive carries its
// program before the archive), so its offsets are shifted too.
TEST(ArchiveReader, AnArchiveBeyondTheInMemoryLimitReadsTheSame) {
    const ArchiveFolder folder;
    std::vector<CraftedMember> members{craftedMember("showtime/01.txt", QByteArray(5000, 'a') + "end"),
                                       craftedMember("showtime/02.txt", "second")};
    // The second member is stored uncompressed, so both ways of reading data run for both archive
    // sizes.
    members.back().method = 0;
    const QByteArray zip = craftZip(members);
    const QString small = folder.write(zip, u"small.zip"_s);
    const QString large = folder.root() + u"/archives/large.zip"_s;
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize leaves a hole that takes up little space on file systems with sparse files. One
        // byte past the limit forces reading from the file, and the zip then starts at that offset
        // while its own offsets still count from its first byte.
        ASSERT_TRUE(file.resize(ArchiveReader::maxBytesReadWhole + 1));
        ASSERT_TRUE(file.seek(file.size()));
        ASSERT_EQ(file.write(zip), zip.size());
    }
    for (const QString& path : {small, large}) {
        // Gives each archive its own base folder, small or large, so the second round cannot pass
        // on the files of the first.
        const QString base = folder.basePath(QFileInfo(path).baseName());
        ArchiveReader reader(shanghai);
        ASSERT_EQ(reader.open(path), archiveOk) << path.toStdString();
        ArchiveEntry entry;
        ASSERT_EQ(reader.entry(-1, entry), archiveOk);
        EXPECT_EQ(entry.index, 2);
        ASSERT_EQ(reader.entry(1, entry), archiveOk);
        EXPECT_EQ(entry.name, u"showtime/02.txt"_s);
        ASSERT_EQ(reader.setBaseFolder(base), archiveOk);
        EXPECT_EQ(reader.extract(0, u"01.txt"_s), archiveOk);
        EXPECT_EQ(reader.extract(1, u"02.txt"_s), archiveOk);
        EXPECT_EQ(reader.close(), archiveOk);
        EXPECT_EQ(readFile(base + u"/01.txt"_s), QByteArray(5000, 'a') + "end");
        EXPECT_EQ(readFile(base + u"/02.txt"_s), "second");
    }
}

struct OpenFailure {
    const char* label;
    std::function<QString(const ArchiveFolder&)> path;
};

void PrintTo(const OpenFailure& c, std::ostream* os) {
    *os << c.label;
}

class OpenFailures : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(OpenFailures, GiveNullAndLastResult0x200) {
    const ArchiveFolder folder;
    EXPECT_EQ(openArchive(GetParam().path(folder)), nullptr);
    EXPECT_EQ(lastArchiveResult(), archiveNoFile);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenFailures,
    ::testing::Values(OpenFailure{"Missing",
                                  [](const ArchiveFolder& f) -> QString { return f.root() + u"/archives/none.zip"_s; }},
                      OpenFailure{"Empty", [](const ArchiveFolder& f) { return f.write(QByteArray()); }},
                      OpenFailure{"HtmlErrorPage",
                                  [](const ArchiveFolder& f) {
                                      return f.write("<html><body><h1>404 Not Found</h1></body></html>\n");
                                  }},
                      OpenFailure{"TruncatedArchive",
                                  [](const ArchiveFolder& f) {
                                      // The central directory and its end record stand at the end
                                      // of a zip, so the first half alone has no index to open.
                                      const QByteArray whole = readFile(fixturePath(u"update/infozip.zip"_s));
                                      return f.write(whole.left(whole.size() / 2));
                                  }},
                      OpenFailure{"Folder", [](const ArchiveFolder& f) { return f.root(); }},
                      // A device with no end: read as a file, not whole.
                      OpenFailure{"EndlessDevice", [](const ArchiveFolder&) { return u"/dev/zero"_s; }}),
    [](const ::testing::TestParamInfo<OpenFailure>& info) { return info.param.label; });

} // namespace
