#pragma once

// ReminderRecord: what the reminders have dealt with, kept in "reminded.txt" in the data folder,
// so that the desktop program and `qarlin-cli remind` never remind of one programme twice and a
// reminder missed while neither ran can be caught up later.
//
//   ReminderRecord record(dataFolder);
//   record.load();                                  // adds what the file holds
//   if (!record.holds(u"CCTV-1", start)) { remind(); record.add(u"CCTV-1", start); }
//   record.advanceTo(now);                          // reminding was current up to now
//   record.save();
//
// It holds one instant, `through`: every booked programme that starts before it has been dealt
// with (reminded, or reported as missed); and the programmes reminded (channel and start) that
// still matter: those starting less than a day before `through`, or later (a reminder that came
// ahead of its start). It also keeps the reminders put off ("稍后提醒", `Snooze`): each is due
// again at its instant, whichever program reminds then, and once it came it is marked done, so
// neither program nor a restart shows it twice. The file is small text, rewritten whole through a temporary file and a
// rename; a save first adds what the file holds by then, so two programs saving in turn lose
// nothing of each other's. Safe to use from several threads.

#include "core/platform/NotificationScheduler.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace qarlin {

class ReminderRecord final {
public:
    static constexpr QStringView fileName = u"reminded.txt";
    // How long before `through` a reminded programme is still kept (a clock set back meets it).
    static constexpr std::int64_t keptBeforeThrough = 86400;

    explicit ReminderRecord(QString dataFolder);
    ReminderRecord(const ReminderRecord&) = delete;
    ReminderRecord& operator=(const ReminderRecord&) = delete;

    QString filePath() const { return m_path; }

    // Adds what the file holds (a missing file adds nothing; lines it cannot read are skipped).
    // True when that changed the record: another program noted something since.
    bool load();
    // Writes the record, merged with the file as it is now; false when it could not be written
    // (the file is then as it was).
    bool save();

    // Nothing before the first reminder or catch-up.
    std::optional<std::int64_t> through() const;
    // Moves `through` up to `instant` (never back).
    void advanceTo(std::int64_t instant);
    bool holds(QStringView channel, std::int64_t start) const;
    void add(QStringView channel, std::int64_t start);

    // A reminder of `programme` put off until `due`.
    struct Snooze {
        std::int64_t due = 0;
        RemindedProgramme programme;
        bool done = false; // it has come
        friend bool operator==(const Snooze&, const Snooze&) = default;
    };
    void addSnooze(std::int64_t due, const RemindedProgramme& programme);
    // The snoozes that have not come yet, earliest first.
    std::vector<Snooze> pendingSnoozes() const;
    void finishSnooze(std::int64_t due, const RemindedProgramme& programme);

    // The file's text for a state, and the state a text gives; used by load and save.
    struct State {
        std::optional<std::int64_t> through;
        std::set<std::pair<std::int64_t, QString>> reminded;               // (start, channel)
        using SnoozeKey = std::tuple<std::int64_t, std::int64_t, QString>; // (due, start, channel)
        std::map<SnoozeKey, Snooze> snoozes;
        friend bool operator==(const State&, const State&) = default;
    };
    static QByteArray serialise(const State& state);
    static State parse(const QByteArray& text);

private:
    // Adds `other` into m_state and drops what no longer matters; under m_mutex.
    void merge(const State& other);
    void prune();

    const QString m_path;
    mutable std::mutex m_mutex; // m_state
    std::mutex m_saveMutex;     // one save at a time (they share the temporary file)
    State m_state;
};

} // namespace qarlin
