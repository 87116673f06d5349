#pragma once
// One network endpoint: a client with one connection or a server with many. A service thread
// of its own keeps every connection alive; Receive and Send are called from the application
// thread and packets come out in arrival order.

#include <cstdint>
#include <memory>
#include <string>

#include "bit_stream.h"
#include "flood_guard.h"
#include "net_types.h"

namespace net {

class Peer;

// Attached plug-ins see every packet inside Receive before the application does.
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual void OnAttach(Peer& peer) { peer_ = &peer; }
    // True when the plug-in consumed the packet.
    virtual bool OnReceive(Packet& packet) = 0;
    // A connection closed or was lost (called inside Receive, before the application sees it).
    virtual void OnClosedConnection(SystemAddress, Guid) {}
    // Called at the start of every Receive, for work that falls due with time.
    virtual void Update() {}

protected:
    Peer* peer_ = nullptr;
};

class Peer {
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    StartupResult Startup(unsigned maxConnections, const SocketDescriptor* descriptors, unsigned descriptorCount);
    // Why the last Startup failed, in the system's words where the system refused the socket
    // ("Address already in use"); empty after a start that succeeded.
    std::string GetStartupErrorText() const;
    bool IsActive() const;
    void SetMaximumIncomingConnections(unsigned count);
    void SetIncomingPassword(const char* password, int length);
    ConnectionAttemptResult Connect(const char* host, uint16_t port, const char* password, int passwordLength,
                                    unsigned attempts = 12, unsigned msBetweenAttempts = 500, uint32_t timeoutMs = 0);
    void SetTimeoutTime(uint32_t timeoutMs, SystemAddress target);
    void SetOccasionalPing(bool on);
    // What each incoming connection may send and how many may wait for their hello; what is
    // over a limit is dropped and counted for TakeFloodReport. None at start.
    void SetIncomingLimits(const IncomingLimits& limits);
    // Closes every connection, giving queued messages up to blockMs to leave, and stops the peer.
    void Shutdown(unsigned blockMs, uint8_t orderingChannel = 0, PacketPriority priority = LOW_PRIORITY);
    // With a notification, what is queued for the connection leaves first. No later message of
    // the connection is delivered, nor its loss or disconnection. True when the application had
    // been told the connection opened (so its close is the application's to count), false when
    // there was no such connection, it was closed already, or its opening had not been taken yet.
    bool CloseConnection(AddressOrGuid target, bool sendNotification, uint8_t orderingChannel = 0,
                         PacketPriority priority = LOW_PRIORITY);

    // Never an empty packet: one arriving empty carried nothing and was dropped.
    Packet* Receive();
    void DeallocatePacket(Packet* packet);

    // Returns 0 when nothing was sent, else a positive message number.
    uint32_t Send(const BitStream* stream, PacketPriority priority, PacketReliability reliability,
                  uint8_t orderingChannel, AddressOrGuid target, bool broadcast);
    uint32_t Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
                  uint8_t orderingChannel, AddressOrGuid target, bool broadcast);
    // Reliable and ordered on a channel of its own, so that bulk data of plug-ins (file
    // contents) never holds game messages back. Same targets and result as Send.
    uint32_t SendBulk(const BitStream* stream, AddressOrGuid target, bool broadcast);
    // Lets go of the bulk data queued for one connection that has not left yet (what the
    // connection's window already took goes on): the memory of a transfer given up.
    void DropQueuedBulk(AddressOrGuid target);

    // Unassigned input names this peer itself.
    Guid GetGuidFromSystemAddress(SystemAddress address) const;
    SystemAddress GetSystemAddressFromGuid(Guid guid) const;
    SystemAddress GetSystemAddressFromIndex(unsigned index) const;
    Guid GetMyGuid() const;
    // The local socket's address (port chosen by the system when Startup asked for 0);
    // unassigned while the peer is not started.
    SystemAddress GetMyBoundAddress() const;
    // Fills up to *count addresses of open connections and sets *count to the number written.
    bool GetConnectionList(SystemAddress* addresses, unsigned short* count) const;
    unsigned short NumberOfConnections() const;
    int GetLastPing(AddressOrGuid target) const;
    int GetAveragePing(AddressOrGuid target) const;
    // False, with statistics untouched, for an unknown connection.
    bool GetStatistics(SystemAddress address, Statistics* statistics) const;
    // "*" in any of the four parts matches every value; 0 ms never expires.
    void AddToBanList(const char* ip, uint32_t milliseconds = 0);
    bool IsBanned(const char* ip) const;

    // What was dropped over the limits since the last call: per connection, and because the
    // application's queue was full.
    FloodReport TakeFloodReport();

    void AttachPlugin(Plugin* plugin);
    void DetachPlugin(Plugin* plugin);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
