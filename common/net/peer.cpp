/*
 * Runs the application's side of a network endpoint over ENet, while the threads started here
 * serve the sockets. Startup opens the sockets, grouped in shards, and starts the threads last;
 * Shutdown stops and joins them before it frees what they used. In between, calls such as Connect
 * and CloseConnection mark the shared connection record under stateMutex, put a command into the
 * shard's queue and return. The outcome of an attempt comes back later through Receive. Plug-ins
 * are called in the caller's thread with no lock held, so they may call back into the peer.
 */
#include "peer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "peer_service.h"
#include "socket_platform.h"

namespace net {

using namespace detail;

namespace {

// Used only when a start fails; on a normal stop the service thread destroys the hosts itself. The
// last shard may have no host, because it joins the list before its host is created.
void DestroyHosts(std::vector<std::unique_ptr<Shard>>& shards) {
    for (const auto& shard : shards)
        if (shard->host != nullptr) enet_host_destroy(shard->host);
    shards.clear();
}

// With a null address ENet creates the socket but leaves it unbound, so that the caller can bind
// it to a shared port. The two zeros set no bandwidth limit.
ENetHost* CreateHost(const ENetAddress* address, size_t slots) {
    ENetHost* host = enet_host_create(address, slots, kChannelCount, 0, 0);
    if (host == nullptr) return nullptr;
    // ENet refuses larger packets both when sending and when receiving.
    host->maximumPacketSize = kMaximumPacketBytes;
    // ENet sets buffer sizes of its own while creating the host, so these must come after it.
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    return host;
}

// Hosts that share the address's port, one per service thread; none, with errno telling why,
// when the port cannot be had.
std::vector<std::unique_ptr<Shard>> CreateShards(ENetAddress& address, size_t count, size_t slots) {
    std::vector<std::unique_ptr<Shard>> shards;
    // A lone host is bound by ENet itself and needs no port sharing. An empty list is the sign of
    // failure, so the shard without a host is removed.
    if (count == 1) {
        auto& shard = shards.emplace_back(std::make_unique<Shard>());
        shard->host = CreateHost(&address, slots);
        if (shard->host == nullptr) shards.clear();
        return shards;
    }
    if (!ClaimPort(address)) return shards;
    for (size_t i = 0; i < count; ++i) {
        auto& shard = shards.emplace_back(std::make_unique<Shard>());
        shard->host = CreateHost(nullptr, slots);
        if (shard->host == nullptr || !BindSharedPort(shard->host->socket, address)) {
            // Closing the sockets may change errno, which Startup still needs for its error text.
            const int reason = errno;
            DestroyHosts(shards);
            errno = reason;
            return shards;
        }
        // ENet knows no address for a host created without one, so the one bound afterwards is
        // recorded by hand.
        shard->host->address = address;
    }
    return shards;
}

}  // namespace

Peer::Peer() : impl_(std::make_unique<Impl>()) {}

Peer::~Peer() {
    // Plug-ins may already be gone when the peer is destroyed.
    impl_->plugins.clear();
    // With the list empty, no plug-in is told of the closed connections. The threads hold a raw
    // pointer to impl_, so they must be joined before it is destroyed. A wait of 0 gives queued
    // messages no time to leave.
    Shutdown(0);
}

// Each failure after AcquireEnet calls ReleaseEnet exactly once, which keeps the count of ENet's
// users balanced, and leaves no shards behind, so Startup can be tried again.
StartupResult Peer::Startup(unsigned maxConnections, const SocketDescriptor* descriptors, unsigned descriptorCount) {
    if (impl_->active) return RAKNET_ALREADY_STARTED;
    std::string& error = impl_->startupError;
    error.clear();
    if (maxConnections == 0) return INVALID_MAX_CONNECTIONS;
    if (descriptors == nullptr || descriptorCount == 0) return INVALID_SOCKET_DESCRIPTORS;
    for (unsigned i = 0; i < descriptorCount; ++i) {
        if (descriptors[i].socketFamily != FAMILY_IPV4) {
            error = "IPv6 is not supported";
            return SOCKET_FAMILY_NOT_SUPPORTED;
        }
    }
    if (!AcquireEnet()) {
        error = "the network library could not be initialised";
        return STARTUP_OTHER_FAILURE;
    }

    // ENet binds one socket; the first descriptor names it.
    const SocketDescriptor& descriptor = descriptors[0];
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = descriptor.port;
    // The extra zero byte ends the text even when hostAddress fills its whole array without a
    // terminator.
    char hostText[sizeof descriptor.hostAddress + 1] = {};
    std::memcpy(hostText, descriptor.hostAddress, sizeof descriptor.hostAddress);
    if (hostText[0] != '\0' && enet_address_set_host_ip(&address, hostText) != 0) {
        ReleaseEnet();
        error = std::string(hostText) + " is not an IPv4 address";
        return INVALID_SOCKET_DESCRIPTORS;
    }
    // Clears any reason left by an earlier call, so that only a failure from here on is reported.
    errno = 0;
    // Each host gets slots for the full limit plus spares, because a newcomer needs a slot even to
    // be told why it is refused. The limit itself is enforced in OnHello.
    impl_->shards = CreateShards(address, ServiceThreadsFor(maxConnections), maxConnections + SpareSlots(maxConnections));
    if (impl_->shards.empty()) {
        // The failed socket call is the last thing before giving up, so its reason still stands.
        const int reason = LastSocketError();
        ReleaseEnet();
        error = reason != 0 ? SocketErrorText(reason) : "the socket could not be opened";
        return reason == EADDRINUSE ? SOCKET_PORT_ALREADY_IN_USE : SOCKET_FAILED_TO_BIND;
    }
    // Asking the socket gives the real port when the descriptor asked for 0. The shards share one
    // port, so the first socket answers for all. Without a host text the reported ip stays 0,
    // meaning any interface.
    ENetAddress bound{};
    if (enet_socket_get_address(impl_->shards.front()->host->socket, &bound) == 0) {
        impl_->boundAddress = FromEnet(bound);
        if (hostText[0] == '\0') impl_->boundAddress.ip = 0;
    } else {
        impl_->boundAddress = FromEnet(address);
    }

    // The doorbell is a loopback socket that the service thread waits on, so a queued command can
    // end its wait.
    if (!impl_->OpenDoorbell()) {
        DestroyHosts(impl_->shards);
        ReleaseEnet();
        error = "the service thread's wake-up socket could not be opened";
        return STARTUP_OTHER_FAILURE;
    }
    impl_->waitSockets.clear();
    // From kGatheredReceiveConnections up, the hosts' sockets are left out of the wait. Datagrams
    // then gather until the doorbell rings or kServiceWaitMs has passed, instead of each one
    // waking the thread.
    if (maxConnections < kGatheredReceiveConnections)
        for (const auto& shard : impl_->shards) impl_->waitSockets.push_back(shard->host->socket);
    impl_->waitSockets.push_back(impl_->doorbell);

    impl_->maximumConnections = maxConnections;
    impl_->active = true;
    // Starts at 1 because the service thread runs the first shard's commands itself. The captured
    // pointers stay valid since Shutdown joins the threads before it clears the shards.
    for (size_t i = 1; i < impl_->shards.size(); ++i)
        impl_->shards[i]->helper = std::thread([impl = impl_.get(), shard = impl_->shards[i].get()] { impl->Help(*shard); });
    impl_->service = std::thread([impl = impl_.get()] { impl->Serve(); });
    return RAKNET_STARTED;
}

bool Peer::IsActive() const { return impl_->active; }

// Read when a hello arrives, so lowering it closes no connection that is already open.
void Peer::SetMaximumIncomingConnections(unsigned count) { impl_->maximumIncoming = count; }

void Peer::SetIncomingPassword(const char* password, int length) {
    std::lock_guard lock(impl_->settingsMutex);
    impl_->incomingPassword = password != nullptr && length > 0 ? std::string(password, length) : std::string();
}

// CONNECTION_ATTEMPT_STARTED means only that the attempt is queued. Success or failure arrives
// through Receive as a packet of one byte, the message id.
ConnectionAttemptResult Peer::Connect(const char* host, uint16_t port, const char* password, int passwordLength,
                                      unsigned attempts, unsigned msBetweenAttempts, uint32_t timeoutMs) {
    if (!impl_->active || host == nullptr || host[0] == '\0' || port == 0) return INVALID_PARAMETER;
    ENetAddress address{};
    // Looking up a name can block, so it is done before stateMutex is taken; otherwise the service
    // thread would stall with it.
    if (enet_address_set_host_ip(&address, host) != 0 && enet_address_set_host(&address, host) != 0)
        return CANNOT_RESOLVE_DOMAIN_NAME;
    address.port = port;
    SystemAddress target = FromEnet(address);

    uint64_t serial = 0;
    Shard& shard = *impl_->shards.front();
    {
        std::lock_guard lock(impl_->stateMutex);
        if (Connection* existing = impl_->FindByAddress(target))
            return existing->state == ConnectionState::kEstablished ? ALREADY_CONNECTED_TO_ENDPOINT
                                                                    : CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS;
        Connection* c = impl_->AddConnection(target, ConnectionState::kConnecting, true, shard);
        // Only the product counts, as ENet does its own resending: 12 attempts of 500 ms give one
        // attempt a deadline of 6000 ms. A zero counts as 1.
        unsigned window = std::max(1u, attempts) * std::max(1u, msBetweenAttempts);
        c->deadline = Clock::now() + milliseconds(window);
        {
            // settingsMutex is taken inside stateMutex here as in OnConnect and OnHello. Taking
            // them the other way round somewhere could deadlock.
            std::lock_guard settings(impl_->settingsMutex);
            c->timeoutMs = timeoutMs != 0 ? timeoutMs : impl_->defaultTimeoutMs;
        }
        // Kept only until OnConnect has written it into the hello.
        c->password = password != nullptr && passwordLength > 0 ? std::string(password, passwordLength) : std::string();
        // Once the lock is released the service thread may remove the record, so the command
        // carries the serial and not the pointer. RunConnect does nothing if the serial is no
        // longer found.
        serial = c->serial;
    }
    Command command;
    command.kind = Command::Kind::kConnect;
    command.serial = serial;
    impl_->QueueTo(shard, command);
    return CONNECTION_ATTEMPT_STARTED;
}

// An unassigned target changes the default for later connections and, on a running peer, the
// time-out of all present ones. RunSetTimeout reads serial 0 as every connection of the shard.
void Peer::SetTimeoutTime(uint32_t timeoutMs, SystemAddress target) {
    Command command;
    command.kind = Command::Kind::kSetTimeout;
    command.value = timeoutMs;
    if (!target.IsAssigned()) {
        {
            std::lock_guard lock(impl_->settingsMutex);
            impl_->defaultTimeoutMs = timeoutMs;
        }
        if (impl_->active) impl_->QueueToAll(command);
        return;
    }
    std::lock_guard lock(impl_->stateMutex);
    Connection* c = impl_->FindByAddress(target);
    if (c == nullptr || !impl_->active) return;
    command.serial = c->serial;
    impl_->QueueTo(*c->shard, command);
}

// ENet measures round trips all the time; there is nothing to switch on.
void Peer::SetOccasionalPing(bool) {}

void Peer::SetIncomingLimits(const IncomingLimits& limits) {
    // The service thread reads the limits under this mutex while it handles arriving traffic.
    std::lock_guard lock(impl_->stateMutex);
    impl_->limits = limits;
}

void Peer::Shutdown(unsigned blockMs, uint8_t, PacketPriority) {
    if (!impl_->active) return;
    Command stop;
    stop.kind = Command::Kind::kStop;
    stop.value = blockMs;
    // Sends queued before the stop still go out; those behind it in the same batch are destroyed
    // unsent.
    impl_->QueueToAll(stop);
    // The service thread goes first: it may be waiting for helpers to finish a burst and would
    // wait forever if they had already left. Before it ends, it destroys the hosts.
    impl_->service.join();
    for (const auto& shard : impl_->shards) {
        if (!shard->helper.joinable()) continue;
        // Set before the semaphore is released, so the woken helper sees it and returns instead of
        // running commands.
        shard->retire = true;
        shard->go.release();
        shard->helper.join();
    }

    // The records are about to go, so what the plug-ins are told at the end is copied first.
    std::vector<std::pair<SystemAddress, Guid>> closed;
    {
        std::lock_guard lock(impl_->stateMutex);
        for (const auto& c : impl_->connections)
            if (c->state == ConnectionState::kEstablished) closed.emplace_back(c->address, c->guid);
        impl_->connections.clear();
        impl_->byGuid.clear();
        impl_->byAddress.clear();
        for (OwnedPacket* packet : impl_->arrived) delete packet;
        impl_->arrived.clear();
    }
    {
        std::lock_guard lock(impl_->inMutex);
        for (OwnedPacket* packet : impl_->incoming) delete packet;
        impl_->incoming.clear();
        impl_->queuedMessages = 0;
    }
    // Commands queued after the service thread's last round were never run, so their packets still
    // belong to the queue and are freed here.
    for (const auto& shard : impl_->shards) {
        std::lock_guard lock(shard->outMutex);
        for (const Command& command : shard->outgoing)
            if (command.packet != nullptr) enet_packet_destroy(command.packet);
    }
    impl_->shards.clear();
    enet_socket_destroy(impl_->doorbell);
    impl_->doorbell = ENET_SOCKET_NULL;
    {
        std::lock_guard lock(impl_->routeMutex);
        impl_->routeByGuid.clear();
        impl_->routeByAddress.clear();
    }
    impl_->boundAddress = UNASSIGNED_SYSTEM_ADDRESS;
    impl_->active = false;
    // Comes after the last socket and packet are gone, since it may shut ENet down.
    ReleaseEnet();
    for (Plugin* plugin : impl_->plugins)
        for (const auto& [address, guid] : closed) plugin->OnClosedConnection(address, guid);
}

// The closing mark takes effect at once: the service thread delivers nothing more from the
// connection and reports no loss. The record itself stays until RunClose or, after a goodbye, the
// disconnection or deadline removes it.
bool Peer::CloseConnection(AddressOrGuid target, bool sendNotification, uint8_t, PacketPriority) {
    SystemAddress address;
    Guid guid;
    bool told = false;
    Command command;
    command.kind = Command::Kind::kClose;
    command.notify = sendNotification;
    {
        std::lock_guard lock(impl_->stateMutex);
        Connection* c = impl_->FindTarget(target);
        if (c == nullptr || c->closing) return false;
        c->closing = true;
        command.serial = c->serial;
        address = c->address;
        guid = c->guid;
        // Whatever of it still waits for the application, its loss or close included, goes.
        const bool openingUntold = impl_->DiscardQueued(c->serial);
        // If the notice of its opening was still queued, the application never knew of the
        // connection. The notice is discarded, the result is false and no plug-in is told.
        told = c->state == ConnectionState::kEstablished && !openingUntold;
        // Behind what was sent to it before, in the queue of its shard.
        impl_->QueueTo(*c->shard, command);
    }
    if (told)
        for (Plugin* plugin : impl_->plugins) plugin->OnClosedConnection(address, guid);
    return told;
}

// Call it until it returns null. That ends a send round and rings the doorbell for sends held back
// while messages were waiting. DropSuperseded compares rounds to drop older sequenced states when
// several rounds leave together.
Packet* Peer::Receive() {
    while (true) {
        OwnedPacket* packet = nullptr;
        {
            std::lock_guard lock(impl_->inMutex);
            if (impl_->incoming.empty()) {
                impl_->sendRound.fetch_add(1, std::memory_order_relaxed);
                impl_->RingIfDue();
                return nullptr;
            }
            packet = impl_->incoming.front();
            impl_->incoming.pop_front();
            // Mirrors Deliver, which counts only messages from the remote side; events made by
            // Emit hold no ENet packet and are not counted.
            if (packet->enetPacket != nullptr) --impl_->queuedMessages;
        }
        // The missing ENet packet marks an event of the peer's own, so remote data that begins
        // with the same id cannot pass for one.
        if (packet->enetPacket == nullptr &&
            (packet->messageId == ID_DISCONNECTION_NOTIFICATION || packet->messageId == ID_CONNECTION_LOST))
            for (Plugin* plugin : impl_->plugins) plugin->OnClosedConnection(packet->systemAddress, packet->guid);
        bool consumed = false;
        // Plug-ins are asked in the order they were attached, and the first to consume the packet
        // hides it from the rest.
        for (Plugin* plugin : impl_->plugins)
            if (plugin->OnReceive(*packet)) {
                consumed = true;
                break;
            }
        // The caller now owns the packet and gives it back through DeallocatePacket.
        if (!consumed) return packet;
        delete packet;
    }
}

// Accepts only what Receive returned, because the cast relies on the object being an OwnedPacket.
void Peer::DeallocatePacket(Packet* packet) { delete static_cast<OwnedPacket*>(packet); }

uint32_t Peer::Send(const BitStream* stream, PacketPriority priority, PacketReliability reliability,
                    uint8_t orderingChannel, AddressOrGuid target, bool broadcast) {
    if (stream == nullptr) return 0;
    return Send(reinterpret_cast<const char*>(stream->GetData()), static_cast<int>(stream->GetNumberOfBytesUsed()),
                priority, reliability, orderingChannel, target, broadcast);
}

// Priorities and the ordering channel are accepted as the callers give them; every application
// message shares one order per reliability class.
uint32_t Peer::Send(const char* data, int length, PacketPriority, PacketReliability reliability, uint8_t,
                    AddressOrGuid target, bool broadcast) {
    if (length <= 0) return 0;
    // Whatever is not one of the two unreliable kinds below is sent reliable and ordered.
    uint8_t channel = kReliableChannel;
    enet_uint32 flags = ENET_PACKET_FLAG_RELIABLE;
    // Without flags ENet sends unreliably but in sequence: a state that arrives after a newer one
    // is dropped.
    if (reliability == UNRELIABLE_SEQUENCED) {
        channel = kSequencedChannel;
        flags = 0;
    } else if (reliability == UNRELIABLE) {
        // Shares the sequenced channel, but the flag exempts it from ordering and from the
        // dropping of superseded states. NextSequencedBatch never packs the two kinds together.
        channel = kSequencedChannel;
        flags = ENET_PACKET_FLAG_UNSEQUENCED;
    }
    return impl_->QueueSend(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length), channel, flags,
                            target, broadcast);
}

uint32_t Peer::SendBulk(const BitStream* stream, AddressOrGuid target, bool broadcast) {
    if (stream == nullptr) return 0;
    // The receiver's AdmitMessage lets this channel past the flood limits, though the limit on
    // queued messages still applies.
    return impl_->QueueSend(stream->GetData(), stream->GetNumberOfBytesUsed(), kBulkChannel,
                            ENET_PACKET_FLAG_RELIABLE, target, broadcast);
}

Guid Peer::GetGuidFromSystemAddress(SystemAddress address) const {
    if (!address.IsAssigned()) return impl_->myGuid;
    std::lock_guard lock(impl_->stateMutex);
    Connection* c = impl_->FindByAddress(address);
    // A connection still in its handshake yields the unassigned guid.
    return c != nullptr && c->state == ConnectionState::kEstablished ? c->guid : UNASSIGNED_GUID;
}

SystemAddress Peer::GetSystemAddressFromGuid(Guid guid) const {
    if (!guid.IsAssigned()) return UNASSIGNED_SYSTEM_ADDRESS;
    if (guid == impl_->myGuid) return GetMyBoundAddress();
    std::lock_guard lock(impl_->stateMutex);
    Connection* c = impl_->FindByGuid(guid);
    return c != nullptr ? c->address : UNASSIGNED_SYSTEM_ADDRESS;
}

// Counts only open connections, in the order they were added, so a removal shifts the later
// indexes. With A open, B in its handshake and C open, index 1 drops to 0 at A, skips B and
// returns C.
SystemAddress Peer::GetSystemAddressFromIndex(unsigned index) const {
    std::lock_guard lock(impl_->stateMutex);
    for (const auto& c : impl_->connections)
        if (Impl::IsOpen(*c) && index-- == 0) return c->address;
    return UNASSIGNED_SYSTEM_ADDRESS;
}

Guid Peer::GetMyGuid() const { return impl_->myGuid; }

std::string Peer::GetStartupErrorText() const { return impl_->startupError; }

SystemAddress Peer::GetMyBoundAddress() const {
    return impl_->active ? impl_->boundAddress : UNASSIGNED_SYSTEM_ADDRESS;
}

bool Peer::GetConnectionList(SystemAddress* addresses, unsigned short* count) const {
    if (count == nullptr) return false;
    if (!impl_->active) {
        *count = 0;
        return false;
    }
    std::lock_guard lock(impl_->stateMutex);
    unsigned short written = 0;
    for (const auto& c : impl_->connections) {
        if (!Impl::IsOpen(*c)) continue;
        // Without an array the open connections are only counted. With one, *count is its
        // capacity: 3 open connections and a capacity of 2 write two addresses and leave 2.
        if (addresses != nullptr) {
            if (written == *count) break;
            addresses[written] = c->address;
        }
        ++written;
    }
    *count = written;
    return true;
}

unsigned short Peer::NumberOfConnections() const {
    std::lock_guard lock(impl_->stateMutex);
    unsigned short count = 0;
    for (const auto& c : impl_->connections)
        if (Impl::IsOpen(*c)) ++count;
    return count;
}

int Peer::GetLastPing(AddressOrGuid target) const {
    std::lock_guard lock(impl_->stateMutex);
    Connection* c = impl_->FindOpen(target);
    // This is the value RefreshStatistics last copied from ENet, not a fresh measurement; -1 means
    // no open connection matches.
    return c != nullptr ? static_cast<int>(c->statistics.lastPingMs) : -1;
}

int Peer::GetAveragePing(AddressOrGuid target) const {
    std::lock_guard lock(impl_->stateMutex);
    Connection* c = impl_->FindOpen(target);
    return c != nullptr ? static_cast<int>(c->statistics.averagePingMs) : -1;
}

bool Peer::GetStatistics(SystemAddress address, Statistics* statistics) const {
    if (statistics == nullptr) return false;
    std::lock_guard lock(impl_->stateMutex);
    Connection* c = impl_->FindOpen(AddressOrGuid(address));
    if (c == nullptr) return false;
    *statistics = c->statistics;
    // Worked out at the time of the call, after the copy, which would otherwise overwrite it.
    statistics->connectedMs = static_cast<uint64_t>(
        std::chrono::duration_cast<milliseconds>(Clock::now() - c->establishedAt).count());
    return true;
}

void Peer::AddToBanList(const char* ip, uint32_t milliseconds) {
    // Closes nothing by itself: the list is consulted when a hello arrives, so open connections
    // stay.
    if (ip != nullptr) impl_->bans.Add(ip, milliseconds);
}

bool Peer::IsBanned(const char* ip) const {
    if (ip == nullptr) return false;
    auto pattern = ParseAddressPattern(ip);
    // Only a full address can be asked about. A part of -1 stands for the wildcard, so a pattern
    // yields false even if it is on the list.
    if (!pattern || std::find(pattern->begin(), pattern->end(), -1) != pattern->end()) return false;
    // Puts the first part in the highest byte, as FromEnet does: 10, 0, 0, 5 becomes 0x0A000005.
    uint32_t address = static_cast<uint32_t>((*pattern)[0]) << 24 | static_cast<uint32_t>((*pattern)[1]) << 16 |
                       static_cast<uint32_t>((*pattern)[2]) << 8 | static_cast<uint32_t>((*pattern)[3]);
    return impl_->bans.IsBanned(address);
}

FloodReport Peer::TakeFloodReport() {
    FloodReport report;
    // Reads and resets in one step, so a drop counted meanwhile lands in this report or the next.
    report.queueFull = impl_->queueFullDrops.exchange(0);
    std::lock_guard lock(impl_->stateMutex);
    for (const auto& c : impl_->connections) {
        if (!Impl::IsOpen(*c)) continue;
        const uint64_t dropped = c->flood.TakeDropped();
        // A connection is named for kicking once; kickNamed keeps later reports from repeating it.
        // Closing it is left to the caller.
        const bool kick = !c->kickNamed && c->flood.ShouldKick(impl_->limits);
        c->kickNamed = c->kickNamed || kick;
        if (dropped != 0 || kick) report.connections.push_back({c->address, c->guid, dropped, kick});
    }
    return report;
}

// The peer does not own the plug-in, which must outlive its stay in the list. A second attach is
// ignored, so no packet is shown to it twice.
void Peer::AttachPlugin(Plugin* plugin) {
    if (plugin == nullptr || std::find(impl_->plugins.begin(), impl_->plugins.end(), plugin) != impl_->plugins.end())
        return;
    impl_->plugins.push_back(plugin);
    plugin->OnAttach(*this);
}

// Not for use inside a plug-in's callback: the loops that make those calls are walking this same
// vector.
void Peer::DetachPlugin(Plugin* plugin) { std::erase(impl_->plugins, plugin); }

}  // namespace net
