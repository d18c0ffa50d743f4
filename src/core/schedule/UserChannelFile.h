#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace qarlin {

// A channel of the user's own beside the catalog. Its listing file is named after its number
// alone ("more-3.txt"), never after a guide's text, so no name a guide spells reaches the file
// system and renaming the channel keeps its file.
struct UserChannel {
    int number = 0;
    QString displayName;

    QString fileName() const;
};

// The user's channel list, "channels.ini" in the settings folder: one channel a line,
// "NUMBER = display name", in the order the tree shows them; '#' and ';' start a comment.
//
//   1 = 东方卫视
//   2 = CCTV-17
//
// A line that cannot be used is left out and named in problems(): no "number = name", a number
// outside 1-9999 or taken by an earlier line, a bad name (see nameProblem) or one an earlier
// line or the catalog already has. The rest are read as written.
class UserChannelFile final {
public:
    static constexpr int maxNumber = 9999;
    static constexpr int maxChannels = 1000;
    static constexpr qsizetype maxNameLength = 40;

    // "channels.ini" beside the settings file `settingsPath`.
    static QString pathBeside(const QString& settingsPath);

    explicit UserChannelFile(QString path);

    // Reads the file; a missing file is an empty list. False when it exists but cannot be read.
    bool read();
    // Replaces the file with the list, atomically; false with errorText().
    bool write();

    const QString& path() const { return m_path; }
    const std::vector<UserChannel>& channels() const { return m_channels; }
    const QStringList& problems() const { return m_problems; }
    const QString& errorText() const { return m_error; }

    // Why `name` cannot be a user channel, or empty when it can: empty or longer than
    // maxNameLength, a control character, a leading '[' (the rule channel texts such as
    // "[收藏频道]"), or the name (letter case and full-width forms folded) of a catalog channel
    // or of one on the list.
    QString nameProblem(QStringView name) const;
    // Appends `name` with the next free number; false with errorText() when nameProblem says no
    // or the list is full.
    bool add(const QString& name);

private:
    bool taken(QStringView name) const;

    QString m_path;
    std::vector<UserChannel> m_channels;
    QStringList m_problems;
    QString m_error;
};

} // namespace qarlin
