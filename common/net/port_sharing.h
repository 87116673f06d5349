#pragma once
// Several sockets on one UDP port, each served by a thread of its own: the system spreads the
// remote addresses over them, each address always to the same socket. Where the system cannot
// share a port so, one socket serves everything.

#include <enet/enet.h>

#include <cstddef>

namespace net {

// How many sockets, each with its service thread, share the traffic of this many connections.
size_t ServiceThreadsFor(size_t maxConnections);

// Binds a probe socket that does not share its port, so that a port another program (or another
// server of ours) holds is refused as it would be without sharing; sets address.port to the port
// the system chose when it was 0. False with errno set when the port cannot be had.
bool ClaimPort(ENetAddress& address);

// Binds an unbound socket to the address, sharing the port with the sockets bound so before.
// False with errno set.
bool BindSharedPort(ENetSocket socket, const ENetAddress& address);

}  // namespace net
