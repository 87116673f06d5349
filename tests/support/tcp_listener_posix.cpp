/*
 * Provides the loopback TCP sockets through POSIX calls, with accepting and reading each waiting
 * in poll first so that they keep to a time limit. The listener hands every accepted socket to a
 * TcpConnection, which closes it. A listener whose setup failed keeps port 0.
 */
#include "tcp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support {

namespace {

bool Readable(intptr_t handle, std::chrono::milliseconds timeout) {
    pollfd waiting{static_cast<int>(handle), POLLIN, 0};
    // A hang-up or error on the socket also counts as 1, and the call that follows finds out; a
    // timeout gives 0 and a failed poll -1.
    return poll(&waiting, 1, static_cast<int>(timeout.count())) == 1;
}

}  // namespace

TcpConnection::~TcpConnection() { close(static_cast<int>(handle_)); }

std::string TcpConnection::ReceiveUntilQuiet(std::chrono::milliseconds quiet) {
    std::string bytes;
    char buffer[4096];
    // The quiet time starts anew after each chunk, so a steady sender can hold this loop far
    // longer than `quiet`.
    while (Readable(handle_, quiet)) {
        const ssize_t count = recv(static_cast<int>(handle_), buffer, sizeof buffer, 0);
        // 0 means the peer closed, below 0 an error; what came before is still returned.
        if (count <= 0) break;
        bytes.append(buffer, static_cast<size_t>(count));
    }
    return bytes;
}

void TcpConnection::Send(const std::string& bytes) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the test
    // program.
    send(static_cast<int>(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

TcpListener::TcpListener() : handle_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const int fd = static_cast<int>(handle_);
    // sin_port is still zero, so bind lets the system choose, and getsockname then writes the
    // chosen port into address.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 8) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port_ = ntohs(address.sin_port);
    }
}

TcpListener::~TcpListener() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

std::unique_ptr<TcpConnection> TcpListener::Accept(std::chrono::milliseconds timeout) {
    // A listening socket becomes readable when a connection is pending.
    if (port_ == 0 || !Readable(handle_, timeout)) return nullptr;
    const int connection = accept(static_cast<int>(handle_), nullptr, nullptr);
    if (connection < 0) return nullptr;
    return std::make_unique<TcpConnection>(connection);
}

}  // namespace test_support
