#include "core/booking/ReminderRecord.h"

#include "core/platform/ReplaceFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

constexpr QByteArrayView header = "Qarlin reminder record 1";
constexpr QByteArrayView throughKey = "through";
constexpr QByteArrayView remindedKey = "reminded";

std::optional<std::int64_t> readInstant(QByteArrayView text) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

// The desktop program and qarlin-cli each write through a temporary file of their own, so the
// two never write into one at the moment one hands over to the other.
QString temporaryPath(const QString& path) {
    const QString program = QCoreApplication::applicationName();
    return path + u".new"_s + (program.isEmpty() ? QString() : u'-' + program);
}

} // namespace

ReminderRecord::ReminderRecord(QString dataFolder) : m_path(dataFolder + u'/' + fileName) {}

QByteArray ReminderRecord::serialise(const State& state) {
    QByteArray text = header.toByteArray() + '\n';
    if (state.through)
        text += throughKey.toByteArray() + ' ' + QByteArray::number(*state.through) + '\n';
    for (const auto& [start, channel] : state.reminded)
        text += remindedKey.toByteArray() + ' ' + QByteArray::number(start) + ' ' + channel.toUtf8() + '\n';
    return text;
}

ReminderRecord::State ReminderRecord::parse(const QByteArray& text) {
    State state;
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.front() != header)
        return state;
    for (const QByteArray& line : lines) {
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QByteArrayView key = QByteArrayView(line).first(space);
        const QByteArrayView rest = QByteArrayView(line).sliced(space + 1);
        if (key == throughKey) {
            if (const std::optional<std::int64_t> instant = readInstant(rest))
                state.through = std::max(state.through.value_or(*instant), *instant);
        } else if (key == remindedKey) {
            // The channel is the rest of the line: a display name may hold blanks.
            const qsizetype gap = rest.indexOf(' ');
            if (gap <= 0 || gap + 1 == rest.size())
                continue;
            if (const std::optional<std::int64_t> start = readInstant(rest.first(gap)))
                state.reminded.emplace(*start, QString::fromUtf8(rest.sliced(gap + 1)));
        }
    }
    return state;
}

void ReminderRecord::merge(const State& other) {
    if (other.through)
        m_state.through = std::max(m_state.through.value_or(*other.through), *other.through);
    m_state.reminded.insert(other.reminded.begin(), other.reminded.end());
    prune();
}

void ReminderRecord::prune() {
    if (!m_state.through)
        return;
    const std::int64_t keepFrom = *m_state.through - keptBeforeThrough;
    std::erase_if(m_state.reminded, [keepFrom](const auto& entry) { return entry.first < keepFrom; });
}

void ReminderRecord::load() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const State stored = parse(file.readAll());
    std::lock_guard<std::mutex> guard(m_mutex);
    merge(stored);
}

bool ReminderRecord::save() {
    std::lock_guard<std::mutex> saving(m_saveMutex);
    load();
    QByteArray text;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        text = serialise(m_state);
    }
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
    m_state.reminded.emplace(start, channel.toString());
}

} // namespace qarlin
