#pragma once

#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingParser.h"
#include "core/schedule/WeekDetails.h"

#include <QString>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qarlin {

class ScheduleStore;

// Which week folder a load read: the current week's, or the next week's when the current one is
// missing. The numbers are the ones the design's files and tests speak of.
enum class WeekUsed { Current = 1, Next = 2 };

// Fills the catalog's day lists from the listing files of a week folder of the store.
class ListingLoader final {
public:
    // The rows of every channel of one week folder, read apart from the catalog: one slot per
    // channel in catalog order, empty where the file did not open (that channel keeps its rows).
    struct LoadedWeek {
        WeekUsed weekUsed = WeekUsed::Current;
        std::vector<std::optional<WeekLists>> channels;
        int readers = 1;                            // the threads that read it
        std::shared_ptr<const WeekDetails> details; // the folder's, not read yet
    };

    ListingLoader(const ScheduleStore& store, QTimeZone zone);

    // Replaces the channel's seven day lists with the rows of the file at `path`. A file that
    // does not open leaves the channel as it was. Entries still held elsewhere outlive the swap.
    // The channel takes `details`, or else those of the file's folder.
    void loadChannel(Channel& channel, const QString& path, std::int64_t weekBase,
                     std::shared_ptr<const WeekDetails> details = nullptr) const;

    // Loads every channel from the current week's folder when it exists, else from the next
    // week's; says which it read.
    WeekUsed loadAllListings(ChannelCatalog& catalog) const;

    // A week is read on the calling thread: for a normal week (about 0.6 MiB) more threads cost
    // more than they save once the machine is busy. Only when its first `probeFiles` files promise
    // a week of `sharedWeekBytes` or more do up to `maxReaders` threads (the calling one among
    // them) share the files left, where the machine has the cores.
    static constexpr int maxReaders = 3;
    static constexpr std::size_t probeFiles = 8;
    static constexpr qint64 sharedWeekBytes = 2 * 1024 * 1024;

    // The two halves of loadAllListings. readAllListings reads only the channels' file names, so
    // it may run on another thread while the catalog's rows are shown; applyListings moves the
    // rows in (entries still held elsewhere outlive the swap).
    LoadedWeek readAllListings(const ChannelCatalog& catalog) const;
    // The same with `readers` threads from the first file on, whatever the week's size.
    LoadedWeek readAllListings(const ChannelCatalog& catalog, int readers) const;
    static void applyListings(ChannelCatalog& catalog, LoadedWeek week);

    // Reads a listing file whole (at most `limit` bytes when limit >= 0). Only a regular file
    // counts: a FIFO, a device or a folder of that name is treated as missing, so reading never
    // waits for a writer. False when there is no regular file to read.
    static bool readListingFile(const QString& path, QByteArray& bytes, qint64 limit = -1);

private:
    // Storage reused from file to file; the blocks of a whole week's load come from one arena.
    struct Buffers {
        QByteArray bytes;
        QString text;
        RowArena* rows = nullptr;
    };

    // The rows of the file at `path`, or nothing when it does not open.
    std::optional<WeekLists> readChannel(const QString& path, const ListingParser& parser, Buffers& buffers) const;
    // readAllListings with `readers` threads, or as many as the week's size asks for when 0.
    LoadedWeek readWeek(const ChannelCatalog& catalog, int readers) const;

    const ScheduleStore& m_store;
    QTimeZone m_zone;
};

} // namespace qarlin
