#pragma once

// WeekDetails: the programme details of one installed week, kept in a side file of the week
// folder beside the listing files, which stay as they are. Nothing is read until a question is
// asked, so the lists show without it, and a week without the file has no details.
//
//   const std::shared_ptr<const WeekDetails> details = WeekDetails::inFolder(weekFolder);
//   if (const std::optional<ProgramDetails> found = details->find(u"CCTV-1", 0, u"19:00"))
//       show(found->description);
//   details->forEach([](const WeekDetails::Entry& entry) { ... });   // file order
//
// A row finds its details by its channel's display name, the day list it stands in (0 = Monday)
// and its time text: "19:00" and "19:00:00" name the same row.
//
// The file is UTF-8 text, one programme a line after the first line "qarlin-details<TAB>1":
//   channel <TAB> day 1-7 <TAB> time <TAB> duration in seconds or nothing <TAB> sub-title <TAB>
//   description <TAB> episode notation <TAB> episode <TAB> rating notation <TAB> rating
//   [<TAB> category]…
// Texts escape "\\", tab ("\t"), line feed ("\n") and carriage return ("\r"). A line that does
// not read so is skipped; a file with another first line, or larger than maxFileBytes, is read as
// empty. Of two lines for one row the first counts.

#include "core/schedule/ProgramDetails.h"
#include "core/schedule/ProgramEntry.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qarlin {

struct Channel;

class WeekDetails final {
public:
    static constexpr QStringView fileName = u"details.tsv";
    // Larger than any week's details an import writes (it keeps 64 MiB at most while it reads).
    static constexpr qint64 maxFileBytes = qint64{256} << 20;
    // A stop later than this after the start is not believed.
    static constexpr std::int64_t maxDuration = std::int64_t{7} * 86400;

    // The names the side file and its temporaries take in a week folder: a downloaded archive's
    // members of these names are not installed.
    static bool isReservedName(QStringView bareName);

    // One row's details, as written and as handed out.
    struct Entry {
        QString channel;
        int dayIndex = 0; // 0 = Monday
        QString timeText;
        ProgramDetails details;
    };

    // The file's bytes for these rows (rows without details are left out).
    static QByteArray encode(const std::vector<Entry>& entries);

    // The details of the week folder `folder` ("…/programs/<key>/", with or without the final
    // "/"); the file is read at the first question.
    static std::shared_ptr<const WeekDetails> inFolder(const QString& folder);
    // The details the bytes hold, read at once.
    static std::shared_ptr<const WeekDetails> fromBytes(QByteArray bytes);

    WeekDetails(const WeekDetails&) = delete;
    WeekDetails& operator=(const WeekDetails&) = delete;

    std::optional<ProgramDetails> find(QStringView channel, int dayIndex, QStringView timeText) const;
    // The details of a row of the channel's day list `dayIndex`.
    std::optional<ProgramDetails> find(const Channel& channel, int dayIndex, const ProgramEntry& row) const;
    // When that row's programme leaves the air, when the details say.
    std::optional<std::int64_t> stopOf(const Channel& channel, int dayIndex, const ProgramEntry& row) const;

    // Every row's details in file order.
    void forEach(const std::function<void(const Entry&)>& visit) const;
    // Rows with details.
    qsizetype size() const;

    // Seconds after midnight of "HH:MM" or "HH:MM:SS" (hours up to 47, as listings write past
    // midnight); nothing for other texts.
    static std::optional<int> secondOfDay(QStringView timeText);

private:
    struct Key {
        QString channel;
        int dayIndex = 0;
        int second = 0;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed) {
            return qHashMulti(seed, key.channel, key.dayIndex, key.second);
        }
    };
    struct Line {
        qsizetype offset = 0;
        qsizetype length = 0;
        std::optional<std::int64_t> duration;
    };

    explicit WeekDetails(QString path) : m_path(std::move(path)) {}
    void load() const;
    void index() const;
    const Line* line(QStringView channel, int dayIndex, QStringView timeText) const;
    // The line's fields; false when it does not read as a record.
    bool decode(const Line& line, Entry& entry) const;

    QString m_path;
    mutable std::once_flag m_loaded;
    mutable QByteArray m_bytes;
    mutable QHash<Key, Line> m_lines;
    mutable std::vector<Line> m_order; // file order, first line of each row only
};

} // namespace qarlin
