#include "core/schedule/ListingLoader.h"

#include "core/schedule/ListingDecoder.h"
#include "core/schedule/ListingParser.h"
#include "core/schedule/ScheduleStore.h"
#include "core/schedule/WeekTimeline.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace qarlin {

ListingLoader::ListingLoader(const ScheduleStore& store, QTimeZone zone) : m_store(store), m_zone(std::move(zone)) {}

void ListingLoader::loadChannel(Channel& channel, const QString& path, std::int64_t weekBase) const {
    const WeekTimeline timeline(m_zone, weekBase);
    Buffers buffers;
    if (std::optional<WeekLists> days = readChannel(path, ListingParser(timeline), buffers))
        channel.days = std::move(*days); // the old rows are released unless a list row or a search holds them
}

std::optional<WeekLists> ListingLoader::readChannel(const QString& path, const ListingParser& parser,
                                                    Buffers& buffers) const {
    if (!readListingFile(path, buffers.bytes))
        return std::nullopt;
    ListingDecoder::decode(buffers.bytes, buffers.text);
    return parser.parse(buffers.text, buffers.rows);
}

bool ListingLoader::readListingFile(const QString& path, QByteArray& bytes, qint64 limit) {
    bytes.resize(0); // emptied, but its buffer kept for the next file of a load
    if (path.isEmpty())
        return false;
    // Non-blocking, so that opening a FIFO does not wait for a writer; the type decides next.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // Read whole into our own buffer: the size first, then whatever the file grew by. One byte
    // more than the size leaves room for the read that finds the end, so a file that did not grow
    // is read without growing the buffer.
    qint64 wanted = info.st_size;
    if (limit >= 0)
        wanted = std::min(wanted, limit);
    bytes.resize(static_cast<qsizetype>(limit >= 0 && wanted >= limit ? wanted : wanted + 1));
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (limit >= 0 && filled >= limit)
                break;
            qint64 grown = std::max<qint64>(bytes.size() * 2, 4096);
            if (limit >= 0)
                grown = std::min(grown, limit);
            bytes.resize(static_cast<qsizetype>(grown));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += got;
    }
    ::close(fd);
    bytes.resize(static_cast<qsizetype>(filled));
    return true;
}

WeekUsed ListingLoader::loadAllListings(ChannelCatalog& catalog) const {
    LoadedWeek week = readAllListings(catalog);
    const WeekUsed used = week.weekUsed;
    applyListings(catalog, std::move(week));
    return used;
}

ListingLoader::LoadedWeek ListingLoader::readAllListings(const ChannelCatalog& catalog) const {
    return readWeek(catalog, 0);
}

ListingLoader::LoadedWeek ListingLoader::readAllListings(const ChannelCatalog& catalog, int readers) const {
    return readWeek(catalog, std::max(readers, 1));
}

ListingLoader::LoadedWeek ListingLoader::readWeek(const ChannelCatalog& catalog, int readers) const {
    QString folder = m_store.currentWeekFolder();
    std::int64_t weekBase = 0;
    WeekUsed used = WeekUsed::Current;
    if (ScheduleStore::pathExists(folder)) {
        weekBase = m_store.currentWeekBase();
    } else {
        folder = m_store.nextWeekFolder();
        weekBase = m_store.nextWeekBase();
        used = WeekUsed::Next;
    }
    std::vector<QString> paths;
    paths.reserve(static_cast<std::size_t>(catalog.channelCount()));
    catalog.forEachChannel([&](const Channel& channel) { paths.push_back(folder + channel.fileName); });
    LoadedWeek week;
    week.weekUsed = used;
    week.channels.resize(paths.size());

    // Each reader takes the next file not yet taken, with buffers of its own; the files are
    // independent, and each slot is written by the one reader that took its file. The parser and
    // its timeline only read, and the arena hands out blocks under its lock.
    const WeekTimeline timeline(m_zone, weekBase);
    const ListingParser parser(timeline);
    RowArena arena;
    std::atomic<std::size_t> nextFile = 0;
    std::mutex failureLock;
    std::exception_ptr failure;
    // Reads up to `most` files; returns their bytes.
    const auto readFiles = [&](Buffers& buffers, std::size_t most) {
        qint64 bytes = 0;
        try {
            for (std::size_t done = 0; done < most; ++done) {
                const std::size_t i = nextFile++;
                if (i >= paths.size())
                    break;
                week.channels[i] = readChannel(paths[i], parser, buffers);
                bytes += buffers.bytes.size();
            }
        } catch (...) {
            nextFile = paths.size();
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
        return bytes;
    };
    constexpr std::size_t allFiles = std::numeric_limits<std::size_t>::max();
    Buffers buffers;
    buffers.rows = &arena;
    if (readers == 0) {
        const qint64 probed = readFiles(buffers, probeFiles);
        const auto taken = static_cast<qint64>(std::min(probeFiles, paths.size()));
        const unsigned cores = std::thread::hardware_concurrency();
        const bool large = taken > 0 && probed * static_cast<qint64>(paths.size()) / taken >= sharedWeekBytes;
        readers = large && cores > 1 ? std::min(maxReaders, static_cast<int>(cores)) : 1;
    }
    std::vector<std::thread> threads;
    for (int reader = 1; reader < readers; ++reader) {
        try {
            threads.emplace_back([&] {
                Buffers own;
                own.rows = &arena;
                readFiles(own, allFiles);
            });
        } catch (const std::system_error&) {
            break; // fewer threads than hoped: the ones there share the files
        }
    }
    week.readers = 1 + static_cast<int>(threads.size());
    readFiles(buffers, allFiles);
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
    return week;
}

void ListingLoader::applyListings(ChannelCatalog& catalog, LoadedWeek week) {
    // A week the server sent has no file for the user's own channels: once a week's files were
    // read, theirs are emptied rather than keep the rows of the week before.
    const bool weekRead = std::any_of(week.channels.begin(), week.channels.end(),
                                      [](const std::optional<WeekLists>& file) { return file.has_value(); });
    std::size_t next = 0;
    catalog.forEachChannel([&](Channel& channel) {
        if (next < week.channels.size() && week.channels[next])
            channel.days = std::move(*week.channels[next]);
        else if (weekRead && catalog.isUserChannel(channel))
            channel.days = {};
        ++next;
    });
}

} // namespace qarlin
