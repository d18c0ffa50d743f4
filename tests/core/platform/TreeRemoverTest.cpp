/*
 * Checks that removing a path deletes whatever is there, at any depth, and nothing reached through
 * links. Each case builds its own leftover beside a folder with one kept file; the shared test
 * body then removes the leftover and looks at both places.
 */
#include "core/platform/TreeRemover.h"

#include "support/DeepTree.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

using namespace qarlin;
using namespace qarlin::test;
using namespace Qt::StringLiterals;

namespace {

// `make` returns false when the setup fails, so that a tree which was never built is not mistaken
// for one that was removed.
struct RemovalCase {
    const char* label;
    // Makes what is to be removed at `target`; `outside` is a folder that must survive.
    std::function<bool(const QString& target, const QString& outside)> make;
};

void PrintTo(const RemovalCase& c, std::ostream* os) {
    *os << c.label;
}

class TreeRemovals : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(TreeRemovals, LeaveNothingAndTouchNothingElse) {
    const TempDataFolder data;
    const QString target = data.filePath(u"leftover"_s);
    const QString outside = data.filePath(u"outside"_s);
    data.write(u"outside/keep.txt"_s, "keep");
    ASSERT_TRUE(GetParam().make(target, outside));

    // Removing a path where nothing exists counts as success too, which the "Nothing" case relies
    // on.
    EXPECT_TRUE(TreeRemover::remove(target));
    EXPECT_FALSE(entryExists(target));
    // The content shows that the file was not replaced or emptied; the listing below, hidden
    // entries included, shows that nothing was added or lost.
    EXPECT_EQ(readFile(outside + u"/keep.txt"_s), "keep");
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"keep.txt"_s});
}

INSTANTIATE_TEST_SUITE_P(
    Table, TreeRemovals,
    ::testing::Values(RemovalCase{"Nothing", [](const QString&, const QString&) { return true; }},
                      RemovalCase{"PlainFile",
                                  [](const QString& target, const QString&) {
                                      QFile file(target);
                                      // The file object is destroyed on return, which closes the
                                      // file before the removal starts.
                                      return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
                                  }},
                      RemovalCase{
                          "LinkToAFolderGoesItselfOnly",
                          [](const QString& target, const QString& outside) { return QFile::link(outside, target); }},
                      RemovalCase{"LinksInsideAreNotFollowed",
                                  [](const QString& target, const QString& outside) {
                                      // Two traps at different depths: a/out links to the outside
                                      // folder and a/b/file to the kept file. Going into the first
                                      // as if it were a folder would delete keep.txt.
                                      return QDir().mkpath(target + u"/a/b"_s) &&
                                             QFile::link(outside, target + u"/a/out"_s) &&
                                             QFile::link(outside + u"/keep.txt"_s, target + u"/a/b/file"_s);
                                  }},
                      RemovalCase{"WideTree",
                                  [](const QString& target, const QString&) {
                                      // Fifty branches, sub0 to sub49, so the remover has to come
                                      // back up and go on with the next sibling instead of
                                      // following a single chain down.
                                      for (int i = 0; i < 50; ++i)
                                          if (!makeDeepTree(target + u"/sub"_s + QString::number(i), 3))
                                              return false;
                                      return true;
                                  }},
                      // 3000 levels of "deep/": some 15 000 characters, far beyond PATH_MAX.
                      RemovalCase{"DeeperThanPathMax",
                                  [](const QString& target, const QString&) { return makeDeepTree(target, 3000); }}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return info.param.label; });

} // namespace
