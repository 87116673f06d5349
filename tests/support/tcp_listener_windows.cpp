/*
 * Provides the loopback TCP sockets through Winsock, with accepting and reading each waiting in
 * WSAPoll first so that they keep to a time limit. Handles are stored as intptr_t and turned back
 * into SOCKET for each call. Every accepted socket passes to a TcpConnection, which closes it, and
 * a listener whose setup failed keeps port 0.
 */
#include "tcp_listener.h"

#include "windows_sockets.h"

namespace test_support {

namespace {

// INVALID_SOCKET survives the trip through intptr_t, so a stored handle can still be compared with
// it.
SOCKET AsSocket(intptr_t handle) { return static_cast<SOCKET>(handle); }

bool Readable(intptr_t handle, std::chrono::milliseconds timeout) {
    WSAPOLLFD waiting{AsSocket(handle), POLLRDNORM, 0};
    return WSAPoll(&waiting, 1, static_cast<INT>(timeout.count())) == 1;
}

SOCKET OpenSocket() {
    // Winsock must be started before a socket is made; a failed start looks to callers like a
    // failed socket.
    return StartWindowsSockets() ? socket(AF_INET, SOCK_STREAM, 0) : INVALID_SOCKET;
}

}  // namespace

TcpConnection::~TcpConnection() { closesocket(AsSocket(handle_)); }

std::string TcpConnection::ReceiveUntilQuiet(std::chrono::milliseconds quiet) {
    std::string bytes;
    char buffer[4096];
    // Each chunk restarts the quiet time, so the whole call can last longer than `quiet`.
    while (Readable(handle_, quiet)) {
        const int count = recv(AsSocket(handle_), buffer, sizeof buffer, 0);
        // Ends on a close (0) or an error (negative) and keeps the bytes already read.
        if (count <= 0) break;
        bytes.append(buffer, static_cast<size_t>(count));
    }
    return bytes;
}

void TcpConnection::Send(const std::string& bytes) {
    send(AsSocket(handle_), bytes.data(), static_cast<int>(bytes.size()), 0);
}

TcpListener::TcpListener() : handle_(static_cast<intptr_t>(OpenSocket())) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    const SOCKET handle = AsSocket(handle_);
    // Each step runs only if the one before succeeded. The zero port in address makes bind pick a
    // free one, which getsockname reads back.
    if (handle != INVALID_SOCKET && bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(handle, 8) == 0 && getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port_ = ntohs(address.sin_port);
    }
}

TcpListener::~TcpListener() {
    // The constructor may have stored INVALID_SOCKET, which must not be closed.
    if (AsSocket(handle_) != INVALID_SOCKET) closesocket(AsSocket(handle_));
}

std::unique_ptr<TcpConnection> TcpListener::Accept(std::chrono::milliseconds timeout) {
    // Port 0 returns at once instead of polling a socket that does not listen.
    if (port_ == 0 || !Readable(handle_, timeout)) return nullptr;
    const SOCKET connection = accept(AsSocket(handle_), nullptr, nullptr);
    if (connection == INVALID_SOCKET) return nullptr;
    return std::make_unique<TcpConnection>(static_cast<intptr_t>(connection));
}

}  // namespace test_support
