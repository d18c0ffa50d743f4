#pragma once

#include <cstddef>

namespace qarlin {

// Writes all `size` bytes to the file descriptor, retrying short and interrupted writes; false on
// any write error or when the file takes nothing more (a full disk, a file size limit).
bool writeAll(int fd, const void* data, std::size_t size);

} // namespace qarlin
