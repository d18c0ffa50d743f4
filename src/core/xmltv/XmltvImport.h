#pragma once

#include "core/xmltv/ChannelMapper.h"
#include "core/xmltv/ListingWeeks.h"
#include "core/xmltv/XmltvReader.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <vector>

namespace qarlin {

class ChannelCatalog;
class ScheduleStore;

// What an import found: which XMLTV channel fed which catalog channel, and what was left over.
struct ImportReport {
    struct Feed {
        QString catalogName;
        QString xmltvId;
        QString xmltvName;
        int programmes = 0; // rows written (duplicates dropped)
    };
    struct Unused {
        QString xmltvId;
        QString xmltvName;
        QString reason;
        int programmes = 0;
        // No catalog channel has any of its names (not ignored, not ambiguous): a channel the
        // user could add.
        bool unmatched = false;
    };
    QList<Feed> fed;           // catalog order
    QStringList emptyChannels; // catalog channels nothing fed, catalog order
    // For each of emptyChannels, up to three names of XMLTV channels that fed nothing and come
    // nearest to it, nearest first: what a map line could name.
    QList<QStringList> nearestNames;
    QList<Unused> unused; // XMLTV channels that fed nothing, document order
    QStringList weeks;    // week keys the guide covers, in order
    int duplicates = 0;   // (channel, start) pairs dropped as repeated
};

// Reads an XMLTV guide into listing weeks of the catalog channels and installs them. The guide
// is read completely before anything is written, so a guide that fails to read installs nothing.
// Programmes of channels that map to no catalog channel are counted and dropped as they come.
// When several XMLTV channels map to one catalog channel, one feeds it: the one the user's file
// names, else the one with the most programmes (the first of equals).
class XmltvImport final : private XmltvSink {
public:
    // Every week holding a programme becomes a folder; a real guide covers one to three, so a
    // guide with more weeks than this is refused rather than filling the store.
    static constexpr int maxWeeks = 16;
    // Programmes kept for mapped channels at most.
    static constexpr qsizetype maxProgrammes = 4 * 1000 * 1000;
    // Distinct XMLTV channels at most (a real guide has a few thousand).
    static constexpr qsizetype maxChannels = 100 * 1000;

    XmltvImport(const ChannelCatalog& catalog, const ChannelMapper& mapper, QTimeZone zone, XmltvLimits limits = {});

    // Reads the guide file (plain or gzip); false with errorText() when it cannot be used.
    bool readFile(const QString& path);
    bool read(QIODevice& device);

    const ImportReport& report() const { return m_report; }
    const ListingWeeks& weeks() const { return m_weeks; }
    bool anyMapped() const { return !m_report.fed.isEmpty(); }
    const QString& errorText() const { return m_error; }

    // Writes every week into a staging folder of the store, then puts them all in place, each
    // replacing an installed week of the same key: all of them or none. False with errorText()
    // saying what failed and which installed weeks were kept. The caller holds the store's writer
    // lock.
    bool install(const ScheduleStore& store);
    // Writes the listing files of the week of `monday` into an existing folder (a week the guide
    // does not cover gives files with headers only); false with errorText().
    bool writeWeek(QDate monday, const QString& folder);

private:
    struct Source {
        XmltvChannel channel;
        ChannelMatch match;
        int order = 0;
        int programmes = 0;
        std::vector<std::pair<std::int64_t, QString>> rows;
    };

    void channel(const XmltvChannel& channel) override;
    bool programme(XmltvProgramme&& programme) override;
    QString stopReason() const override { return m_sinkError; }
    Source* source(const QString& id);
    // The week folders in the store, by name; and the end of a failure's sentence naming them.
    static QStringList installedWeeks(const ScheduleStore& store);
    static QString keptWeeksText(const ScheduleStore& store);
    bool tooManyChannels();
    // Counts `bytes` more kept; false (with the sink's error set) past the limits' keptBytes.
    bool keep(qint64 bytes);
    bool finish();
    // Up to three names of `unused` channels nearest to `catalogName`.
    static QStringList nearestNames(const QString& catalogName, const QList<ImportReport::Unused>& unused);

    const ChannelCatalog& m_catalog;
    const ChannelMapper& m_mapper;
    XmltvLimits m_limits;
    ListingWeeks m_weeks;
    QHash<QString, Source> m_sources;
    int m_order = 0;
    qsizetype m_kept = 0;
    qint64 m_keptBytes = 0;
    ImportReport m_report;
    QString m_error;
    QString m_sinkError;
};

} // namespace qarlin
