#pragma once

#include <sys/resource.h>

namespace qarlin::test {

// Limits the size of files this process may write, as a full disk would: writes past the limit
// fail with EFBIG instead of raising SIGXFSZ. The old limit and handler come back at the end.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

} // namespace qarlin::test
