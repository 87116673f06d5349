#pragma once
// What the system's sockets can do differs by platform. Several sockets on one UDP port: the
// system spreads the remote addresses over them, each address always to the same socket; where
// it cannot share a port so, one socket serves everything. And a wait on several sockets.

#include <enet/enet.h>

#include <cstddef>
#include <string>
#include <cstdint>

namespace net {

// How many sockets, each with a thread to hand out its share of a large burst, share the
// traffic of this many connections.
size_t ServiceThreadsFor(size_t maxConnections);

// Binds a probe socket that does not share its port, so that a port another program (or another
// server of ours) holds is refused as it would be without sharing; sets address.port to the port
// the system chose when it was 0. False with errno set when the port cannot be had.
bool ClaimPort(ENetAddress& address);

// Binds an unbound socket to the address, sharing the port with the sockets bound so before.
// False with errno set.
bool BindSharedPort(ENetSocket socket, const ENetAddress& address);

// Why the last socket call failed, as an errno value (Windows Sockets keep codes of their own),
// and its text.
int LastSocketError();
std::string SocketErrorText(int reason);

// Until one of the sockets has a datagram to read, or the time has passed.
void WaitForAny(const ENetSocket* sockets, size_t count, uint32_t timeoutMs);

}  // namespace net
