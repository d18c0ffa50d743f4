#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace qarlin {

class ChannelCatalog;

// How an XMLTV channel was matched to a catalog channel.
struct ChannelMatch {
    enum class Source {
        None,     // nothing matched
        UserId,   // the user's file names its id
        UserName, // the user's file names one of its display names
        BuiltIn,  // the built-in names of the catalog channels
    };
    Source source = Source::None;
    // The catalog channel's display name; empty when none (also when ignored or ambiguous).
    QString catalogName;
    // More than one catalog channel fits: none is chosen.
    QStringList candidates;
    // The user's file maps it to nothing.
    bool ignored = false;

    bool isMapped() const { return !catalogName.isEmpty(); }
    bool isAmbiguous() const { return candidates.size() > 1; }
};

// Finds the catalog channel of an XMLTV channel from its id and display names: first the user's
// mapping file ("id or display name = catalog name"; an empty catalog name ignores the channel),
// then a built-in table of the names guides use for the catalog channels. Names are compared
// after normalise(); a quality suffix ("HD", "高清", "4K") is dropped only when the name does not
// match as it stands. A name that fits several catalog channels is not guessed.
class ChannelMapper final {
public:
    explicit ChannelMapper(const ChannelCatalog& catalog);

    // "xmltv-channels.ini" in the settings folder.
    static QString defaultUserFile();

    // Reads the user's file; a missing file maps nothing and succeeds. False with a sentence
    // naming the line for a line that is no "key = value" or a value that is no catalog channel.
    bool loadUserFile(const QString& path, QString* error);

    ChannelMatch match(const QString& id, const QStringList& displayNames) const;

    // Letter case folded, full-width forms made ASCII (NFKC), blanks, hyphens, underscores and
    // middle dots removed, and a trailing domain (".cn") of an id-like name dropped.
    static QString normalise(QStringView name);
    // normalise() without a trailing quality suffix: "东方卫视 HD" and "东方卫视" are one channel.
    static QString baseName(QStringView name);

private:
    void addBuiltIn(const QString& alias, const QString& catalogName);
    QStringList builtInCandidates(const QString& normalised) const;

    const ChannelCatalog& m_catalog;
    QHash<QString, QStringList> m_builtIn; // normalised name → catalog names
    QHash<QString, QString> m_userIds;     // id → catalog name ("" = ignore)
    QHash<QString, QString> m_userNames;   // normalised name → catalog name ("" = ignore)
};

} // namespace qarlin
