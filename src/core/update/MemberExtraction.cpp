#include "core/update/MemberExtraction.h"

#include "core/schedule/WeekDetails.h"
#include "core/update/ArchiveReader.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

struct WantedMember {
    int index = 0;
    QString bareName;
};

// Members inside a folder land under their bare names; top-level members and folders ("dir/",
// "dir/.", "dir/..") are skipped.
QString bareNameOf(const QString& memberName) {
    const qsizetype slash = memberName.lastIndexOf(u'/');
    const QString bare = slash < 0 ? QString() : memberName.sliced(slash + 1);
    return bare == u"." || bare == u".." ? QString() : bare;
}

// The first failure of the readers working at once.
class FailureLog final {
public:
    void note(const ArchiveReader& reader, ArchiveResult result, const QString& member) {
        const std::lock_guard lock(m_mutex);
        if (m_first.result == archiveOk)
            m_first = {result, member, reader.systemError()};
        m_failed.store(true);
    }
    bool failed() const { return m_failed.load(); }
    MemberExtraction::Failure first() {
        const std::lock_guard lock(m_mutex);
        return m_first;
    }

private:
    std::mutex m_mutex;
    MemberExtraction::Failure m_first;
    std::atomic<bool> m_failed = false;
};

// Extracts every `step`-th wanted member from `first` on, until one fails here or elsewhere.
void extractShare(ArchiveReader& reader, const std::vector<WantedMember>& wanted, std::size_t first, std::size_t step,
                  FailureLog& log) {
    for (std::size_t i = first; i < wanted.size() && !log.failed(); i += step)
        if (const ArchiveResult result = reader.extract(wanted[i].index, wanted[i].bareName); result != archiveOk)
            log.note(reader, result, wanted[i].bareName);
}

} // namespace

MemberExtraction::MemberExtraction(ArchiveReader& archive, QString path, QTimeZone zone)
    : m_archive(archive), m_path(std::move(path)), m_zone(std::move(zone)) {}

bool MemberExtraction::extractAll() {
    ArchiveEntry entry;
    m_archive.entry(-1, entry);
    const int count = entry.index;
    m_failure = {};
    if (count > ArchiveReader::maxMembers) {
        m_failure.result = archiveDamaged;
        return false;
    }
    std::vector<WantedMember> wanted;
    QSet<QString> names;
    bool distinct = true;
    for (int i = 0; i < count; ++i) {
        if (const ArchiveResult result = m_archive.entry(i, entry); result != archiveOk) {
            m_failure.result = result;
            return false;
        }
        QString bare = bareNameOf(entry.name);
        // The details side file is the import's own: an archive cannot give a week details.
        if (bare.isEmpty() || WeekDetails::isReservedName(bare))
            continue;
        distinct = distinct && !names.contains(bare);
        names.insert(bare);
        wanted.push_back({i, std::move(bare)});
    }

    const bool shared = distinct && static_cast<int>(wanted.size()) >= leastSharedMembers &&
                        m_archive.declaredBytes() <= static_cast<std::uint64_t>(ArchiveReader::maxArchiveBytes) &&
                        std::thread::hardware_concurrency() > 1;
    FailureLog log;
    if (!shared) {
        extractShare(m_archive, wanted, 0, 1, log);
        m_failure = log.first();
        return !log.failed();
    }

    // One reader per share, each opened on the same file and base folder; the given reader takes
    // the first share on this thread, and any share that gets no thread of its own after it.
    constexpr auto readers = static_cast<std::size_t>(maxReaders);
    std::vector<std::thread> threads;
    std::vector<std::size_t> leftOver;
    for (std::size_t share = 1; share < readers; ++share) {
        try {
            threads.emplace_back([this, &wanted, &log, share] {
                ArchiveReader reader(m_zone);
                ArchiveResult opened = reader.open(m_path);
                if (opened == archiveOk)
                    opened = reader.setBaseFolder(m_archive.baseFolder());
                if (opened != archiveOk) {
                    log.note(reader, opened, {});
                    return;
                }
                extractShare(reader, wanted, share, readers, log);
                reader.close();
            });
        } catch (const std::system_error&) {
            leftOver.push_back(share);
        }
    }
    extractShare(m_archive, wanted, 0, readers, log);
    for (const std::size_t share : leftOver)
        extractShare(m_archive, wanted, share, readers, log);
    for (std::thread& thread : threads)
        thread.join();
    m_failure = log.first();
    return !log.failed();
}

} // namespace qarlin
