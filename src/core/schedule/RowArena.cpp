#include "core/schedule/RowArena.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__has_feature)
#define QARLIN_HAS_ADDRESS_SANITIZER __has_feature(address_sanitizer)
#else
#define QARLIN_HAS_ADDRESS_SANITIZER 0
#endif

namespace qarlin {

namespace {

constexpr std::size_t alignment = 16;

std::size_t roundUp(std::size_t bytes, std::size_t to) {
    return (bytes + to - 1) / to * to;
}

std::atomic<std::size_t> mapped{0};

} // namespace

#if defined(__linux__) && defined(MADV_HUGEPAGE)

// A mapping aligned to chunkBytes; only the part in use up to the end of a load stays mapped.
struct RowArena::Chunk {
    std::byte* base = nullptr;
    std::size_t size = 0;

    // `bytes` (a multiple of chunkBytes) of fresh memory, or a chunk without base.
    explicit Chunk(std::size_t bytes) {
        const std::size_t reserved = bytes + chunkBytes;
        void* const raw = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            return;
        // Keep the aligned part; the slack before and after it goes back at once.
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = roundUp(start, chunkBytes);
        if (aligned > start)
            ::munmap(raw, aligned - start);
        if (const std::uintptr_t tail = start + reserved - (aligned + bytes); tail > 0)
            ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
        base = reinterpret_cast<std::byte*>(aligned);
        size = bytes;
        ::madvise(base, size, MADV_HUGEPAGE);
        mapped += size;
    }
    ~Chunk() {
        if (base != nullptr) {
            ::munmap(base, size);
            mapped -= size;
        }
    }
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    // Unmaps the pages after the first `used` bytes.
    void keep(std::size_t used) {
        const std::size_t kept = roundUp(used, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
        if (kept < size) {
            ::munmap(base + kept, size - kept);
            mapped -= size - kept;
            size = kept;
        }
    }
};

namespace {

// "always" or "madvise" in the kernel's setting; "never", or no such setting, means no.
bool hugePagesOnRequest() {
    std::FILE* const setting = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
    if (setting == nullptr)
        return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, setting) != nullptr;
    std::fclose(setting);
    return read && (std::strstr(line, "[always]") != nullptr || std::strstr(line, "[madvise]") != nullptr);
}

} // namespace

bool RowArena::usesChunks() {
#if defined(__SANITIZE_ADDRESS__) || QARLIN_HAS_ADDRESS_SANITIZER
    return false; // heap blocks of their own, so that the sanitizer sees a block overrun
#else
    static const bool granted = hugePagesOnRequest();
    return granted;
#endif
}

#else

struct RowArena::Chunk {
    std::byte* base = nullptr;
    std::size_t size = 0;
    explicit Chunk(std::size_t) {}
    void keep(std::size_t) {}
};

bool RowArena::usesChunks() {
    return false;
}

#endif

std::size_t RowArena::mappedBytes() {
    return mapped.load();
}

RowArena::Space RowArena::standalone(std::size_t bytes) {
    std::shared_ptr<std::byte[]> cells =
        std::make_shared_for_overwrite<std::byte[]>(roundUp(std::max<std::size_t>(bytes, 1), alignment));
    std::byte* const at = cells.get();
    return {std::move(cells), at};
}

RowArena::~RowArena() {
    if (m_chunk)
        m_chunk->keep(m_used);
}

RowArena::Space RowArena::allocate(std::size_t bytes) {
    if (!m_chunked)
        return standalone(bytes);
    bytes = roundUp(std::max<std::size_t>(bytes, 1), alignment);
    if (!m_chunk || bytes > m_chunk->size - m_used) {
        auto chunk = std::make_shared<Chunk>(roundUp(bytes, chunkBytes));
        if (chunk->base == nullptr)
            return standalone(bytes);
        if (bytes > chunkBytes) { // a block larger than a chunk gets one of its own
            chunk->keep(bytes);
            return {std::shared_ptr<const void>(chunk, chunk->base), chunk->base};
        }
        if (m_chunk)
            m_chunk->keep(m_used);
        m_chunk = std::move(chunk);
        m_used = 0;
    }
    std::byte* const at = m_chunk->base + m_used;
    m_used += bytes;
    return {std::shared_ptr<const void>(m_chunk, at), at};
}

} // namespace qarlin
