// A week's members written by several readers at once where the order cannot matter, and in
// order where it can.
#include "core/update/MemberExtraction.h"

#include "core/update/ArchiveReader.h"

#include "support/CraftedZip.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qarlin;
using namespace qarlin::test;
using namespace Qt::StringLiterals;

namespace {

const QTimeZone shanghai("Asia/Shanghai");

QByteArray contentsOf(int i) {
    return "listing " + QByteArray::number(i) + '\n' + QByteArray(i * 37 % 500, 'x');
}

// `count` members "showtime/NN.txt", each with its own contents.
std::vector<CraftedMember> weekMembers(int count) {
    std::vector<CraftedMember> members;
    for (int i = 0; i < count; ++i)
        members.push_back(
            craftedMember("showtime/" + QByteArray::number(i).rightJustified(2, '0') + ".txt", contentsOf(i)));
    return members;
}

class MemberExtractionTest : public ::testing::Test {
protected:
    // Extracts the archive of `members` into base/; the result of extractAll.
    bool extract(const std::vector<CraftedMember>& members) {
        const QString path = m_folder.write(u"week.zip"_s, craftZip(members));
        ArchiveReader reader(shanghai);
        EXPECT_EQ(reader.open(path), archiveOk);
        reader.setBaseFolder(base());
        const bool complete = MemberExtraction(reader, path, shanghai).extractAll();
        reader.close();
        return complete;
    }
    QString base() const { return m_folder.filePath(u"base"_s); }
    QByteArray file(const QString& name) const {
        QFile f(base() + u'/' + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList files() const { return QDir(base()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    TempDataFolder m_folder;
};

TEST_F(MemberExtractionTest, WritesEveryMemberOfAFolderUnderItsBareName) {
    std::vector<CraftedMember> members = weekMembers(93);
    members.insert(members.begin(), craftedMember("showtime/", QByteArray()));
    members.push_back(craftedMember("readme.txt", "top level"));
    members.push_back(craftedMember("showtime/..", "climbs"));
    // The details side file is the import's own; an archive's is never installed.
    members.push_back(craftedMember("showtime/details.tsv", "qarlin-details\t1\nCCTV-1\t1\t00:00\t60\t\t\t\t\t\t\n"));
    members.push_back(craftedMember("showtime/Details.TSV.new", "planted"));
    ASSERT_TRUE(extract(members));
    ASSERT_EQ(files().size(), 93);
    for (int i = 0; i < 93; ++i)
        EXPECT_EQ(file(QString::number(i).rightJustified(2, u'0') + u".txt"_s), contentsOf(i)) << i;
}

// Two members of one bare name: the later one is the file, as when they are written in order.
TEST_F(MemberExtractionTest, OfTwoMembersOfOneNameTheLaterWins) {
    for (int round = 0; round < 5; ++round) {
        std::vector<CraftedMember> members = weekMembers(60);
        members[30 + round] = craftedMember("showtime/01.txt", "the later 01");
        ASSERT_TRUE(extract(members));
        EXPECT_EQ(file(u"01.txt"_s), "the later 01") << round;
    }
}

TEST_F(MemberExtractionTest, ADamagedMemberFailsTheWhole) {
    std::vector<CraftedMember> members = weekMembers(60);
    members[41].declaredCrc = 0x12345678U;
    EXPECT_FALSE(extract(members));
}

// Members that together hold more than one reader's budget are written in order, so the
// budget stops them as it stops one reader; shared among readers each would have its own.
TEST_F(MemberExtractionTest, MembersOverTheBudgetTogetherStopAtIt) {
    const int size = 3 * 1024 * 1024;
    std::vector<CraftedMember> members;
    for (int i = 0; i < 30; ++i)
        members.push_back(craftedMember("big/" + QByteArray::number(i).rightJustified(2, '0') + ".bin",
                                        QByteArray(size, static_cast<char>('a' + i % 26))));
    EXPECT_FALSE(extract(members));
    qint64 written = 0;
    for (const QString& name : files())
        written += QFileInfo(base() + u'/' + name).size();
    EXPECT_LE(written, ArchiveReader::maxArchiveBytes);
}

} // namespace
