#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

namespace qarlin {

// Storage for the row blocks of one load: many blocks carved from few large chunks, each chunk
// shared by the blocks in it. A fresh process that loads a week would otherwise fault in about a
// thousand small pages one by one, which costs more than all the parsing; a chunk is backed by
// huge pages where the system grants them on request (Linux's transparent huge pages set to
// "madvise" or "always"), and a freed chunk is kept for the next load, up to a few of them, so
// that a reload neither maps nor clears memory. Elsewhere every block is a heap block of its own.
//
// The readers of one load may share an arena; the chunks it hands out are shared like any block.
class RowArena final {
public:
    // Chunks are this large and aligned to it: one huge page on x86-64.
    static constexpr std::size_t chunkBytes = std::size_t{2} << 20;
    // Freed chunks kept for reuse, process-wide: about two weeks' worth.
    static constexpr std::size_t keptChunks = 4;

    struct Space {
        std::shared_ptr<const void> owner; // keeps `bytes` alive
        std::byte* bytes = nullptr;
    };

    // Chunked where this system grants huge pages; `chunked` forces the choice (tests).
    RowArena() : RowArena(usesChunks()) {}
    explicit RowArena(bool chunked) : m_chunked(chunked) {}
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    // `bytes` bytes of uninitialised memory, aligned to 16.
    Space allocate(std::size_t bytes);
    // A heap block of its own, for a block parsed alone.
    static Space standalone(std::size_t bytes);

    // Whether this system backs chunks with huge pages (else the arena hands out heap blocks).
    static bool usesChunks();
    // Bytes of chunks that blocks use at the moment, for memory figures (kept chunks not counted).
    static std::size_t chunkBytesInUse();

private:
    struct Chunk;

    std::mutex m_lock;
    std::shared_ptr<Chunk> m_chunk;
    std::size_t m_used = 0;
    const bool m_chunked;
};

} // namespace qarlin
