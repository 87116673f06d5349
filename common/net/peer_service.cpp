#include "peer_service.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "handshake.h"
#include "memory_release.h"
#include "socket_platform.h"

namespace net {

namespace detail {

namespace {
std::mutex enetUsersMutex;
int enetUsers = 0;
}  // namespace

bool AcquireEnet() {
    std::lock_guard lock(enetUsersMutex);
    if (enetUsers == 0 && enet_initialize() != 0) return false;
    ++enetUsers;
    return true;
}

void ReleaseEnet() {
    std::lock_guard lock(enetUsersMutex);
    if (--enetUsers == 0) enet_deinitialize();
}

// ENet keeps the host in network byte order, which is the dotted order in memory.
SystemAddress FromEnet(const ENetAddress& address) {
    uint8_t b[4];
    std::memcpy(b, &address.host, 4);
    return {static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                static_cast<uint32_t>(b[2]) << 8 | b[3],
            address.port};
}

ENetAddress ToEnet(SystemAddress address) {
    ENetAddress result{};
    uint8_t b[4] = {static_cast<uint8_t>(address.ip >> 24), static_cast<uint8_t>(address.ip >> 16),
                    static_cast<uint8_t>(address.ip >> 8), static_cast<uint8_t>(address.ip)};
    std::memcpy(&result.host, b, 4);
    result.port = address.port;
    return result;
}

uint64_t AddressKey(SystemAddress address) { return static_cast<uint64_t>(address.ip) << 16 | address.port; }

Guid RandomGuid() {
    std::random_device device;
    Guid guid;
    do {
        guid.g = static_cast<uint64_t>(device()) << 32 | device();
    } while (!guid.IsAssigned());
    return guid;
}

bool IsRefusal(enet_uint32 data) {
    return data == ID_ALREADY_CONNECTED || data == ID_NO_FREE_INCOMING_CONNECTIONS || data == ID_CONNECTION_BANNED ||
           data == ID_INVALID_PASSWORD || data == ID_INCOMPATIBLE_PROTOCOL_VERSION || data == ID_IP_RECENTLY_CONNECTED;
}

uint64_t SequencedStream(const ENetPacket* packet, uint8_t channel) {
    constexpr size_t kKeyBytes = 5;
    if (channel != kSequencedChannel || (packet->flags & ENET_PACKET_FLAG_UNSEQUENCED) != 0 ||
        packet->dataLength < kKeyBytes)
        return 0;
    uint64_t key = 1;  // never 0
    for (size_t i = 0; i < kKeyBytes; ++i) key = key << 8 | packet->data[i];
    return key;
}

// Newest first, so the first update met of each stream is the one that goes, with the others
// of its round.
void DropSuperseded(std::vector<Outgoing>& staged, std::unordered_map<uint64_t, uint32_t>& newestRound) {
    newestRound.clear();
    for (auto o = staged.rbegin(); o != staged.rend(); ++o) {
        if (o->stream == 0 || o->packet == nullptr) continue;
        auto [it, first] = newestRound.try_emplace(o->stream, o->round);
        if (first || o->round == it->second) continue;
        Release(o->packet);
        o->packet = nullptr;
    }
}

bool Shard::Queue(Command command) {
    std::lock_guard lock(outMutex);
    outgoing.push_back(command);
    return outgoing.size() == 1;
}

size_t SequencedBatchBytes(const ENetPeer& peer) {
    return peer.mtu - sizeof(ENetProtocolHeader) - sizeof(ENetProtocolSendFragment);
}

SequencedBatch NextSequencedBatch(const std::vector<Outgoing>& staged, size_t from, size_t limit) {
    const auto isSequenced = [&](size_t i) {
        return staged[i].packet != nullptr && staged[i].channel == kSequencedChannel;
    };
    const auto flagsOf = [&](size_t i) { return staged[i].packet->flags & ENET_PACKET_FLAG_UNSEQUENCED; };
    SequencedBatch batch;
    while (from < staged.size() && !isSequenced(from)) ++from;
    batch.first = batch.last = from;
    if (from == staged.size()) return batch;
    batch.flags = flagsOf(from);
    for (size_t i = from; i < staged.size(); ++i) {
        if (!isSequenced(i)) continue;
        const size_t length = staged[i].packet->dataLength;
        if (batch.messages > 0 && (flagsOf(i) != batch.flags || batch.bytes + FramedSize(length) > limit)) break;
        batch.bytes += FramedSize(length);
        batch.payload += length;
        ++batch.messages;
        batch.last = i + 1;
    }
    return batch;
}

void FlushPeer(ENetHost* host, ENetPeer* peer) {
    ENetPeer* const peers = host->peers;
    const size_t peerCount = host->peerCount;
    host->peers = peer;
    host->peerCount = 1;
    enet_host_flush(host);
    host->peers = peers;
    host->peerCount = peerCount;
}

}  // namespace detail

using namespace detail;

// A send to a connection nobody knows leaves nothing behind, as with a single shard, whose
// service thread finds no recipient for it.
Shard* Peer::Impl::RouteOf(const AddressOrGuid& target) {
    if (shards.size() == 1) return shards.front().get();
    std::lock_guard lock(routeMutex);
    const auto& routes = target.guid.IsAssigned() ? routeByGuid : routeByAddress;
    auto it = routes.find(target.guid.IsAssigned() ? target.guid.g : AddressKey(target.address));
    return it == routes.end() ? nullptr : it->second;
}

void Peer::Impl::QueueTo(Shard& shard, Command command) {
    if (shard.Queue(command)) ringDue = true;
    if (queuedMessages.load(std::memory_order_relaxed) == 0) RingIfDue();
}

void Peer::Impl::QueueToAll(Command command) {
    for (const auto& shard : shards) QueueTo(*shard, command);
}

bool Peer::Impl::OpenDoorbell() {
    doorbell = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (doorbell == ENET_SOCKET_NULL) return false;
    doorbellAddress.host = ENET_HOST_TO_NET_32(0x7F000001);  // 127.0.0.1
    doorbellAddress.port = 0;
    if (enet_socket_bind(doorbell, &doorbellAddress) != 0 || enet_socket_get_address(doorbell, &doorbellAddress) != 0) {
        enet_socket_destroy(doorbell);
        doorbell = ENET_SOCKET_NULL;
        return false;
    }
    enet_socket_set_option(doorbell, ENET_SOCKOPT_NONBLOCK, 1);
    return true;
}

void Peer::Impl::RingIfDue() {
    if (!ringDue.exchange(false)) return;
    uint8_t ring = 0;
    ENetBuffer buffer;  // its fields' order differs between platforms
    buffer.data = &ring;
    buffer.dataLength = 1;
    enet_socket_send(doorbell, &doorbellAddress, &buffer, 1);
}

// A broadcast takes a copy of the packet to each shard: ENet's reference count is not atomic.
uint32_t Peer::Impl::QueueSend(const uint8_t* data, size_t length, uint8_t channel, enet_uint32 flags,
                               AddressOrGuid target, bool broadcast) {
    if (!active || data == nullptr || length == 0 || (!broadcast && target.IsUndefined())) return 0;
    Command command;
    command.kind = Command::Kind::kSend;
    command.channel = channel;
    command.broadcast = broadcast;
    command.target = target;
    command.round = sendRound.load(std::memory_order_relaxed);
    if (broadcast) {
        for (const auto& shard : shards) {
            command.packet = enet_packet_create(data, length, flags);
            if (command.packet == nullptr) return 0;
            QueueTo(*shard, command);
        }
    } else if (Shard* shard = RouteOf(target)) {
        command.packet = enet_packet_create(data, length, flags);
        if (command.packet == nullptr) return 0;
        QueueTo(*shard, command);
    }
    uint32_t number = nextMessageNumber++;
    if (number == 0) number = nextMessageNumber++;
    return number;
}

Connection* Peer::Impl::FindBySerial(uint64_t serial) const {
    for (const auto& c : connections)
        if (c->serial == serial) return c.get();
    return nullptr;
}

Connection* Peer::Impl::FindByAddress(SystemAddress address) const {
    auto it = byAddress.find(AddressKey(address));
    return it == byAddress.end() ? nullptr : it->second;
}

Connection* Peer::Impl::FindByGuid(Guid guid) const {
    auto it = byGuid.find(guid.g);
    return it == byGuid.end() ? nullptr : it->second;
}

Connection* Peer::Impl::FindTarget(const AddressOrGuid& target) const {
    return target.guid.IsAssigned() ? FindByGuid(target.guid) : FindByAddress(target.address);
}

Connection* Peer::Impl::FindOpen(const AddressOrGuid& target) const {
    Connection* c = FindTarget(target);
    return c != nullptr && IsOpen(*c) ? c : nullptr;
}

Connection* Peer::Impl::AddConnection(SystemAddress address, ConnectionState state, bool isOutgoing, Shard& shard) {
    auto connection = std::make_unique<Connection>();
    connection->serial = nextSerial++;
    connection->shard = &shard;
    connection->address = address;
    connection->state = state;
    connection->outgoing = isOutgoing;
    connection->createdAt = Clock::now();
    Connection* raw = connection.get();
    connections.push_back(std::move(connection));
    // An outgoing one joins its shard when the service thread starts it.
    if (!isOutgoing) shard.connections.push_back(raw);
    byAddress[AddressKey(address)] = raw;
    std::lock_guard lock(routeMutex);
    routeByAddress[AddressKey(address)] = &shard;
    return raw;
}

void Peer::Impl::RouteGuid(const Connection& c) {
    byGuid[c.guid.g] = const_cast<Connection*>(&c);
    std::lock_guard lock(routeMutex);
    routeByGuid[c.guid.g] = c.shard;
}

void Peer::Impl::RemoveConnection(Connection* c) {
    if (c->enetPeer != nullptr) c->enetPeer->data = nullptr;
    {
        std::lock_guard lock(routeMutex);
        auto addressIt = byAddress.find(AddressKey(c->address));
        if (addressIt != byAddress.end() && addressIt->second == c) {
            byAddress.erase(addressIt);
            routeByAddress.erase(AddressKey(c->address));
        }
        auto guidIt = byGuid.find(c->guid.g);
        if (guidIt != byGuid.end() && guidIt->second == c) {
            byGuid.erase(guidIt);
            routeByGuid.erase(c->guid.g);
        }
    }
    std::erase(c->shard->connections, c);
    std::erase_if(connections, [c](const std::unique_ptr<Connection>& p) { return p.get() == c; });
}

bool Peer::Impl::DiscardQueued(uint64_t serial) {
    bool opening = false;
    auto discard = [&](OwnedPacket* packet) {
        if (packet->connectionSerial != serial) return false;
        if (packet->enetPacket != nullptr) {
            --queuedMessages;
        } else if (packet->messageId == ID_NEW_INCOMING_CONNECTION ||
                   packet->messageId == ID_CONNECTION_REQUEST_ACCEPTED) {
            opening = true;
        }
        delete packet;
        return true;
    };
    std::erase_if(arrived, discard);
    std::lock_guard in(inMutex);
    std::erase_if(incoming, discard);
    return opening;
}

unsigned Peer::Impl::CountEstablished(bool incomingOnly) const {
    unsigned count = 0;
    for (const auto& c : connections)
        if (c->state == ConnectionState::kEstablished && !(incomingOnly && c->outgoing)) ++count;
    return count;
}

void Peer::Impl::Emit(const Connection& c, uint8_t messageId) {
    auto* packet = new OwnedPacket;
    packet->messageId = messageId;
    packet->data = &packet->messageId;
    packet->length = 1;
    packet->systemAddress = c.address;
    packet->guid = c.guid;
    packet->connectionSerial = c.serial;
    arrived.push_back(packet);
}

void Peer::Impl::Deliver(Connection& c, ENetPacket* enetPacket, size_t offset, size_t length, bool reliable) {
    const size_t limit = limits.queuedMessages;
    if (limit != 0 && queuedMessages >= (reliable ? 2 * limit : limit)) {
        ++queueFullDrops;
        return;
    }
    ++queuedMessages;
    c.statistics.messagesReceived++;
    c.statistics.bytesReceived += length;
    auto* packet = new OwnedPacket;
    ++enetPacket->referenceCount;
    packet->enetPacket = enetPacket;
    packet->data = enetPacket->data + offset;
    packet->length = static_cast<uint32_t>(length);
    packet->systemAddress = c.address;
    packet->guid = c.guid;
    packet->connectionSerial = c.serial;
    arrived.push_back(packet);
}

// An empty message carries nothing, and one that reads as a connection event is a fake.
void Peer::Impl::DeliverBatch(Connection& c, ENetPacket* enetPacket, uint8_t channel) {
    ForEachMessage(enetPacket->data, enetPacket->dataLength, [&](size_t offset, size_t length) {
        if (length == 0 || LooksLikeConnectionMessage(enetPacket->data + offset, length) || !AdmitMessage(c, channel))
            return;
        Deliver(c, enetPacket, offset, length, channel != kSequencedChannel);
    });
}

void Peer::Impl::FlushArrived() {
    if (arrived.empty()) return;
    std::lock_guard lock(inMutex);
    incoming.insert(incoming.end(), arrived.begin(), arrived.end());
    arrived.clear();
}

void Peer::Impl::ApplyTimeout(Connection& c) {
    if (c.enetPeer != nullptr) enet_peer_timeout(c.enetPeer, ENET_PEER_TIMEOUT_LIMIT, c.timeoutMs, c.timeoutMs);
}

// ENet's throttle drops unreliable packets whenever a round trip is slower than the last one;
// a state sent every frame is then lost to jitter, not to a stale value. Never slowing down
// keeps them; the sequenced channel still drops the ones overtaken by a newer state.
void Peer::Impl::KeepUnreliableTraffic(Connection& c) {
    enet_peer_throttle_configure(c.enetPeer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
}

void Peer::Impl::SendControl(Connection& c, const std::vector<uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && enet_peer_send(c.enetPeer, kReliableChannel, packet) != 0) enet_packet_destroy(packet);
}

bool Peer::Impl::WantsBroadcast(const Command& send, const Connection& c) {
    if (!CanSend(c)) return false;
    const AddressOrGuid& except = send.target;
    return !(except.guid.IsAssigned() ? c.guid == except.guid
                                      : except.address.IsAssigned() && c.address == except.address);
}

void Peer::Impl::Stage(Connection& c, const Command& send, uint64_t stream) {
    if (c.staged.empty()) c.shard->sendRecipients.push_back(&c);
    ++send.packet->referenceCount;
    c.staged.push_back({send.packet, send.channel, stream, send.round});
}

size_t Peer::Impl::SendBatches(Connection& c, size_t inFlight, size_t limit) {
    std::vector<uint8_t>& batchBytes = c.shard->batchBytes;
    for (uint8_t channel : {kReliableChannel, kBulkChannel}) {
        BatchQueue& queue = c.Backlog(channel);
        while (!queue.Empty() && inFlight < limit) {
            batchBytes.clear();
            inFlight += queue.TakeBatch(batchBytes, kBatchBytes);
            ENetPacket* packet = enet_packet_create(batchBytes.data(), batchBytes.size(), ENET_PACKET_FLAG_RELIABLE);
            if (packet != nullptr && enet_peer_send(c.enetPeer, channel, packet) != 0) enet_packet_destroy(packet);
        }
    }
    return inFlight;
}

// ENet walks a connection's whole queue of unsent commands on every flush, and a connection
// that stopped answering would keep growing it until it times out; so only what ENet's window
// can take goes to ENet, the rest waits in the connection's backlog.
bool Peer::Impl::FeedReliable(Connection& c) {
    bool moved = false;
    if (c.enetPeer != nullptr && c.HasBacklog() && enet_list_empty(&c.enetPeer->outgoingCommands)) {
        const ENetPeer& p = *c.enetPeer;
        moved = SendBatches(c, p.reliableDataInTransit, std::max(p.windowSize, p.mtu)) > p.reliableDataInTransit;
    }
    if (c.goodbyeWaits && !c.HasBacklog() && c.enetPeer != nullptr) {
        enet_peer_disconnect_later(c.enetPeer, kGoodbyeData);
        c.goodbyeWaits = false;
    }
    return moved;
}

void Peer::Impl::HandOver(Connection& c) {
    Shard& shard = *c.shard;
    if (shard.runSpansRounds) DropSuperseded(c.staged, shard.newestRound);
    for (const Outgoing& o : c.staged) {
        if (o.packet == nullptr) continue;
        shard.bytesSinceRelease += o.packet->dataLength;
        shard.lastHandOver = shard.roundTime;
        if (o.channel == kSequencedChannel) continue;
        c.Backlog(o.channel).Push(o.packet->data, o.packet->dataLength);
        c.statistics.messagesSent++;
        c.statistics.bytesSent += o.packet->dataLength;
    }
    FeedReliable(c);
    SendSequenced(c);
    for (const Outgoing& o : c.staged)
        if (o.packet != nullptr) Release(o.packet);
    c.staged.clear();
}

// A full server's relays thus cost ENet one command and one allocation a datagram instead of
// one of each an update, and the kernel a few pieces a datagram instead of two an update.
void Peer::Impl::SendSequenced(Connection& c) {
    const size_t limit = SequencedBatchBytes(*c.enetPeer);
    for (SequencedBatch b = NextSequencedBatch(c.staged, 0, limit); b.messages > 0;
         b = NextSequencedBatch(c.staged, b.last, limit)) {
        ENetPacket* packet = enet_packet_create(nullptr, b.bytes, b.flags);
        if (packet == nullptr) continue;
        uint8_t* out = packet->data;
        for (size_t i = b.first; i < b.last; ++i) {
            const Outgoing& o = c.staged[i];
            if (o.packet != nullptr && o.channel == kSequencedChannel)
                out = WriteFramed(out, o.packet->data, o.packet->dataLength);
        }
        if (enet_peer_send(c.enetPeer, kSequencedChannel, packet) != 0) {
            enet_packet_destroy(packet);
            continue;
        }
        c.statistics.messagesSent += b.messages;
        c.statistics.bytesSent += b.payload;
    }
}

// Each send is given to its recipients once, so the work grows with what is sent. Each
// connection's share of the run then leaves back to back, packed into as few datagrams as fit.
// Interleaved, every datagram on loopback wakes a receiver that had gone back to sleep since
// the last one, a cost its sender pays. The flushes run unlocked, so that the application
// thread is not held up while a burst leaves.
void Peer::Impl::RunSends(Shard& shard, const Command* first, const Command* last) {
    shard.sendRecipients.clear();
    shard.runSpansRounds = false;
    const Command* firstSequenced = nullptr;
    // What a broadcast reads of the shard's connections changes only in the thread serving the
    // shard, so the other shards' helpers are not held up here.
    for (const Command* send = first; send != last; ++send) {
        // Held until every recipient has it: a flush frees a packet no queue still refers to.
        ++send->packet->referenceCount;
        const uint64_t stream = SequencedStream(send->packet, send->channel);
        if (stream != 0 && firstSequenced == nullptr) firstSequenced = send;
        if (stream != 0 && send->round != firstSequenced->round) shard.runSpansRounds = true;
        if (!send->broadcast) {
            std::lock_guard lock(stateMutex);
            Connection* c = FindTarget(send->target);
            if (c != nullptr && c->shard == &shard && CanSend(*c)) Stage(*c, *send, stream);
            continue;
        }
        for (Connection* c : shard.connections)
            if (WantsBroadcast(*send, *c)) Stage(*c, *send, stream);
    }
    // Only the thread serving the shard removes its connections.
    for (Connection* c : shard.sendRecipients) {
        {
            std::lock_guard lock(stateMutex);
            HandOver(*c);
        }
        FlushPeer(shard.host, c->enetPeer);
    }
    for (const Command* send = first; send != last; ++send) Release(send->packet);
}

// Backlogs move on as acknowledgements open the windows.
void Peer::Impl::FeedBacklogs(Shard& shard) {
    std::vector<Connection*>& moved = shard.sendRecipients;
    moved.clear();
    {
        std::lock_guard lock(stateMutex);
        for (Connection* c : shard.connections)
            if ((c->HasBacklog() || c->goodbyeWaits) && FeedReliable(*c)) moved.push_back(c);
    }
    for (Connection* c : moved) FlushPeer(shard.host, c->enetPeer);
}

// A burst, such as a crowd joining a full server, leaves megabytes of freed memory behind.
void Peer::Impl::ReleaseMemoryAfterBursts(Shard& shard, Clock::time_point now) {
    if (shard.bytesSinceRelease < kReleaseAfterBytes ||
        (now - shard.lastHandOver < kReleasePause && now - shard.lastRelease < kReleasePeriod))
        return;
    ReleaseFreedMemory();
    shard.bytesSinceRelease = 0;
    shard.lastRelease = now;
}

void Peer::Impl::RunConnect(Shard& shard, const Command& command) {
    Connection* c = FindBySerial(command.serial);
    if (c == nullptr || c->state != ConnectionState::kConnecting) return;
    ENetAddress address = ToEnet(c->address);
    shard.connections.push_back(c);
    ENetPeer* peer = enet_host_connect(shard.host, &address, kChannelCount, 0);
    if (peer == nullptr) {
        Emit(*c, ID_CONNECTION_ATTEMPT_FAILED);
        RemoveConnection(c);
        return;
    }
    peer->data = c;
    c->enetPeer = peer;
    // The attempt ends at our own deadline, not at ENet's longer connect time-out.
    auto left = std::chrono::duration_cast<milliseconds>(c->deadline - Clock::now()).count();
    auto limit = static_cast<enet_uint32>(std::max<long long>(left, 0) + 1000);
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, limit, limit);
}

void Peer::Impl::RunClose(const Command& command) {
    Connection* c = FindBySerial(command.serial);
    if (c == nullptr) return;
    if (c->enetPeer == nullptr) {
        RemoveConnection(c);
    } else if (command.notify && c->state == ConnectionState::kEstablished) {
        // What was queued for the connection leaves before the notification.
        c->disconnecting = true;
        c->goodbyeWaits = true;
        c->deadline = Clock::now() + milliseconds(c->timeoutMs);
        if (FeedReliable(*c)) FlushPeer(c->shard->host, c->enetPeer);
    } else {
        enet_peer_reset(c->enetPeer);
        RemoveConnection(c);
    }
}

void Peer::Impl::RunSetTimeout(Shard& shard, const Command& command) {
    if (command.serial == 0) {
        for (Connection* c : shard.connections) {
            c->timeoutMs = command.value;
            if (c->state == ConnectionState::kEstablished) ApplyTimeout(*c);
        }
        return;
    }
    if (Connection* c = FindBySerial(command.serial)) {
        c->timeoutMs = command.value;
        if (c->state == ConnectionState::kEstablished) ApplyTimeout(*c);
    }
}

void Peer::Impl::OnConnect(Shard& shard, ENetPeer* peer) {
    auto* c = static_cast<Connection*>(peer->data);
    if (c != nullptr) {
        if (c->state != ConnectionState::kConnecting) return;
        c->state = ConnectionState::kAwaitingWelcome;
        SendControl(*c, WriteHello({PROTOCOL_VERSION, myGuid, c->password}));
        c->password.clear();
        return;
    }
    SystemAddress address = FromEnet(peer->address);
    if (!MayAwaitHello(address)) {
        // Refused at once, so the slot is free again for someone else.
        enet_peer_disconnect_now(peer, ID_IP_RECENTLY_CONNECTED);
        return;
    }
    // The system gives one remote address always to the same shard.
    if (Connection* existing = FindByAddress(address); existing != nullptr && existing->shard == &shard) {
        // A new session from an address replaces the old one, which the remote side has given up.
        if (existing->enetPeer != nullptr && existing->enetPeer != peer) enet_peer_reset(existing->enetPeer);
        if (!existing->closing && existing->state == ConnectionState::kEstablished)
            Emit(*existing, ID_CONNECTION_LOST);
        else if (!existing->closing && existing->outgoing)
            Emit(*existing, ID_CONNECTION_ATTEMPT_FAILED);
        RemoveConnection(existing);
    }
    c = AddConnection(address, ConnectionState::kAwaitingHello, false, shard);
    c->enetPeer = peer;
    c->deadline = Clock::now() + milliseconds(kHandshakeTimeoutMs);
    {
        std::lock_guard lock(settingsMutex);
        c->timeoutMs = defaultTimeoutMs;
    }
    peer->data = c;
}

bool Peer::Impl::MayAwaitHello(SystemAddress address) const {
    if (limits.pendingPerAddress == 0) return true;
    size_t fromAddress = 0;
    for (const auto& c : connections)
        if (c->state == ConnectionState::kAwaitingHello && c->address.ip == address.ip) ++fromAddress;
    return fromAddress < limits.pendingPerAddress;
}

size_t Peer::Impl::FreeSlots(const Shard& shard) {
    size_t free = 0;
    for (size_t i = 0; i < shard.host->peerCount; ++i)
        if (shard.host->peers[i].state == ENET_PEER_STATE_DISCONNECTED) ++free;
    return free;
}

// Once every slot is taken, ENet ignores a newcomer without a word to either side; so room is
// made before. The oldest connections owing their hello go: those beyond a crowd (of all the
// shards) once they have waited longer than a real client's hello takes, and any when the
// shard's slots run short.
void Peer::Impl::TrimPending(Shard& shard, Clock::time_point now) {
    const auto isPending = [](const Connection* c) { return c->state == ConnectionState::kAwaitingHello; };
    if (std::none_of(shard.connections.begin(), shard.connections.end(), isPending)) return;
    size_t pending = 0;
    for (const auto& c : connections)
        if (isPending(c.get())) ++pending;
    size_t free = FreeSlots(shard);
    std::vector<Connection*> evicted;
    for (Connection* c : shard.connections) {  // oldest first
        if (!isPending(c)) continue;
        const bool crowded = pending > kMaximumPending && now - c->createdAt >= milliseconds(kPendingGraceMs);
        if (!crowded && free >= kReservedSlots) break;
        evicted.push_back(c);
        --pending;
        ++free;
    }
    for (Connection* c : evicted) {
        enet_peer_disconnect_now(c->enetPeer, 0);
        RemoveConnection(c);
    }
}

void Peer::Impl::Refuse(Connection& c, uint8_t reason) {
    c.state = ConnectionState::kRefused;
    c.deadline = Clock::now() + milliseconds(kRefusalLingerMs);
    enet_peer_disconnect_later(c.enetPeer, reason);
}

void Peer::Impl::OnHello(Connection& c, const uint8_t* data, size_t length) {
    auto hello = ReadHello(data, length);
    AdmissionFacts facts;
    facts.version = hello ? hello->version : -1;
    facts.guidAssigned = hello && hello->guid.IsAssigned();
    facts.banned = bans.IsBanned(c.address.ip);
    facts.guidAlreadyConnected = hello && FindByGuid(hello->guid) != nullptr;
    facts.incomingConnections = CountEstablished(true);
    facts.maximumIncoming = maximumIncoming;
    facts.allConnections = CountEstablished(false);
    facts.maximumConnections = maximumConnections;
    if (hello) {
        std::lock_guard lock(settingsMutex);
        facts.passwordMatches = PasswordsMatch(incomingPassword, hello->password);
    }
    if (uint8_t refusal = DecideAdmission(facts)) return Refuse(c, refusal);
    c.guid = hello->guid;
    c.state = ConnectionState::kEstablished;
    c.establishedAt = Clock::now();
    RouteGuid(c);
    ApplyTimeout(c);
    KeepUnreliableTraffic(c);
    SendControl(c, WriteWelcome(myGuid));
    Emit(c, ID_NEW_INCOMING_CONNECTION);
}

void Peer::Impl::OnWelcome(Connection& c, const uint8_t* data, size_t length) {
    auto guid = ReadWelcome(data, length);
    if (!guid) return;
    c.guid = *guid;
    c.state = ConnectionState::kEstablished;
    c.establishedAt = Clock::now();
    RouteGuid(c);
    ApplyTimeout(c);
    KeepUnreliableTraffic(c);
    Emit(c, ID_CONNECTION_REQUEST_ACCEPTED);
}

void Peer::Impl::OnReceive(ENetPeer* peer, ENetPacket* packet, uint8_t channel) {
    auto* c = static_cast<Connection*>(peer->data);
    const uint8_t* data = packet->data;
    size_t length = packet->dataLength;
    bool control = channel == kReliableChannel && length > 0;
    if (c != nullptr) {
        switch (c->state) {
            case ConnectionState::kAwaitingHello:
                if (control && data[0] == kHelloId) OnHello(*c, data, length);
                break;
            case ConnectionState::kAwaitingWelcome:
                if (control && data[0] == kWelcomeId) OnWelcome(*c, data, length);
                break;
            case ConnectionState::kEstablished:
                if (c->closing) break;
                DeliverBatch(*c, packet, channel);
                break;
            case ConnectionState::kConnecting:
            case ConnectionState::kRefused:
                break;
        }
    }
    // What was delivered holds the packet; the rest of it goes.
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

// Bulk data is paced by its own window of acknowledgements, which a limit could stall.
bool Peer::Impl::AdmitMessage(Connection& c, uint8_t channel) {
    if (channel == kBulkChannel) return true;
    const auto nowMs = std::chrono::duration_cast<milliseconds>(c.shard->roundTime.time_since_epoch()).count();
    return c.flood.Admit(channel == kReliableChannel, static_cast<uint64_t>(nowMs), limits);
}

void Peer::Impl::OnDisconnect(ENetPeer* peer, enet_uint32 data) {
    auto* c = static_cast<Connection*>(peer->data);
    if (c == nullptr) return;
    if (!c->closing) {
        if (c->state == ConnectionState::kEstablished)
            Emit(*c, data != 0 ? ID_DISCONNECTION_NOTIFICATION : ID_CONNECTION_LOST);
        else if (c->outgoing)
            Emit(*c, IsRefusal(data) ? static_cast<uint8_t>(data) : static_cast<uint8_t>(ID_CONNECTION_ATTEMPT_FAILED));
    }
    RemoveConnection(c);
}

void Peer::Impl::HandleEvent(Shard& shard, ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: OnConnect(shard, event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE: OnReceive(event.peer, event.packet, event.channelID); break;
        case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(event.peer, event.data); break;
        case ENET_EVENT_TYPE_NONE: break;
    }
}

// ENet tests its time-out only when a resend falls due, and the resend interval doubles each
// time, so on its own a silent connection is reported well after the time-out
// (20.5 s for 15 s). Its own measure, the age of the oldest unanswered reliable command, is
// checked here every round instead.
bool Peer::Impl::TimedOut(const Connection& c) {
    const ENetPeer& p = *c.enetPeer;
    return p.earliestTimeout != 0 &&
           ENET_TIME_DIFFERENCE(c.shard->host->serviceTime, p.earliestTimeout) >= c.timeoutMs;
}

void Peer::Impl::CheckDeadlines(Shard& shard, Clock::time_point now) {
    std::vector<Connection*> expired;
    for (Connection* c : shard.connections) {
        if (c->enetPeer == nullptr) continue;
        bool open = c->state == ConnectionState::kEstablished && !c->disconnecting;
        if (open ? TimedOut(*c) : now >= c->deadline) expired.push_back(c);
    }
    for (Connection* c : expired) {
        if (!c->closing) {
            if (c->state == ConnectionState::kEstablished) Emit(*c, ID_CONNECTION_LOST);
            else if (c->outgoing) Emit(*c, ID_CONNECTION_ATTEMPT_FAILED);
        }
        // A client that never said hello hears that its time is up.
        if (c->state == ConnectionState::kAwaitingHello) enet_peer_disconnect_now(c->enetPeer, 0);
        else enet_peer_reset(c->enetPeer);
        RemoveConnection(c);
    }
    TrimPending(shard, now);
}

void Peer::Impl::RefreshStatistics(Shard& shard, Clock::time_point now) {
    if (now - shard.lastStatistics < kStatisticsInterval) return;
    shard.lastStatistics = now;
    for (Connection* c : shard.connections) {
        if (c->enetPeer == nullptr || c->state != ConnectionState::kEstablished) continue;
        const ENetPeer& p = *c->enetPeer;
        Statistics& s = c->statistics;
        s.lastPingMs = p.lastRoundTripTime;
        s.averagePingMs = p.roundTripTime;
        s.packetLossPercent =
            static_cast<float>(p.packetLoss) * 100.0f / static_cast<float>(ENET_PEER_PACKET_LOSS_SCALE);
        // ENet restarts its loss count every few seconds.
        s.packetsResent += p.packetsLost >= c->lastPacketsLost ? p.packetsLost - c->lastPacketsLost : p.packetsLost;
        c->lastPacketsLost = p.packetsLost;
    }
}

// Returns the stop command's wait, or -1 to go on.
long Peer::Impl::RunCommands(Shard& shard) {
    std::vector<Command>& batch = shard.commandBatch;
    long stopWait = -1;
    const Command* end = batch.data() + batch.size();
    for (const Command* command = batch.data(); command != end;) {
        if (command->kind == Command::Kind::kSend) {
            // Other commands keep their place between sends.
            const Command* run = command;
            while (command != end && command->kind == Command::Kind::kSend) ++command;
            if (stopWait < 0) {
                RunSends(shard, run, command);
            } else {
                for (; run != command; ++run) enet_packet_destroy(run->packet);
            }
            continue;
        }
        std::lock_guard lock(stateMutex);
        switch (command->kind) {
            case Command::Kind::kConnect: RunConnect(shard, *command); break;
            case Command::Kind::kClose: RunClose(*command); break;
            case Command::Kind::kSetTimeout: RunSetTimeout(shard, *command); break;
            case Command::Kind::kStop: stopWait = command->value; break;
            case Command::Kind::kSend: break;
        }
        ++command;
    }
    return stopWait;
}

// A shard's helper wakes once per large burst.
void Peer::Impl::Help(Shard& shard) {
    while (true) {
        shard.go.acquire();
        if (shard.retire) return;
        shard.stopWait = RunCommands(shard);
        helpersDone.release();
    }
}

long Peer::Impl::RunAllCommands() {
    size_t heaviest = 0;
    for (const auto& shard : shards) {
        // The two vectors trade places, so neither gives up its storage; but what a burst made
        // them grow to is let go of.
        std::vector<Command>& batch = shard->commandBatch;
        batch.clear();
        if (batch.capacity() > kKeptCommands) std::vector<Command>().swap(batch);
        {
            std::lock_guard lock(shard->outMutex);
            batch.swap(shard->outgoing);
        }
        heaviest = std::max(heaviest, batch.size() * std::max<size_t>(1, shard->connections.size()));
    }
    long stopWait = -1;
    if (heaviest < kSharedBurstSends) {
        for (const auto& shard : shards) stopWait = std::max(stopWait, RunCommands(*shard));
    } else {
        size_t helping = 0;
        for (size_t i = 1; i < shards.size(); ++i) {
            if (shards[i]->commandBatch.empty()) continue;
            shards[i]->go.release();
            ++helping;
        }
        stopWait = RunCommands(*shards.front());
        for (; helping > 0; --helping) helpersDone.acquire();
        for (size_t i = 1; i < shards.size(); ++i) {
            if (shards[i]->commandBatch.empty()) continue;
            stopWait = std::max(stopWait, shards[i]->stopWait);
        }
    }
    std::lock_guard lock(stateMutex);
    FlushArrived();
    return stopWait;
}

void Peer::Impl::WaitForTraffic() {
    WaitForAny(waitSockets.data(), waitSockets.size(), kServiceWaitMs);
    uint8_t rings[64];
    ENetBuffer buffer;
    buffer.data = rings;
    buffer.dataLength = sizeof rings;
    while (enet_socket_receive(doorbell, nullptr, &buffer, 1) > 0) {
    }
}

void Peer::Impl::Serve() {
    while (true) {
        long stopWait = RunAllCommands();
        if (stopWait >= 0) return Stop(static_cast<uint32_t>(stopWait));
        WaitForTraffic();
        {
            std::lock_guard lock(stateMutex);
            const Clock::time_point roundTime = Clock::now();
            for (const auto& shard : shards) {
                shard->roundTime = roundTime;
                ENetEvent event;
                while (enet_host_service(shard->host, &event, 0) > 0) HandleEvent(*shard, event);
            }
            Clock::time_point now = Clock::now();
            for (const auto& shard : shards) {
                CheckDeadlines(*shard, now);
                RefreshStatistics(*shard, now);
            }
            FlushArrived();
        }
        for (const auto& shard : shards) {
            FeedBacklogs(*shard);
            ReleaseMemoryAfterBursts(*shard, shard->roundTime);
        }
    }
}

void Peer::Impl::Stop(uint32_t waitMs) {
    std::unique_lock lock(stateMutex);
    for (const auto& shard : shards) {
        for (Connection* c : shard->connections) {
            if (c->enetPeer == nullptr) continue;
            const bool sayGoodbye = c->state == ConnectionState::kEstablished && (!c->closing || c->goodbyeWaits);
            if (sayGoodbye && waitMs > 0) {
                // What is still queued gets the wait to leave, window or not.
                SendBatches(*c, 0, SIZE_MAX);
                enet_peer_disconnect_later(c->enetPeer, kGoodbyeData);
            } else if (sayGoodbye) {
                enet_peer_disconnect_now(c->enetPeer, kGoodbyeData);
            } else if (!c->closing) {
                enet_peer_reset(c->enetPeer);
            }
            c->enetPeer->data = nullptr;
            c->enetPeer = nullptr;
        }
    }
    lock.unlock();
    const auto connected = [this] {
        return std::any_of(shards.begin(), shards.end(), [](const auto& s) { return s->host->connectedPeers > 0; });
    };
    Clock::time_point end = Clock::now() + milliseconds(waitMs);
    while (Clock::now() < end && connected()) {
        WaitForTraffic();
        for (const auto& shard : shards) {
            ENetEvent event;
            while (enet_host_service(shard->host, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }
    for (const auto& shard : shards) {
        enet_host_flush(shard->host);
        enet_host_destroy(shard->host);
        shard->host = nullptr;
    }
}

}  // namespace net
