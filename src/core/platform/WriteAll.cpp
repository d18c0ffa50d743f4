/*
 * Loops over write(), moving past what was taken, until nothing is left; size 0 succeeds without a
 * call.
 */
#include "core/platform/WriteAll.h"

#include <cerrno>

#include <unistd.h>

namespace qarlin {

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // Bytes written before a failure stay in the file.
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace qarlin
