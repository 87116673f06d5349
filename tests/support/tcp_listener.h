#pragma once
// A TCP server socket on loopback for tests that stand in for a TCP service (a master list, a
// database that never answers), on a free port the system chooses.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace test_support {

class TcpConnection {
public:
    // The platform's socket handle, owned from here on.
    explicit TcpConnection(intptr_t handle) : handle_(handle) {}
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // The bytes that arrive until the peer is quiet for that long or closes; empty when none did.
    std::string ReceiveUntilQuiet(std::chrono::milliseconds quiet);
    void Send(const std::string& bytes);

private:
    intptr_t handle_;
};

class TcpListener {
public:
    TcpListener();
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // 0 when the socket could not listen.
    uint16_t Port() const { return port_; }
    // The next connection, when one comes within the time.
    std::unique_ptr<TcpConnection> Accept(std::chrono::milliseconds timeout);

private:
    intptr_t handle_;
    uint16_t port_ = 0;
};

}  // namespace test_support
