// The data folder's tmp/: a real folder of this user that only this user can enter, whatever
// was in its place.
#include "core/platform/PrivateFolder.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using qarlin::PrivateFolder;
using qarlin::test::readFile;
using qarlin::test::TempDataFolder;

namespace {

// Holds references only, so a Place must not outlive the two folders in the test body. The path()
// it gives is just a name: nothing is made there until a row's prepare or ensure() does it.
struct Place {
    const TempDataFolder& data;
    const TempDataFolder& elsewhere;
    QString path() const { return data.filePath(u"tmp"_s); }
};

struct FolderCase {
    const char* name;
    std::function<void(const Place&)> prepare;
    bool made; // a private folder afterwards; else refused
    // Part of the error text a refused row must contain. Rows that end in a folder leave it empty,
    // since for them the error itself has to be empty.
    const char* said = "";
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside FolderCase;
// without it a failing row would be printed as raw bytes.
void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class PrivateFolderPlace : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PrivateFolderPlace, BecomesAPrivateRealFolderOrIsRefused) {
    const TempDataFolder data;
    const TempDataFolder elsewhere;
    const Place place{data, elsewhere};
    // Another folder's download, which nothing of the data folder may touch.
    elsewhere.write(u"showtime.zip"_s, "someone else's archive");
    // Runs after the archive is written, or the LinkToAFile row would be just a second dangling
    // link.
    GetParam().prepare(place);

    QString error;
    const bool made = PrivateFolder::ensure(place.path(), &error);
    EXPECT_EQ(made, GetParam().made) << error.toStdString();
    EXPECT_EQ(readFile(elsewhere.filePath(u"showtime.zip"_s)), QByteArray("someone else's archive"));
    // Reading the archive back shows it was not changed; this listing shows nothing was added. In
    // the DanglingLink row a folder made through the link would appear here as "gone".
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{u"showtime.zip"_s});
    struct stat info {};
    // lstat looks at the entry itself, so a link left in place fails S_ISDIR below even if it
    // leads to a folder. It also requires that a refusal leaves something at the path.
    ASSERT_EQ(::lstat(QFile::encodeName(place.path()).constData(), &info), 0);
    if (made) {
        EXPECT_TRUE(error.isEmpty());
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask keeps the setuid, setgid and sticky bits as well, so the mode must be exactly
        // 0700, also where the row began with 0777.
        EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(0700));
        EXPECT_EQ(info.st_uid, ::geteuid());
    } else {
        EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().said))) << error.toStdString();
        // A refusal must be for a real reason: what is left may not be a folder that this user
        // already owns.
        EXPECT_FALSE(S_ISDIR(info.st_mode) && info.st_uid == ::geteuid());
    }
}

const FolderCase folderCases[] = {
    {"Missing", [](const Place&) {}, true},
    {"AlreadyPrivate",
     [](const Place& p) { QDir().mkdir(p.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }, true},
    {"OpenToAll",
     [](const Place& p) {
         // The umask limits what mkdir grants, so chmod is needed to get 0777 for certain.
         QDir().mkdir(p.path());
         ::chmod(QFile::encodeName(p.path()).constData(), 0777);
     },
     true},
    {"LinkToAnotherFolder", [](const Place& p) { QFile::link(p.elsewhere.path(), p.path()); }, true},
    {"DanglingLink", [](const Place& p) { QFile::link(p.elsewhere.filePath(u"gone"_s), p.path()); }, true},
    {"LinkToAFile", [](const Place& p) { QFile::link(p.elsewhere.filePath(u"showtime.zip"_s), p.path()); }, true},
    {"AFile", [](const Place& p) { p.data.write(u"tmp"_s, "a file"); }, false, "is not a folder"},
};

INSTANTIATE_TEST_SUITE_P(Table, PrivateFolderPlace, ::testing::ValuesIn(folderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder someone else owns (made so by root) is not taken over.
TEST(PrivateFolder, AnotherUsersFolderIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user here";
    const TempDataFolder data;
    const QString path = data.filePath(u"tmp"_s);
    ASSERT_TRUE(QDir().mkdir(path));
    constexpr uid_t nobody = 65534;
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    QString error;
    EXPECT_FALSE(PrivateFolder::ensure(path, &error));
    EXPECT_TRUE(error.contains(u"belongs to another user"_s)) << error.toStdString();
    // The test runs as root here, so ensure() would have been able to change the owner; reading it
    // back shows the refusal came without doing so.
    EXPECT_EQ(QFileInfo(path).ownerId(), nobody);
}

} // namespace
