/*
 * Keeps the user's channel list in step with its text file: read() rebuilds the list line by line,
 * add() appends to it in memory, and write() puts it on disk. Both read() and add() pass names
 * through nameProblem(), which compares them with the catalog and with the channels accepted so
 * far. An added channel is lost unless write() follows. A failed call leaves its message in
 * m_error, while lines that read() refuses are collected in m_problems and do not make it fail.
 */
#include "core/schedule/UserChannelFile.h"

#include "core/platform/ReplaceFile.h"
#include "core/platform/TextScan.h"
#include "core/schedule/ChannelCatalog.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qarlin {

QString UserChannel::fileName() const {
    return u"more-"_s + QString::number(number) + u".txt"_s;
}

QString UserChannelFile::pathBeside(const QString& settingsPath) {
    return QFileInfo(settingsPath).path() + u"/channels.ini"_s;
}

UserChannelFile::UserChannelFile(QString path) : m_path(std::move(path)) {}

namespace {

// The fixed table's names, folded.
const QStringList& foldedCatalogNames() {
    // Built on the first call and then kept, so that reading a long list does not fold the whole
    // catalog again for each line.
    static const QStringList names = [] {
        QStringList folded;
        ChannelCatalog().forEachBuiltInChannel(
            [&](const Channel& channel) { folded.append(foldedText(channel.displayName)); });
        return folded;
    }();
    return names;
}

} // namespace

bool UserChannelFile::taken(QStringView name) const {
    const QString folded = foldedText(name);
    return foldedCatalogNames().contains(folded) ||
           std::any_of(m_channels.begin(), m_channels.end(),
                       [&](const UserChannel& channel) { return foldedText(channel.displayName) == folded; });
}

QString UserChannelFile::nameProblem(QStringView name) const {
    if (name.isEmpty())
        return u"the name is empty"_s;
    // The size counts UTF-16 units, so a character outside the basic plane uses up two of them.
    if (name.size() > maxNameLength)
        return u"the name is longer than "_s + QString::number(maxNameLength) + u" characters"_s;
    // A line feed inside a name would split its record in two when the file is read back.
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return u"the name holds a control character"_s;
    if (name.startsWith(u'['))
        return u"the name starts with \"[\", which the rules' channel choices use"_s;
    if (name != trimBlanks(name))
        return u"the name starts or ends with a blank"_s;
    if (taken(name))
        return u"\""_s + name + u"\" is a catalog channel or already on the list"_s;
    return {};
}

bool UserChannelFile::read() {
    m_channels.clear();
    m_problems.clear();
    if (!QFileInfo::exists(m_path))
        return true;
    const std::optional<QByteArray> bytes = readWholeFile(m_path);
    if (!bytes) {
        m_error = u"cannot read "_s + m_path;
        return false;
    }
    const QStringList lines = QString::fromUtf8(*bytes).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        const auto refuse = [&](const QString& why) {
            m_problems.append(m_path + u" line "_s + QString::number(i + 1) + u": "_s + why);
        };
        // Only the first equals sign divides the line: "3 = A=B" gives number 3 and name "A=B".
        // Without one, isNumber stays false and the line is refused below.
        const qsizetype equals = line.indexOf(u'=');
        bool isNumber = false;
        const int number = equals < 0 ? 0 : line.first(equals).trimmed().toInt(&isNumber);
        const QString name = equals < 0 ? QString() : line.sliced(equals + 1).trimmed();
        if (!isNumber) {
            refuse(u"\""_s + line + u"\" is no \"number = channel name\" line"_s);
            continue;
        }
        if (number < 1 || number > maxNumber) {
            refuse(u"the number "_s + QString::number(number) + u" is not in 1-"_s + QString::number(maxNumber));
            continue;
        }
        if (std::any_of(m_channels.begin(), m_channels.end(),
                        [&](const UserChannel& channel) { return channel.number == number; })) {
            refuse(u"the number "_s + QString::number(number) + u" is taken by an earlier line"_s);
            continue;
        }
        // Compares with the channels accepted so far, so of two lines with the same name the first
        // one stays.
        if (const QString problem = nameProblem(name); !problem.isEmpty()) {
            refuse(problem);
            continue;
        }
        // Only a line that is otherwise usable gets here; the rest of the file is then left out
        // under this single problem.
        if (static_cast<int>(m_channels.size()) >= maxChannels) {
            refuse(u"more than "_s + QString::number(maxChannels) + u" channels"_s);
            break;
        }
        m_channels.push_back({number, name});
    }
    return true;
}

bool UserChannelFile::add(const QString& name) {
    if (const QString problem = nameProblem(name); !problem.isEmpty()) {
        m_error = problem;
        return false;
    }
    // The new number is one past the highest, not the first gap: 1, 2 and 7 give 8. Once maxNumber
    // is in use nothing can be added, however short the list.
    int number = 0;
    for (const UserChannel& channel : m_channels)
        number = std::max(number, channel.number);
    if (static_cast<int>(m_channels.size()) >= maxChannels || number >= maxNumber) {
        m_error = u"the list of channels is full"_s;
        return false;
    }
    m_channels.push_back({number + 1, name});
    return true;
}

bool UserChannelFile::write() {
    QByteArray bytes = "# Qarlin's own channels beside the catalog: \"number = display name\", in the tree's order.\n"
                       "# The number names the listing file (more-NUMBER.txt); keep it when renaming a channel.\n";
    for (const UserChannel& channel : m_channels)
        bytes += QByteArray::number(channel.number) + " = " + channel.displayName.toUtf8() + '\n';
    // The folder has to exist before the ".new" file can be written beside the target.
    if (!QFileInfo(m_path).absoluteDir().mkpath(u"."_s) || !replaceFile(m_path, m_path + u".new"_s, bytes)) {
        m_error = u"cannot write "_s + m_path;
        return false;
    }
    return true;
}

} // namespace qarlin
