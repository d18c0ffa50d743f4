#include "core/update/MemberExtraction.h"

#include "core/update/ArchiveReader.h"

#include <QSet>

#include <algorithm>
#include <atomic>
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

// Extracts every `step`-th wanted member from `first` on, until one fails or `failed` is set.
void extractShare(ArchiveReader& reader, const std::vector<WantedMember>& wanted, std::size_t first, std::size_t step,
                  std::atomic<bool>& failed) {
    for (std::size_t i = first; i < wanted.size() && !failed.load(); i += step)
        if (reader.extract(wanted[i].index, wanted[i].bareName) != archiveOk)
            failed.store(true);
}

} // namespace

MemberExtraction::MemberExtraction(ArchiveReader& archive, QString path, QTimeZone zone)
    : m_archive(archive), m_path(std::move(path)), m_zone(std::move(zone)) {}

bool MemberExtraction::extractAll() {
    ArchiveEntry entry;
    m_archive.entry(-1, entry);
    const int count = entry.index;
    if (count > ArchiveReader::maxMembers)
        return false;
    std::vector<WantedMember> wanted;
    QSet<QString> names;
    bool distinct = true;
    for (int i = 0; i < count; ++i) {
        if (m_archive.entry(i, entry) != archiveOk)
            return false;
        QString bare = bareNameOf(entry.name);
        if (bare.isEmpty())
            continue;
        distinct = distinct && !names.contains(bare);
        names.insert(bare);
        wanted.push_back({i, std::move(bare)});
    }

    const bool shared = distinct && static_cast<int>(wanted.size()) >= leastSharedMembers &&
                        m_archive.declaredBytes() <= static_cast<std::uint64_t>(ArchiveReader::maxArchiveBytes) &&
                        std::thread::hardware_concurrency() > 1;
    std::atomic<bool> failed = false;
    if (!shared) {
        extractShare(m_archive, wanted, 0, 1, failed);
        return !failed.load();
    }

    // One reader per share, each opened on the same file and base folder; the given reader takes
    // the first share on this thread, and any share that gets no thread of its own after it.
    constexpr auto readers = static_cast<std::size_t>(maxReaders);
    std::vector<std::thread> threads;
    std::vector<std::size_t> leftOver;
    for (std::size_t share = 1; share < readers; ++share) {
        try {
            threads.emplace_back([this, &wanted, &failed, share] {
                ArchiveReader reader(m_zone);
                if (reader.open(m_path) != archiveOk || reader.setBaseFolder(m_archive.baseFolder()) != archiveOk) {
                    failed.store(true);
                    return;
                }
                extractShare(reader, wanted, share, readers, failed);
                reader.close();
            });
        } catch (const std::system_error&) {
            leftOver.push_back(share);
        }
    }
    extractShare(m_archive, wanted, 0, readers, failed);
    for (const std::size_t share : leftOver)
        extractShare(m_archive, wanted, share, readers, failed);
    for (std::thread& thread : threads)
        thread.join();
    return !failed.load();
}

} // namespace qarlin
