#include "core/schedule/RowArena.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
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

std::atomic<std::size_t> inUse{0};

#if defined(__linux__) && defined(MADV_HUGEPAGE)

// `bytes` (a multiple of chunkBytes) of fresh memory aligned to chunkBytes and marked for huge
// pages, or nullptr.
std::byte* mapChunk(std::size_t bytes) {
    const std::size_t reserved = bytes + RowArena::chunkBytes;
    void* const raw = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    // Keep the aligned part; the slack before and after it goes back at once.
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundUp(start, RowArena::chunkBytes);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const std::uintptr_t tail = start + reserved - (aligned + bytes); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    auto* const base = reinterpret_cast<std::byte*>(aligned);
    ::madvise(base, bytes, MADV_HUGEPAGE);
    return base;
}

void unmapChunk(std::byte* base, std::size_t bytes) {
    ::munmap(base, bytes);
}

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

#else

std::byte* mapChunk(std::size_t) {
    return nullptr;
}

void unmapChunk(std::byte*, std::size_t) {}

bool hugePagesOnRequest() {
    return false;
}

#endif

// Freed chunks of chunkBytes, kept for the next load.
class KeptChunks {
public:
    // Never destroyed: rows held by other statics may give up their chunks during exit.
    static KeptChunks& instance() {
        static KeptChunks* const kept = new KeptChunks;
        return *kept;
    }

    std::byte* take() {
        const std::lock_guard lock(m_lock);
        if (m_chunks.empty())
            return nullptr;
        std::byte* const chunk = m_chunks.back();
        m_chunks.pop_back();
        return chunk;
    }
    // False when enough are kept already.
    bool keep(std::byte* chunk) {
        const std::lock_guard lock(m_lock);
        if (m_chunks.size() >= RowArena::keptChunks)
            return false;
        m_chunks.push_back(chunk);
        return true;
    }

private:
    // Kept chunks stay mapped until the process ends, as a heap's free memory does.
    KeptChunks() { m_chunks.reserve(RowArena::keptChunks); }

    std::mutex m_lock;
    std::vector<std::byte*> m_chunks;
};

} // namespace

// One mapping, aligned to chunkBytes; a full-size one goes to the kept chunks when freed.
struct RowArena::Chunk {
    std::byte* base = nullptr;
    std::size_t size = 0;

    explicit Chunk(std::size_t bytes) : size(bytes) {
        if (bytes == chunkBytes)
            base = KeptChunks::instance().take();
        if (base == nullptr)
            base = mapChunk(bytes);
        if (base != nullptr)
            inUse += size;
    }
    ~Chunk() {
        if (base == nullptr)
            return;
        inUse -= size;
        if (size != chunkBytes || !KeptChunks::instance().keep(base))
            unmapChunk(base, size);
    }
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
};

bool RowArena::usesChunks() {
    // Under AddressSanitizer every block is a heap block of its own, so that an overrun shows.
#if defined(__SANITIZE_ADDRESS__) || QARLIN_HAS_ADDRESS_SANITIZER
    constexpr bool sanitized = true;
#else
    constexpr bool sanitized = false;
#endif
    static const bool granted = !sanitized && hugePagesOnRequest();
    return granted;
}

std::size_t RowArena::chunkBytesInUse() {
    return inUse.load();
}

RowArena::Space RowArena::standalone(std::size_t bytes) {
    std::shared_ptr<std::byte[]> cells =
        std::make_shared_for_overwrite<std::byte[]>(roundUp(std::max<std::size_t>(bytes, 1), alignment));
    std::byte* const at = cells.get();
    return {std::move(cells), at};
}

RowArena::Space RowArena::allocate(std::size_t bytes) {
    if (!m_chunked)
        return standalone(bytes);
    bytes = roundUp(std::max<std::size_t>(bytes, 1), alignment);
    const std::lock_guard lock(m_lock);
    if (!m_chunk || bytes > m_chunk->size - m_used) {
        auto chunk = std::make_shared<Chunk>(roundUp(bytes, chunkBytes));
        if (chunk->base == nullptr)
            return standalone(bytes);
        if (bytes > chunkBytes) // a block larger than a chunk gets one of its own
            return {std::shared_ptr<const void>(chunk, chunk->base), chunk->base};
        m_chunk = std::move(chunk);
        m_used = 0;
    }
    std::byte* const at = m_chunk->base + m_used;
    m_used += bytes;
    return {std::shared_ptr<const void>(m_chunk, at), at};
}

} // namespace qarlin
