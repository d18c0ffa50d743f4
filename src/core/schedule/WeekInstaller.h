#pragma once

#include <QString>

namespace qarlin {

class ScheduleStore;

// Puts a prepared week folder into the store as a whole: the folder is made beside the weeks
// (inside programs/, so the move is one rename inside one file system) and then renamed to
// programs/<week key>, or exchanged with the installed folder of that key in one step. A week
// folder is never seen half-written. Callers hold the store's writer lock around their use.
class WeekInstaller final {
public:
    enum class Outcome {
        Installed, // the week is in the store now (new or replacing the old one)
        Kept,      // a folder of that week exists and replacing was not asked for
        Failed,    // a rename failed; the store is as it was
    };

    explicit WeekInstaller(const ScheduleStore& store);

    // Prefix of the staging folders inside programs/ (hidden, so no week listing sees them).
    static inline constexpr char16_t stagingPrefix[] = u".showtime-";

    // A fresh, private, empty folder inside programs/ (created when missing); empty on failure.
    QString makeStagingFolder() const;
    // Removes staging folders that runs cut off have left behind. Only while holding the writer
    // lock: a staging folder of a running installation would go too.
    void removeLeftovers() const;
    // Moves `staging` to programs/<key>. An installed folder of that key is exchanged for it when
    // `replace`, else kept. The staging folder (or the old week it was exchanged for) is removed
    // in every case, except that with `replacedWeek` given an exchanged old week stays where the
    // staging folder was, named there, for the caller to remove.
    Outcome install(const QString& staging, const QString& key, bool replace, QString* replacedWeek = nullptr) const;

private:
    const ScheduleStore& m_store;
};

} // namespace qarlin
