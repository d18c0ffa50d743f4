/*
 * Generates made-up TV listings and writes them as one text file per catalog channel. writeAll()
 * walks the catalog, has listingText() compose each channel's week from a seeded random generator,
 * and passes the text through encoded() before writing. The text depends only on the Monday, the
 * seed and the channel's index, so equal inputs give equal files.
 */
#include "SampleWeekWriter.h"

#include "core/schedule/ChannelCatalog.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>

#include <array>

using namespace Qt::StringLiterals;

namespace qarlin::tools {

namespace {

// Indexed by days since the start date, so the date given to the constructor has to be a Monday
// for names and dates to agree.
constexpr std::array<QStringView, 7> weekdayNames = {u"星期一", u"星期二", u"星期三", u"星期四",
                                                     u"星期五", u"星期六", u"星期日"};

// Titles are drawn by position, so reordering or resizing this table changes the text a given seed
// produces.
constexpr std::array<QStringView, 40> titles = {
    u"新闻联播",     u"朝闻天下",     u"焦点访谈",         u"天气预报",         u"今日说法",     u"动物世界",
    u"人与自然",     u"探索·发现",    u"百家讲坛",         u"艺术人生",         u"同一首歌",     u"星光大道",
    u"电视剧：潜伏", u"电视剧：亮剑", u"电视剧：士兵突击", u"电视剧：闯关东",   u"经济半小时",   u"对话",
    u"体育新闻",     u"足球之夜",     u"NBA常规赛",        u"中国足球超级联赛", u"戏曲欣赏",     u"京剧：霸王别姬",
    u"少儿节目",     u"动画城",       u"大风车",           u"智慧树",           u"财经报道",     u"健康之路",
    u"法治在线",     u"走近科学",     u"国宝档案",         u"记住乡愁",         u"舌尖上的中国", u"开心辞典",
    u"幸运52",       u"正大综艺",     u"午夜剧场",         u"电影：英雄"};

constexpr std::array<QStringView, 4> shortTags = {u"首播", u"重播", u"直播", u"(1)"};
constexpr std::array<QStringView, 3> notes = {u"以上节目如有变动，以播出为准", u"本台节目预告", u"广告时间"};

} // namespace

SampleWeekWriter::SampleWeekWriter(QDate monday, std::uint32_t seed, Encoding encoding)
    : m_monday(monday), m_seed(seed), m_encoding(encoding) {}

QString SampleWeekWriter::listingText(int channelIndex) const {
    // Each channel has its own sequence, so its text does not depend on which others were
    // generated before. The sum is unsigned and simply wraps around for large seeds. An extra draw
    // anywhere below shifts what follows it.
    QRandomGenerator random(m_seed + static_cast<std::uint32_t>(channelIndex) * 7919u);
    QString text;
    // Month and day go without leading zeros, as in 2011/4/11.
    if (channelIndex == 0)
        text += QString::number(m_monday.year()) + u'/' + QString::number(m_monday.month()) + u'/' +
                QString::number(m_monday.day()) + u'\n';
    for (int day = 0; day < 7; ++day) {
        const QDate date = m_monday.addDays(day);
        text += date.toString(u"yyyy年M月d日 "_s) + weekdayNames[static_cast<std::size_t>(day)] + u'\n';
        const int rows = 40 + random.bounded(11);
        // Rows run from about 06:00 to about 01:30 the next morning.
        int minuteOfDay = 6 * 60 + random.bounded(30);
        // The 1170 minutes of a day's programme are shared out: 40 rows give a step of 29 minutes,
        // 50 rows give 23.
        const int step = (20 * 60 - 30) / rows;
        for (int row = 0; row < rows; ++row) {
            // The running count goes on past midnight and only the printed time wraps: 1530
            // minutes print as 01:30.
            const int shown = minuteOfDay % (24 * 60);
            QString time = QString::asprintf("%02d:%02d", shown / 60, shown % 60);
            if (random.bounded(10) == 0)
                time += QString::asprintf(":%02d", random.bounded(60));
            const QStringView title = titles[random.bounded(static_cast<int>(titles.size()))];
            // A note replaces the whole row, time included. The tests run in order, so the one in
            // 8 for a tag applies only to rows that are not notes.
            if (random.bounded(25) == 0)
                text += notes[random.bounded(static_cast<int>(notes.size()))] + u'\n';
            else if (random.bounded(8) == 0)
                text += time + u'\t' + shortTags[random.bounded(static_cast<int>(shortTags.size()))] + u'\t' + title +
                        u'\n';
            else if (random.bounded(3) == 0)
                text += time + u' ' + title + u'\n';
            else
                text += time + u'\t' + title + u'\n';
            // Moves on by the step give or take 5 minutes, at least 18, so start times keep
            // rising.
            minuteOfDay += step - 5 + random.bounded(11);
        }
    }
    return text;
}

QByteArray SampleWeekWriter::encoded(const QString& text) const {
    if (m_encoding == Encoding::Gb18030) {
        // Chosen by name because Qt's built-in encoding enum has no GB18030.
        QStringEncoder encoder("GB18030");
        return encoder.encode(text);
    }
    return text.toUtf8();
}

bool SampleWeekWriter::writeAll(const QString& folder, QString* error) const {
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = u"cannot create "_s + folder;
        return false;
    }
    const ChannelCatalog catalog;
    int index = 0;
    bool ok = true;
    catalog.forEachChannel([&](const Channel& channel) {
        // The walk cannot be broken off from inside the callback, so after a failure the remaining
        // channels are skipped here and the first error text is kept.
        if (!ok)
            return;
        QFile file(QDir(folder).filePath(channel.fileName));
        const QByteArray bytes = encoded(listingText(index++));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            if (error)
                *error = u"cannot write "_s + file.fileName() + u": "_s + file.errorString();
            ok = false;
        }
    });
    return ok;
}

} // namespace qarlin::tools
