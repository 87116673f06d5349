#include "socket_platform.h"

namespace net {

// Windows cannot spread one port's remote addresses over several sockets: one serves everything.
size_t ServiceThreadsFor(size_t) { return 1; }
bool ClaimPort(ENetAddress&) { return false; }
bool BindSharedPort(ENetSocket, const ENetAddress&) { return false; }

// Windows' socket sets are lists of sockets, not masks of descriptor numbers: select suits them.
void WaitForAny(const ENetSocket* sockets, size_t count, uint32_t timeoutMs) {
    ENetSocketSet readable;
    ENET_SOCKETSET_EMPTY(readable);
    for (size_t i = 0; i < count; ++i) ENET_SOCKETSET_ADD(readable, sockets[i]);
    enet_socketset_select(0, &readable, nullptr, timeoutMs);
}

}  // namespace net
