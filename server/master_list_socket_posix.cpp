/*
 * Performs one bounded TCP exchange on a non-blocking socket: resolve, connect, send, wait for a
 * reply, close. ExchangeWithMasterList chains the steps and stops at the first that fails. Name
 * resolution comes before them and is not covered by timeoutMs.
 */
#include "master_list_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool ResolveIpv4(const std::string& host, int port, sockaddr_in& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // No service name is passed, so the port is filled in below, in network byte order. The first
    // result is copied out before the list is freed.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    address.sin_port = htons(static_cast<uint16_t>(port));
    freeaddrinfo(found);
    return true;
}

bool WaitFor(int socketFd, short events, int timeoutMs) {
    pollfd entry{socketFd, events, 0};
    int ready;
    do {
        ready = poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // A timeout makes ready 0 and so gives false, as does an error event that arrives without the
    // requested one.
    return ready == 1 && (entry.revents & events) != 0;
}

// A non-blocking connect lets the wait be ours instead of the system's minute-long one.
bool ConnectWithin(int socketFd, const sockaddr_in& address, int timeoutMs) {
    int flags = fcntl(socketFd, F_GETFL, 0);
    if (flags < 0 || fcntl(socketFd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    if (connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    if (errno != EINPROGRESS) return false;
    if (!WaitFor(socketFd, POLLOUT, timeoutMs)) return false;
    // A writable socket shows only that the connect attempt has ended. SO_ERROR tells whether it
    // succeeded; a refused connection is found here.
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(socketFd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool SendAll(int socketFd, const std::string& request, int timeoutMs) {
    size_t sent = 0;
    while (sent < request.size()) {
        if (!WaitFor(socketFd, POLLOUT, timeoutMs)) return false;
        // send may take only part of the request, so sent moves on and the rest follows; each wait
        // gets the full timeout again. MSG_NOSIGNAL turns a connection closed by the other side
        // into an error result, where SIGPIPE would end the server.
        ssize_t n = send(socketFd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool ExchangeWithMasterList(const std::string& host, int port, const std::string& request, int timeoutMs) {
    sockaddr_in address{};
    if (port <= 0 || port > 65535 || !ResolveIpv4(host, port, address)) return false;
    int socketFd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socketFd < 0) return false;
    // The socket stays non-blocking, so recv needs this last wait; without it, it would usually
    // fail before the reply arrived.
    bool ok = ConnectWithin(socketFd, address, timeoutMs) && SendAll(socketFd, request, timeoutMs) &&
              WaitFor(socketFd, POLLIN, timeoutMs);
    if (ok) {
        char reply[512] = {};
        // 0 bytes, a close without an answer, also counts as success. The reply's content is
        // dropped.
        ok = recv(socketFd, reply, sizeof reply, 0) >= 0;
    }
    close(socketFd);
    return ok;
}
