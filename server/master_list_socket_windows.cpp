/*
 * Carries out one request and reply over a fresh TCP socket, with select bounding the waits.
 * ExchangeWithMasterList resolves the host, connects, sends and reads once, stopping at the first
 * step that fails. The socket is made non-blocking while connecting and stays so, which is why
 * sending and reading wait for readiness first.
 */
#include "master_list_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

// Winsock counts its users; the announcement holds it only for its own exchange.
struct WinsockUse {
    bool started = false;
    WinsockUse() {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockUse() {
        // WSACleanup may only match a WSAStartup that succeeded.
        if (started) WSACleanup();
    }
};

bool ResolveIpv4(const std::string& host, int port, sockaddr_in& address) {
    addrinfo hints{};
    // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid. The first
    // address found is the one used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    address.sin_port = htons(static_cast<u_short>(port));
    freeaddrinfo(found);
    return true;
}

// select, not WSAPoll: older Windows' WSAPoll does not report a refused connect.
bool WaitFor(SOCKET socketHandle, bool forWriting, int timeoutMs) {
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(socketHandle, &ready);
    FD_SET(socketHandle, &failed);
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 µs.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // Winsock ignores the first argument. It reports a failed connect in the third set, so without
    // that set a refusal would look like a plain timeout.
    const int count = select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr, &failed, &timeout);
    return count > 0 && FD_ISSET(socketHandle, &ready) && !FD_ISSET(socketHandle, &failed);
}

// A non-blocking connect lets the wait be ours instead of the system's long one.
bool ConnectWithin(SOCKET socketHandle, const sockaddr_in& address, int timeoutMs) {
    u_long nonBlocking = 1;
    if (ioctlsocket(socketHandle, FIONBIO, &nonBlocking) != 0) return false;
    if (connect(socketHandle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    // WSAEWOULDBLOCK means the connect is under way; any other error is final.
    if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
    return WaitFor(socketHandle, true, timeoutMs);
}

bool SendAll(SOCKET socketHandle, const std::string& request, int timeoutMs) {
    size_t sent = 0;
    while (sent < request.size()) {
        if (!WaitFor(socketHandle, true, timeoutMs)) return false;
        // send may take only part of the data, so the next round goes on from the count already
        // sent.
        const int n = send(socketHandle, request.data() + sent, static_cast<int>(request.size() - sent), 0);
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool ExchangeWithMasterList(const std::string& host, int port, const std::string& request, int timeoutMs) {
    // Declared first so that its destructor runs last, after closesocket, and on the early returns
    // too.
    WinsockUse winsock;
    sockaddr_in address{};
    // The range check comes before the port is cut to 16 bits, where 65536 would become 0.
    if (!winsock.started || port <= 0 || port > 65535 || !ResolveIpv4(host, port, address)) return false;
    const SOCKET socketHandle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socketHandle == INVALID_SOCKET) return false;
    bool ok = ConnectWithin(socketHandle, address, timeoutMs) && SendAll(socketHandle, request, timeoutMs) &&
              WaitFor(socketHandle, false, timeoutMs);
    if (ok) {
        char reply[512] = {};
        // A connection closed without data gives 0 and counts as success; the reply's content is
        // not examined.
        ok = recv(socketHandle, reply, sizeof reply, 0) != SOCKET_ERROR;
    }
    closesocket(socketHandle);
    return ok;
}
