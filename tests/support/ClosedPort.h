#pragma once

#include <cstdint>

namespace qarlin::test {

// A loopback port that nobody listens on, held for as long as the object lives: the socket is
// bound but never listens, so connections to it are refused and no other process can take the
// port meanwhile.
class ClosedPort final {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    std::uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

} // namespace qarlin::test
