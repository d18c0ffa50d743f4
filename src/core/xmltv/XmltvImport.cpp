/*
 * Collects a guide's channels and programmes while XmltvReader reads it, decides which guide
 * channel feeds each catalog channel, and installs the resulting weeks. channel() and programme()
 * are the reader's callbacks and fill m_sources, keyed by guide id. finish() then picks the
 * feeders, puts their rows into m_weeks and fills m_report. A limit hit inside a callback is held
 * in m_sinkError until finish() reports it. install() writes what finish() gathered, so a
 * successful read has to come first; finish() adds to the weeks and the report without clearing
 * them, so one object serves one guide.
 */
#include "core/xmltv/XmltvImport.h"

#include "core/platform/TextScan.h"
#include "core/platform/TreeRemover.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ScheduleStore.h"
#include "core/schedule/WeekInstaller.h"

#include <QDir>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <tuple>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// Which of two sources of one catalog channel feeds it: the user's choice, then the one with
// more programmes, then the earlier one.
bool feedsBefore(ChannelMatch::Source a, int aCount, int aOrder, ChannelMatch::Source b, int bCount, int bOrder) {
    // Only BuiltIn ranks behind; a channel the user mapped with 3 programmes beats a built-in
    // match with 300.
    const auto rank = [](ChannelMatch::Source source) { return source == ChannelMatch::Source::BuiltIn ? 1 : 0; };
    if (rank(a) != rank(b))
        return rank(a) < rank(b);
    if (aCount != bCount)
        return aCount > bCount;
    // Order numbers differ between sources, so two sources never tie.
    return aOrder < bOrder;
}

} // namespace

XmltvImport::XmltvImport(const ChannelCatalog& catalog, const ChannelMapper& mapper, QTimeZone zone, XmltvLimits limits)
    : m_catalog(catalog), m_mapper(mapper), m_limits(limits), m_weeks(std::move(zone)) {}

// Charges bytes to the budget before they are stored. A refused charge stays in the total, so once
// the limit is passed later charges are refused too, and the first message is kept.
bool XmltvImport::keep(qint64 bytes) {
    m_keptBytes += bytes;
    if (m_keptBytes <= m_limits.keptBytes)
        return true;
    if (m_sinkError.isEmpty())
        m_sinkError = u"the guide's channels and programmes of catalog channels take more than "_s +
                      XmltvReader::sizeText(m_limits.keptBytes) + u" to keep"_s;
    return false;
}

namespace {

qint64 bytesOf(const QString& text) {
    // A QString holds UTF-16 units of two bytes, so "CCTV1" counts as 10 bytes.
    return text.size() * qint64{sizeof(QChar)};
}

qint64 bytesOf(const XmltvChannel& channel) {
    qint64 bytes = bytesOf(channel.id);
    for (const QString& name : channel.displayNames)
        bytes += bytesOf(name);
    return bytes;
}

} // namespace

// Asked only before a new id is inserted: with maxChannels sources already held, the next new one
// is refused, while known ids go on being served.
bool XmltvImport::tooManyChannels() {
    if (m_sources.size() < maxChannels)
        return false;
    m_sinkError = u"the guide has more than "_s + QString::number(maxChannels) + u" channels"_s;
    return true;
}

// Finds the source of a guide id or makes one; null means a limit was hit and m_sinkError says
// which. The pointer leads into the hash and holds only until the next insertion, so callers use
// it at once.
XmltvImport::Source* XmltvImport::source(const QString& id) {
    auto found = m_sources.find(id);
    if (found == m_sources.end()) {
        if (tooManyChannels())
            return nullptr;
        // A programme of a channel the guide did not declare: its id alone may still map.
        if (!keep(qint64{sizeof(Source)} + bytesOf(id)))
            return nullptr;
        Source fresh;
        fresh.channel.id = id;
        fresh.match = m_mapper.match(id, {});
        fresh.order = m_order++;
        found = m_sources.insert(id, std::move(fresh));
    }
    return &*found;
}

void XmltvImport::channel(const XmltvChannel& channel) {
    // Past a limit nothing more is kept; the next programme stops the reading.
    if (!m_sinkError.isEmpty())
        return;
    auto found = m_sources.find(channel.id);
    if (found != m_sources.end()) {
        // A repeated declaration adds its names; the first one's place stays.
        for (const QString& name : channel.displayNames)
            if (!found->channel.displayNames.contains(name) && keep(bytesOf(name)))
                found->channel.displayNames.append(name);
        // Matched again because the added names can change the outcome. This also serves an id
        // first met in a programme, which was matched without any names.
        found->match = m_mapper.match(channel.id, found->channel.displayNames);
        return;
    }
    // The channel count is tested first, so a channel refused for it is not charged.
    if (tooManyChannels() || !keep(qint64{sizeof(Source)} + bytesOf(channel)))
        return;
    Source fresh;
    fresh.channel = channel;
    fresh.match = m_mapper.match(channel.id, channel.displayNames);
    fresh.order = m_order++;
    m_sources.insert(channel.id, std::move(fresh));
}

// Returns false when reading should stop: a limit was hit, here or in an earlier callback. A
// programme of an unmapped channel is no failure and returns true.
bool XmltvImport::programme(XmltvProgramme&& programme) {
    if (!m_sinkError.isEmpty())
        return false;
    Source* from = source(programme.channel);
    if (from == nullptr)
        return false;
    // Counted before the mapping test, so the report can give a number for unused channels as
    // well.
    ++from->programmes;
    // Unmapped channels leave only that count; their rows are not stored and use none of the
    // budget.
    if (!from->match.isMapped())
        return true;
    // Exactly maxProgrammes rows are accepted; the next one fails.
    if (++m_kept > maxProgrammes) {
        m_sinkError =
            u"the guide has more than "_s + QString::number(maxProgrammes) + u" programmes of catalog channels"_s;
        return false;
    }
    // The title has to be measured before the move below, which takes its text away.
    if (!keep(qint64{sizeof(decltype(Source::rows)::value_type)} + bytesOf(programme.title)))
        return false;
    from->rows.emplace_back(programme.start, std::move(programme.title));
    return true;
}

// The importer hands itself to the reader as the receiver, so m_sources is filled by the time the
// reader returns and finish() can work on the whole guide.
bool XmltvImport::readFile(const QString& path) {
    XmltvReader reader(m_limits);
    if (!reader.readFile(path, *this)) {
        m_error = reader.errorText();
        return false;
    }
    return finish();
}

bool XmltvImport::read(QIODevice& device) {
    XmltvReader reader(m_limits);
    if (!reader.read(device, *this)) {
        m_error = reader.errorText();
        return false;
    }
    return finish();
}

bool XmltvImport::finish() {
    if (!m_sinkError.isEmpty()) {
        m_error = m_sinkError;
        return false;
    }
    // A QHash has no useful iteration order, so the sources are sorted by m_order; the report then
    // follows the document. The pointers hold because nothing is inserted into m_sources from here
    // on.
    std::vector<const Source*> ordered;
    ordered.reserve(static_cast<std::size_t>(m_sources.size()));
    for (const Source& source : std::as_const(m_sources))
        ordered.push_back(&source);
    std::sort(ordered.begin(), ordered.end(), [](const Source* a, const Source* b) { return a->order < b->order; });

    // The feeder of every catalog channel that anything maps to.
    QHash<QString, const Source*> feeders;
    for (const Source* source : ordered) {
        if (!source->match.isMapped())
            continue;
        // operator[] creates a null entry for a catalog name met for the first time, and the
        // reference lets the loop replace the feeder in place.
        const Source*& feeder = feeders[source->match.catalogName];
        if (feeder == nullptr || feedsBefore(source->match.source, source->programmes, source->order,
                                             feeder->match.source, feeder->programmes, feeder->order))
            feeder = source;
    }
    const auto nameOf = [](const Source& source) {
        return source.channel.displayNames.isEmpty() ? QString() : source.channel.displayNames.constFirst();
    };

    m_catalog.forEachChannel([&](const Channel& channel) {
        const Source* feeder = feeders.value(channel.displayName);
        // There is no fallback to a second source: a channel the user mapped that brought no
        // programmes still wins over a built-in match, and the catalog channel is reported empty.
        if (feeder == nullptr || feeder->rows.empty()) {
            m_report.emptyChannels.append(channel.displayName);
            return;
        }
        int added = 0;
        for (const auto& [start, title] : feeder->rows) {
            // A second row with the same start is refused by ListingWeeks and counted as a
            // duplicate, so `added` is the number of rows that went in.
            if (m_weeks.add(channel.displayName, start, title))
                ++added;
            else
                ++m_report.duplicates;
        }
        m_report.fed.append({channel.displayName, feeder->channel.id, nameOf(*feeder), added});
    });

    // Explains every source that fed nothing. The order of the tests matters: the feeder lookup
    // uses catalogName, which is of use only once the match is known to be mapped. A feeder with
    // rows reaches the final else and is not listed.
    for (const Source* source : ordered) {
        QString reason;
        const ChannelMatch& match = source->match;
        if (match.ignored)
            reason = u"ignored by the mapping file"_s;
        else if (match.isAmbiguous())
            reason = u"ambiguous: "_s + match.candidates.join(u", "_s);
        else if (!match.isMapped())
            reason = u"no catalog channel"_s;
        else if (feeders.value(match.catalogName) != source)
            reason = u"another channel feeds "_s + match.catalogName;
        else if (source->rows.empty())
            reason = u"no programmes for "_s + match.catalogName;
        else
            continue;
        const bool unmatched = !match.ignored && !match.isAmbiguous() && !match.isMapped();
        m_report.unused.append({source->channel.id, nameOf(*source), reason, source->programmes, unmatched});
    }

    // Runs after the loop above because the suggestions are picked from the finished list of
    // unused channels.
    for (const QString& empty : std::as_const(m_report.emptyChannels))
        m_report.nearestNames.append(nearestNames(empty, m_report.unused));

    const QList<QDate> mondays = m_weeks.mondays();
    // Only weeks that hold a programme count, so a gap between the first and last week named in
    // the message adds nothing.
    if (mondays.size() > maxWeeks) {
        m_error = u"the guide spans "_s + QString::number(mondays.size()) + u" weeks ("_s +
                  ScheduleStore::weekKey(mondays.constFirst()) + u" to "_s +
                  ScheduleStore::weekKey(mondays.constLast()) + u"); at most "_s + QString::number(maxWeeks) +
                  u" are imported"_s;
        return false;
    }
    for (const QDate& monday : mondays)
        m_report.weeks.append(ScheduleStore::weekKey(monday));
    return true;
}

QStringList XmltvImport::nearestNames(const QString& catalogName, const QList<ImportReport::Unused>& unused) {
    constexpr qsizetype most = 3;
    const QString key = ChannelMapper::normalise(catalogName);
    // (not related, distance, document order): a name that holds the other comes first; others
    // only when they carry the same numbers and at most a third of the name differs, so that
    // "CCTV4" is offered for "CCTV-4（亚洲）" but not for "CCTV-2".
    const auto digitsOf = [](const QString& text) {
        // Keeps the digits in their order, so "CCTV13" gives "13" and differs from the "1" of
        // "CCTV1".
        QString digits;
        for (const QChar c : text)
            if (isAsciiDigit(c))
                digits.append(c);
        return digits;
    };
    const QString keyDigits = digitsOf(key);
    std::vector<std::tuple<int, int, int, QString>> ranked;
    QStringList seen;
    for (const ImportReport::Unused& channel : unused) {
        const QString name = channel.xmltvName.isEmpty() ? channel.xmltvId : channel.xmltvName;
        const QString normalised = ChannelMapper::normalise(name);
        // Spellings that normalise alike are offered once, in the form met first.
        if (normalised.isEmpty() || seen.contains(normalised))
            continue;
        seen.append(normalised);
        // A single character is contained in too many names to mean anything, so the guide's name
        // needs at least two to count as held by the catalog's.
        const bool related = normalised.contains(key) || (normalised.size() >= 2 && key.contains(normalised));
        const int distance = editDistance(key, normalised);
        // The division rounds down: a key of 5 characters allows a distance of 1, one of 2
        // characters allows none. The position in `ranked` settles ties, so the names themselves
        // are never compared.
        if (related || (digitsOf(normalised) == keyDigits && distance <= key.size() / 3))
            ranked.emplace_back(related ? 0 : 1, distance, static_cast<int>(ranked.size()), name);
    }
    std::sort(ranked.begin(), ranked.end());
    QStringList names;
    for (qsizetype i = 0; i < std::min<qsizetype>(most, static_cast<qsizetype>(ranked.size())); ++i)
        names.append(std::get<3>(ranked[static_cast<std::size_t>(i)]));
    return names;
}

QStringList XmltvImport::installedWeeks(const ScheduleStore& store) {
    return QDir(store.programsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Reads the programs folder when called, so the sentence tells what is on disk at that moment.
QString XmltvImport::keptWeeksText(const ScheduleStore& store) {
    const QStringList weeks = installedWeeks(store);
    if (weeks.isEmpty())
        return u"; nothing was installed"_s;
    return u"; nothing was installed, and the installed weeks stay as they were ("_s + weeks.join(u", "_s) + u')';
}

bool XmltvImport::writeWeek(QDate monday, const QString& folder) {
    return m_weeks.writeWeek(m_catalog, monday, folder, &m_error);
}

bool XmltvImport::install(const ScheduleStore& store) {
    const WeekInstaller installer(store);
    installer.removeLeftovers();
    // Every week is written before any goes in: a full disk stops the import with the store as
    // it was.
    std::vector<WeekInstaller::StagedWeek> staged;
    // Removes the staging folders made so far. It runs before keptWeeksText() builds the message,
    // since that lists the folders it finds.
    const auto discardStaged = [&staged] {
        for (const WeekInstaller::StagedWeek& week : staged)
            TreeRemover::remove(week.staging);
    };
    for (const QDate& monday : m_weeks.mondays()) {
        const QString staging = installer.makeStagingFolder();
        if (staging.isEmpty()) {
            discardStaged();
            m_error = u"cannot make a folder in "_s + store.programsFolder() + keptWeeksText(store);
            return false;
        }
        // Recorded before it is written, so a half-written folder is discarded as well when
        // writeWeek() fails.
        staged.push_back({staging, ScheduleStore::weekKey(monday)});
        // No kept folder is passed, so days the guide has nothing for are written with their
        // headers only.
        if (!m_weeks.writeWeek(m_catalog, monday, staging, &m_error)) {
            discardStaged();
            m_error += keptWeeksText(store);
            return false;
        }
    }
    const WeekInstaller::BatchOutcome outcome = installer.installAll(staged);
    if (outcome.installed)
        return true;
    // outcome.error is used as an errno value; strerror() answers in the locale's encoding, hence
    // fromLocal8Bit().
    m_error = u"cannot install the week "_s + outcome.failedKey + u" into "_s + store.programsFolder() + u": "_s +
              QString::fromLocal8Bit(std::strerror(outcome.error));
    // If the batch was rolled back, the message says that the old weeks stand; otherwise it lists
    // what the folder holds now, as old and new weeks may be mixed.
    m_error += outcome.restored ? keptWeeksText(store)
                                : u"; the weeks moved in before it could not all be taken out again, so "
                                  u"programs/ now holds "_s +
                                      installedWeeks(store).join(u", "_s);
    return false;
}

} // namespace qarlin
