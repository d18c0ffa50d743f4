/*
 * Move-only owner of one POSIX descriptor, with -1 standing for none.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace qarlin::zip {

// An open file descriptor, closed when the owner goes.
class FileDescriptor final {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    // Without the self-check, reset() would close the very descriptor that is about to be taken
    // over.
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Setting -1 keeps a later reset() or the destructor from closing a number the system may have
    // reused.
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

} // namespace qarlin::zip
