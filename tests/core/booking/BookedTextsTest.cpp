#include "core/booking/BookedTexts.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

using namespace qarlin;

namespace {

// Texts of many lengths, some longer than a block, enough to fill several blocks.
std::vector<QString> manyTexts(char16_t first) {
    std::vector<QString> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back(QString(i % 23 + 1, QChar(first + i % 50)) + QString::number(i));
    texts.push_back(QString(40000, QChar(first)));
    texts.push_back(QString(17000, QChar(first + 1)));
    return texts;
}

void expectCopies(const std::vector<QString>& sources, const std::vector<QStringView>& copies) {
    ASSERT_EQ(sources.size(), copies.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(copies[i], sources[i]) << "text " << i;
        EXPECT_NE(copies[i].data(), sources[i].constData()) << "text " << i;
    }
}

TEST(BookedTexts, CopiesStayWholeAcrossBlocksAndAfterAClearReusesThem) {
    BookedTexts texts;
    for (char16_t first : {u'a', u'甲'}) {
        const std::vector<QString> sources = manyTexts(first);
        std::vector<QStringView> copies;
        for (const QString& source : sources)
            copies.push_back(texts.add(source));
        // Only after every add: a later block or a reused one must not overlap an earlier copy.
        expectCopies(sources, copies);
        texts.clear();
    }
}

TEST(BookedTexts, JoinsTwoTextsWithASeparator) {
    BookedTexts texts;
    EXPECT_EQ(texts.add(u"周一", u' ', u"19:00"), u"周一 19:00");
    EXPECT_EQ(texts.add(QStringView(), u' ', u"19:00"), u" 19:00");
    EXPECT_TRUE(texts.add(QStringView()).isEmpty());
}

} // namespace
