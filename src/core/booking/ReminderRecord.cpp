/*
 * Turns reminder state into lines of text and back, and merges what two programs each know. load
 * parses the file into a separate State and folds it into m_state through merge, which ends in
 * prune; save runs load first, then serialises the result and hands it to replaceFile. m_mutex
 * guards m_state and is not recursive, so merge and prune expect it held and lock nothing
 * themselves. The other changes stay in memory until a save.
 */
#include "core/booking/ReminderRecord.h"

#include "core/platform/ReplaceFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// parse compares the whole first line with this text, so changing it makes files already written
// read as empty.
constexpr QByteArrayView header = "Qarlin reminder record 1";
// Keys hold no blank, because parse cuts each line at its first one.
constexpr QByteArrayView throughKey = "through";
constexpr QByteArrayView remindedKey = "reminded";
constexpr QByteArrayView snoozedKey = "snoozed";

// Text that is not a number or does not fit 64 bits gives nullopt, so a caller can tell it from a
// real instant 0.
std::optional<std::int64_t> readInstant(QByteArrayView text) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

// The desktop program and qarlin-cli each write through a temporary file of their own, so the
// two never write into one at the moment one hands over to the other.
QString temporaryPath(const QString& path) {
    const QString program = QCoreApplication::applicationName();
    // The suffix goes on the full path, so the temporary file lies beside the record:
    // "reminded.txt" becomes "reminded.txt.new", plus "-" and the program name if there is one.
    return path + u".new"_s + (program.isEmpty() ? QString() : u'-' + program);
}

// The due instant comes first so that the map iterates in due order, which pendingSnoozes relies
// on. End, title and time text are not part of the key.
ReminderRecord::State::SnoozeKey snoozeKey(std::int64_t due, const RemindedProgramme& programme) {
    return {due, programme.start, programme.channel};
}

// "snoozed DUE START UNTIL DONE CHANNEL\tTIME\tTITLE": names may hold blanks, never tabs (a
// listing line separates its time and title by one).
QByteArray snoozeLine(const ReminderRecord::Snooze& snooze) {
    const RemindedProgramme& p = snooze.programme;
    return snoozedKey.toByteArray() + ' ' + QByteArray::number(snooze.due) + ' ' + QByteArray::number(p.start) + ' ' +
           QByteArray::number(p.until) + ' ' + (snooze.done ? '1' : '0') + ' ' + p.channel.toUtf8() + '\t' +
           p.timeText.toUtf8() + '\t' + p.title.toUtf8() + '\n';
}

std::optional<ReminderRecord::Snooze> readSnooze(QByteArrayView rest) {
    const QList<QByteArray> fields = rest.toByteArray().split(' ');
    // With five fields there are at least four blanks, which also keeps the slice below within the
    // line.
    if (fields.size() < 5)
        return std::nullopt;
    const std::optional<std::int64_t> due = readInstant(fields[0]);
    const std::optional<std::int64_t> start = readInstant(fields[1]);
    const std::optional<std::int64_t> until = readInstant(fields[2]);
    if (!due || !start || !until || (fields[3] != "0" && fields[3] != "1"))
        return std::nullopt;
    // The names are the rest of the line after the fourth blank.
    qsizetype namesAt = 0;
    // Each field counts with its blank: three ten-digit instants and the flag give 11 + 11 + 11 +
    // 2 = 35, where the channel begins.
    for (int i = 0; i < 4; ++i)
        namesAt += fields[i].size() + 1;
    const QList<QByteArray> names = rest.sliced(namesAt).toByteArray().split('\t');
    // An extra or missing tab rejects the line, as does an empty channel; an empty time or title
    // is accepted.
    if (names.size() != 3 || names[0].isEmpty())
        return std::nullopt;
    return ReminderRecord::Snooze{
        *due,
        {QString::fromUtf8(names[0]), QString::fromUtf8(names[1]), QString::fromUtf8(names[2]), *start, *until},
        fields[3] == "1"};
}

} // namespace

ReminderRecord::ReminderRecord(QString dataFolder) : m_path(dataFolder + u'/' + fileName) {}

QByteArray ReminderRecord::serialise(const State& state) {
    QByteArray text = header.toByteArray() + '\n';
    if (state.through)
        text += throughKey.toByteArray() + ' ' + QByteArray::number(*state.through) + '\n';
    for (const auto& [start, channel] : state.reminded)
        text += remindedKey.toByteArray() + ' ' + QByteArray::number(start) + ' ' + channel.toUtf8() + '\n';
    for (const auto& [key, snooze] : state.snoozes)
        text += snoozeLine(snooze);
    return text;
}

ReminderRecord::State ReminderRecord::parse(const QByteArray& text) {
    State state;
    const QList<QByteArray> lines = text.split('\n');
    // Empty text also ends here, since split then gives one empty line.
    if (lines.isEmpty() || lines.front() != header)
        return state;
    for (const QByteArray& line : lines) {
        const qsizetype space = line.indexOf(' ');
        // Skips the empty piece after the last newline. The header passes this test, but its first
        // word matches no key.
        if (space < 0)
            continue;
        const QByteArrayView key = QByteArrayView(line).first(space);
        const QByteArrayView rest = QByteArrayView(line).sliced(space + 1);
        if (key == throughKey) {
            // Of several such lines the latest instant wins, whatever their order.
            if (const std::optional<std::int64_t> instant = readInstant(rest))
                state.through = std::max(state.through.value_or(*instant), *instant);
        } else if (key == remindedKey) {
            // The channel is the rest of the line: a display name may hold blanks.
            const qsizetype gap = rest.indexOf(' ');
            // Drops a line with no second blank, an empty start or an empty channel.
            if (gap <= 0 || gap + 1 == rest.size())
                continue;
            if (const std::optional<std::int64_t> start = readInstant(rest.first(gap)))
                state.reminded.emplace(*start, QString::fromUtf8(rest.sliced(gap + 1)));
        } else if (key == snoozedKey) {
            if (std::optional<Snooze> snooze = readSnooze(rest)) {
                // A new key gets a default entry with done false; a repeated one finds the earlier
                // entry. The flags are combined before the overwrite, so a done snooze stays done
                // whichever line comes first.
                Snooze& kept = state.snoozes[snoozeKey(snooze->due, snooze->programme)];
                const bool done = kept.done || snooze->done;
                kept = std::move(*snooze);
                kept.done = done;
            }
        }
    }
    return state;
}

// Takes the later instant, the union of the entries and either done flag, so merging the same
// state again changes nothing.
void ReminderRecord::merge(const State& other) {
    if (other.through)
        m_state.through = std::max(m_state.through.value_or(*other.through), *other.through);
    m_state.reminded.insert(other.reminded.begin(), other.reminded.end());
    // A snooze that came in either stays done: the other program must not show it again.
    for (const auto& [key, snooze] : other.snoozes) {
        // emplace leaves an existing entry alone, so this side's programme texts stay and only the
        // flag is taken over.
        const auto [it, added] = m_state.snoozes.emplace(key, snooze);
        if (!added)
            it->second.done = it->second.done || snooze.done;
    }
    prune();
}

void ReminderRecord::prune() {
    if (!m_state.through)
        return;
    // With through at 200000, keepFrom is 113600: a programme starting at 113600 stays, one at
    // 113599 goes.
    const std::int64_t keepFrom = *m_state.through - keptBeforeThrough;
    std::erase_if(m_state.reminded, [keepFrom](const auto& entry) { return entry.first < keepFrom; });
    // Kept until its programme ended a day before `through`, done or not, so that a merge with an
    // older file cannot bring it back as still to come.
    std::erase_if(m_state.snoozes, [keepFrom](const auto& entry) {
        const Snooze& snooze = entry.second;
        // The later of the two counts, so a snooze due after its programme's end is not dropped
        // early.
        return std::max(snooze.due, snooze.programme.until) < keepFrom;
    });
}

bool ReminderRecord::load() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const State stored = parse(file.readAll());
    // The file is read and parsed before locking, so other threads do not wait for the disk.
    std::lock_guard<std::mutex> guard(m_mutex);
    const State before = m_state;
    merge(stored);
    // Compared after pruning, so outdated entries that the file still holds do not count as news.
    return !(m_state == before);
}

bool ReminderRecord::save() {
    std::lock_guard<std::mutex> saving(m_saveMutex);
    // Must run before m_mutex is taken here, because load locks it itself. The lock order is
    // m_saveMutex, then m_mutex.
    load();
    QByteArray text;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        text = serialise(m_state);
    }
    // Written from the copied text with m_mutex released, so holds and add need not wait for the
    // write.
    return replaceFile(m_path, temporaryPath(m_path), text);
}

std::optional<std::int64_t> ReminderRecord::through() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state.through;
}

void ReminderRecord::advanceTo(std::int64_t instant) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_state.through && *m_state.through >= instant)
        return;
    m_state.through = instant;
    prune();
}

bool ReminderRecord::holds(QStringView channel, std::int64_t start) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Entries are few; a view is compared without making a key.
    for (auto it = m_state.reminded.lower_bound({start, QString()}); it != m_state.reminded.end() && it->first == start;
         ++it)
        if (QStringView(it->second) == channel)
            return true;
    return false;
}

void ReminderRecord::add(QStringView channel, std::int64_t start) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Adding a pair already in the set changes nothing.
    m_state.reminded.emplace(start, channel.toString());
}

} // namespace qarlin

namespace qarlin {

void ReminderRecord::addSnooze(std::int64_t due, const RemindedProgramme& programme) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_state.snoozes.insert_or_assign(snoozeKey(due, programme), Snooze{due, programme, false});
}

// Returns copies, so the caller can use them after the lock is released.
std::vector<ReminderRecord::Snooze> ReminderRecord::pendingSnoozes() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    std::vector<Snooze> pending;
    for (const auto& [key, snooze] : m_state.snoozes) // ordered by due instant
        if (!snooze.done)
            pending.push_back(snooze);
    return pending;
}

void ReminderRecord::finishSnooze(std::int64_t due, const RemindedProgramme& programme) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_state.snoozes.find(snoozeKey(due, programme));
    // Flagged rather than erased: the file may still list the snooze as pending, and the merge in
    // save would bring it back. An unknown key is ignored.
    if (found != m_state.snoozes.end())
        found->second.done = true;
}

} // namespace qarlin
