#pragma once

#include <QString>

#include <vector>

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

    // A week written into a staging folder, to go to programs/<key>.
    struct StagedWeek {
        QString staging;
        QString key;
    };
    // How installAll ended.
    struct BatchOutcome {
        bool installed = false; // every week is in the store now
        QString failedKey;      // else the week whose move failed ...
        int error = 0;          // ... with its errno
        bool restored = true;   // and whether the weeks moved in before it were all put back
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
    // Moves every staged week to programs/<key>, each replacing an installed week of that key, so
    // that the store ends with all of them or none: when a move fails, the weeks moved in before
    // it go back out (an old week they replaced returns to its place). The staging folders, and
    // the old weeks replaced when all went in, are removed in every case.
    BatchOutcome installAll(const std::vector<StagedWeek>& weeks) const;

private:
    const ScheduleStore& m_store;
};

} // namespace qarlin
