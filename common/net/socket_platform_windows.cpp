#include "socket_platform.h"

#include <cerrno>
#include <cstring>

namespace net {

// Windows cannot spread one port's remote addresses over several sockets: one serves everything.
size_t ServiceThreadsFor(size_t) { return 1; }
bool ClaimPort(ENetAddress&) { return false; }
bool BindSharedPort(ENetSocket, const ENetAddress&) { return false; }

int LastSocketError() {
    switch (WSAGetLastError()) {
        case WSAEADDRINUSE: return EADDRINUSE;
        case WSAEADDRNOTAVAIL: return EADDRNOTAVAIL;
        case WSAEACCES: return EACCES;
        default: return errno;
    }
}

// Windows' C runtime has no text for the socket's errno values.
std::string SocketErrorText(int reason) {
    switch (reason) {
        case EADDRINUSE: return "Address already in use";
        case EADDRNOTAVAIL: return "Cannot assign requested address";
        default: return std::strerror(reason);
    }
}

// Windows' socket sets are lists of sockets, not masks of descriptor numbers: select suits them.
void WaitForAny(const ENetSocket* sockets, size_t count, uint32_t timeoutMs) {
    ENetSocketSet readable;
    ENET_SOCKETSET_EMPTY(readable);
    for (size_t i = 0; i < count; ++i) ENET_SOCKETSET_ADD(readable, sockets[i]);
    enet_socketset_select(0, &readable, nullptr, timeoutMs);
}

}  // namespace net
