#include "socket_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#include <poll.h>

namespace net {

namespace {
// A service thread keeps up with about this many connections at a full server's relay rate,
// with room to spare.
constexpr size_t kConnectionsPerThread = 25;
// Each thread more that sends into the system at once makes every datagram cost more; two share
// a full server's bursts within its latency.
constexpr size_t kMaximumThreads = 2;
}  // namespace

#if defined(__linux__)

size_t ServiceThreadsFor(size_t maxConnections) {
    // Half the processors at most: the application and the remote peers need theirs.
    const size_t processors = std::max<size_t>(1, std::thread::hardware_concurrency() / 2);
    return std::clamp<size_t>(maxConnections / kConnectionsPerThread, 1, std::min(kMaximumThreads, processors));
}

namespace {
sockaddr_in ToSockaddr(const ENetAddress& address) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = address.host;  // ENet keeps it in network byte order
    result.sin_port = htons(address.port);
    return result;
}
}  // namespace

bool ClaimPort(ENetAddress& address) {
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    if (probe < 0) return false;
    sockaddr_in local = ToSockaddr(address);
    socklen_t length = sizeof local;
    const bool claimed = bind(probe, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                         getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    if (claimed) address.port = ntohs(local.sin_port);
    close(probe);
    return claimed;
}

bool BindSharedPort(ENetSocket socket, const ENetAddress& address) {
    const int on = 1;
    const sockaddr_in local = ToSockaddr(address);
    return setsockopt(socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) == 0 &&
           bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

#else

size_t ServiceThreadsFor(size_t) { return 1; }
bool ClaimPort(ENetAddress&) { return false; }
bool BindSharedPort(ENetSocket, const ENetAddress&) { return false; }

#endif

int LastSocketError() { return errno; }

std::string SocketErrorText(int reason) { return std::strerror(reason); }

void WaitForAny(const ENetSocket* sockets, size_t count, uint32_t timeoutMs) {
    pollfd waits[8];
    std::vector<pollfd> more;
    pollfd* wait = waits;
    if (count > std::size(waits)) {
        more.resize(count);
        wait = more.data();
    }
    for (size_t i = 0; i < count; ++i) wait[i] = {sockets[i], POLLIN, 0};
    poll(wait, static_cast<nfds_t>(count), static_cast<int>(timeoutMs));
}

}  // namespace net
