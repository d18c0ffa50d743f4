#include "core/schedule/RowArena.h"
#include "core/schedule/ListingParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

bool sameOwner(const RowArena::Space& a, const RowArena::Space& b) {
    return !a.owner.owner_before(b.owner) && !b.owner.owner_before(a.owner);
}

// Blocks of one chunked arena: small ones share a chunk, one larger than a chunk gets its own,
// all stay writable after the arena is gone, and their chunks are given up with the last block.
TEST(RowArena, BlocksOutliveTheArenaAndTheirChunksGoWithThem) {
    const std::size_t before = RowArena::chunkBytesInUse();
    std::vector<RowArena::Space> blocks;
    const std::vector<std::size_t> sizes{
        40'000, 1, 24'000, RowArena::chunkBytes + 3, 17, RowArena::chunkBytes / 2, RowArena::chunkBytes / 2 + 16};
    {
        RowArena arena(true);
        for (std::size_t size : sizes) {
            blocks.push_back(arena.allocate(size));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().bytes) % 16, 0u) << size;
        }
        // 40 000 + 16 + 24 000 + 32 + 1 MiB fit one chunk; the last half-chunk needs the next.
        EXPECT_TRUE(sameOwner(blocks[0], blocks[1]));
        EXPECT_TRUE(sameOwner(blocks[0], blocks[5]));
        EXPECT_FALSE(sameOwner(blocks[0], blocks[3]));
        EXPECT_FALSE(sameOwner(blocks[5], blocks[6]));
    }
    // Two chunks, and two chunks' worth for the large block.
    EXPECT_EQ(RowArena::chunkBytesInUse() - before, 4 * RowArena::chunkBytes);
    for (std::size_t i = 0; i < blocks.size(); ++i) // a fault here would be a chunk given up too early
        std::memset(blocks[i].bytes, static_cast<int>(i), sizes[i]);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(static_cast<int>(blocks[i].bytes[sizes[i] - 1]), static_cast<int>(i));
    blocks.clear();
    EXPECT_EQ(RowArena::chunkBytesInUse(), before);
}

// A block takes the room left in its chunk only when it fits there whole (after rounding to the
// block alignment); otherwise it starts another chunk and lies wholly outside the first one.
// The arena is forced chunked, so this holds under AddressSanitizer too.
TEST(RowArena, ABlockFitsTheRoomLeftInItsChunkOrLiesOutsideIt) {
    struct Case {
        std::size_t second;
        bool fitsTheRoomLeft;
    };
    for (const Case c : {Case{64, true}, Case{49, true}, Case{65, false}, Case{80, false}}) {
        SCOPED_TRACE(c.second);
        RowArena arena(true);
        const RowArena::Space first = arena.allocate(RowArena::chunkBytes - 64);
        // The first block of a fresh arena opens its chunk, which is aligned to its size.
        const auto chunkStart = reinterpret_cast<std::uintptr_t>(first.bytes);
        ASSERT_EQ(chunkStart % RowArena::chunkBytes, 0u);
        const std::uintptr_t chunkEnd = chunkStart + RowArena::chunkBytes;
        const RowArena::Space second = arena.allocate(c.second);
        const auto start = reinterpret_cast<std::uintptr_t>(second.bytes);
        if (c.fitsTheRoomLeft) {
            EXPECT_EQ(start, chunkEnd - 64);
        } else {
            EXPECT_TRUE(start + c.second <= chunkStart || start >= chunkEnd)
                << "block at chunk offset " << static_cast<std::intptr_t>(start - chunkStart);
        }
    }
}

// A freed chunk serves the next load, and the next one after that still gets fresh chunks when
// the kept ones run out.
TEST(RowArena, FreedChunksServeTheNextLoad) {
    std::byte* firstChunk = nullptr;
    {
        RowArena arena(true);
        firstChunk = arena.allocate(100).bytes;
    }
    RowArena arena(true);
    std::vector<RowArena::Space> blocks;
    for (std::size_t i = 0; i <= RowArena::keptChunks; ++i)
        blocks.push_back(arena.allocate(RowArena::chunkBytes));
    EXPECT_EQ(blocks.front().bytes, firstChunk);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].bytes[0] = std::byte{1};
        blocks[i].bytes[RowArena::chunkBytes - 1] = std::byte{2};
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(blocks[i].bytes, blocks[j].bytes);
    }
}

// Files parsed into one arena read as files parsed alone, and a row keeps its chunk alive.
TEST(RowArena, ParsedFilesReadTheSameAndRowsKeepTheirChunk) {
    const WeekTimeline timeline(QTimeZone("Asia/Shanghai"), 1302451200);
    const ListingParser parser(timeline);
    const QString files[] = {u"08:00 甲\n星期二\n09:00\t乙\n"_s, u"10:00 丙\n"_s,
                             QString(3000, u'长') + u"\n11:00 丁"_s};
    const std::size_t before = RowArena::chunkBytesInUse();
    EntryPtr kept;
    {
        std::vector<WeekLists> inArena;
        RowArena arena(true);
        for (const QString& file : files)
            inArena.push_back(parser.parse(file, &arena));
        for (std::size_t f = 0; f < std::size(files); ++f) {
            const WeekLists alone = parser.parse(files[f]);
            for (int day = 0; day < daysPerWeek; ++day) {
                ASSERT_EQ(inArena[f][day].size(), alone[day].size()) << f << " " << day;
                for (std::size_t row = 0; row < alone[day].size(); ++row) {
                    EXPECT_EQ(inArena[f][day][row]->title, QStringView(alone[day][row]->title));
                    EXPECT_EQ(inArena[f][day][row]->start, alone[day][row]->start);
                }
            }
        }
        kept = inArena[1][0][0];
    }
    EXPECT_EQ(kept->title, u"丙"_s);
    kept.reset();
    EXPECT_EQ(RowArena::chunkBytesInUse(), before);
}

} // namespace
