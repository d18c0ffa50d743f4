/*
 * Guards each write of the bookings file: clearTheWay() asks the file for its read problem and,
 * with none, lets the write go on. Otherwise it picks a free name in the same folder, renames the
 * file to it and reports through tell(). The only state kept between calls is whether a failed
 * rename has been reported, so retries stay quiet until one succeeds.
 */
#include "gui/app/UnreadableBookingsFile.h"

#include "gui/MessageBoxes.h"

#include "core/platform/Clock.h"
#include "core/platform/SharedTexts.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

// exists() follows a symbolic link and is false for a dangling one, so the link itself is asked
// about too.
bool somethingAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

UnreadableBookingsFile::UnreadableBookingsFile(const BookingsFile& file, const Clock& clock, MessageBoxes& boxes)
    : m_file(file), m_clock(clock), m_boxes(boxes) {}

QString UnreadableBookingsFile::problemText(const BookingsFile::ReadProblem& problem) {
    using Kind = BookingsFile::ReadProblem::Kind;
    switch (problem.kind) {
    case Kind::CannotOpen:
        return u"无法打开（%1）"_s.arg(problem.detail);
    case Kind::NotWellFormed:
        if (problem.truncated)
            return u"文件不完整，在第%1个字节处中断"_s.arg(problem.size);
        // The offset counts from 0, the text from 1: offset 249 is reported as byte 250.
        return u"第%1个字节处的内容不是正确的XML"_s.arg(problem.offset + 1);
    case Kind::NotUtf8:
        return u"含有不是UTF-8编码的文字"_s;
    case Kind::NotBookingsDocument:
        if (problem.size == 0)
            return u"文件是空的"_s;
        return u"不是卡林的预订文件（最外层应是唯一的<tv>元素）"_s;
    }
    return {};
}

QString UnreadableBookingsFile::asideName(const Clock& clock, std::int64_t ms) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, clock.timeZone());
    return QStringView(BookingsFile::fileName) + u".unreadable-"_s + local.toString(u"yyyyMMdd-HHmmss"_s);
}

QString UnreadableBookingsFile::freeAsideName() const {
    const QString folder = QFileInfo(m_file.filePath()).absolutePath() + u'/';
    const QString base = asideName(m_clock, m_clock.nowMs());
    QString name = base;
    // When the plain name is taken, "-2" is tried, then "-3" and so on.
    for (int n = 2; somethingAt(folder + name); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

bool UnreadableBookingsFile::clearTheWay(QWidget* owner) {
    const std::optional<BookingsFile::ReadProblem> problem = m_file.readProblem();
    if (!problem)
        return true;
    const QString path = m_file.filePath();
    const QString aside = freeAsideName();
    const QString asidePath = QFileInfo(path).absolutePath() + u'/' + aside;
    const QString opening = u"无法读取预订文件“%1”：%2。"_s.arg(path, problemText(*problem));
    // On POSIX rename() replaces an existing file without a word, which is why a free name was
    // looked for first.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(asidePath).constData()) == 0) {
        // A move that worked lets a later failure be reported again.
        m_toldNotMoved = false;
        tell(owner,
             opening + u"\n\n为了不覆盖其中的预订和预订列表，卡林已把它改名为“%1”，留在同一文件夹中。"
                       u"以后的预订和预订列表保存到新的“%2”。"_s.arg(aside, QStringView(BookingsFile::fileName)));
        return true;
    }
    // Read before the calls below can overwrite errno.
    const QString reason = qt_error_string(errno);
    if (!m_toldNotMoved) {
        m_toldNotMoved = true;
        tell(owner, opening + u"\n\n卡林也无法把它改名为“%1”（%2），所以不会覆盖它：在修复或移走这个文件之前，"
                              u"预订和预订列表的改动都不会保存。"_s.arg(aside, reason));
    }
    return false;
}

void UnreadableBookingsFile::tell(QWidget* owner, const QString& text) {
    if (owner == nullptr) {
        qWarning("Qarlin: %s", qUtf8Printable(QString(text).replace(u"\n\n"_s, u" "_s)));
        return;
    }
    m_boxes.show(owner, text, texts::productName.toString(), MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok);
}

} // namespace qarlin::gui
