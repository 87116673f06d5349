#pragma once
// Inside of the peer: the connection table that the application thread and the service thread
// share, the queues between them, and the service thread that owns the ENet hosts. A server may
// have several hosts (shards), each a socket on the one port with the connections that reach
// it; a large burst of sends is then handed out by a helper thread per shard besides the
// service thread, while that waits. Only the service thread, or a shard's helper in its turn,
// touches ENet objects (packets aside, which the application thread creates and hands over whole).

#include <enet/enet.h>
#include <enet/time.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ban_list.h"
#include "flood_guard.h"
#include "message_batch.h"
#include "peer.h"

namespace net {

namespace detail {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// ENet channels: game messages that must arrive, sync updates that may not wait behind them,
// and bulk plug-in data.
inline constexpr uint8_t kReliableChannel = 0;
inline constexpr uint8_t kSequencedChannel = 1;
inline constexpr uint8_t kBulkChannel = 2;
inline constexpr size_t kChannelCount = 3;

// Disconnect data of a graceful close; a time-out carries 0.
inline constexpr enet_uint32 kGoodbyeData = ID_DISCONNECTION_NOTIFICATION;
inline constexpr uint32_t kDefaultTimeoutMs = 10000;
// A client sends its hello the moment ENet connects; a connection still silent after this long
// only holds a slot.
inline constexpr uint32_t kHandshakeTimeoutMs = 3000;
inline constexpr uint32_t kRefusalLingerMs = 3000;
// Beyond this many connections owing their hello, the oldest that have waited kPendingGraceMs
// go: silent connections cannot fill the slots, and a real client, whose hello follows within a
// round trip, is not pushed out by a crowd arriving with it.
inline constexpr size_t kMaximumPending = 16;
inline constexpr uint32_t kPendingGraceMs = 500;
// ENet slots kept free for newcomers, whatever it takes of those owing their hello.
inline constexpr size_t kReservedSlots = 4;
// Slots beyond maxConnections, so a full server can still answer a whole crowd of newcomers
// with a refusal instead of leaving the ones without a slot unanswered.
inline constexpr size_t kMinimumSpareSlots = 32;
inline size_t SpareSlots(size_t maxConnections) {
    return maxConnections > kMinimumSpareSlots ? maxConnections : kMinimumSpareSlots;
}
inline constexpr enet_uint32 kServiceWaitMs = 1;
// A server for this many connections or more does not wake for each datagram that arrives
// (thousands a second), only for the doorbell and every service wait: its application takes
// what arrived only every main-loop pass, many milliseconds apart.
inline constexpr size_t kGatheredReceiveConnections = 50;
// Room for commands the service thread keeps between rounds, about 16 ms of a full server's relays.
inline constexpr size_t kKeptCommands = 4096;
// Sends times recipients in one shard's commands from which the shards' helpers share the work
// out: a few hundred datagrams, a millisecond or more of sending.
inline constexpr size_t kSharedBurstSends = 1000;
// Once this much has been sent, the memory it took goes back to the system when sending
// pauses, or after a period of sending without pause: a few milliseconds each time.
inline constexpr size_t kReleaseAfterBytes = 1024 * 1024;
inline constexpr auto kReleasePause = milliseconds(1000);
inline constexpr auto kReleasePeriod = milliseconds(5000);
inline constexpr int kSocketBufferBytes = 4 * 1024 * 1024;
// Far above any message of the system, and it bounds what one packet costs to take apart.
inline constexpr size_t kMaximumPacketBytes = 1024 * 1024;
inline constexpr auto kStatisticsInterval = milliseconds(100);


// Drops one reference a queue of ours held; the last one frees the packet.
// The reference count is ENet's own, which is not atomic: a packet belongs to one shard.
inline void Release(ENetPacket* packet) {
    if (--packet->referenceCount == 0) enet_packet_destroy(packet);
}

bool AcquireEnet();
void ReleaseEnet();
SystemAddress FromEnet(const ENetAddress& address);
ENetAddress ToEnet(SystemAddress address);
uint64_t AddressKey(SystemAddress address);
Guid RandomGuid();
// A refusal's message number travels as the data of ENet's disconnect.
bool IsRefusal(enet_uint32 data);

struct OwnedPacket : Packet {
    // The received ENet packet the data lies in, or null for a connection message. The messages
    // of one batch share it, each holding a reference; only the application thread lets go.
    ENetPacket* enetPacket = nullptr;
    uint8_t messageId = 0;
    uint64_t connectionSerial = 0;

    ~OwnedPacket() {
        if (enetPacket != nullptr) Release(enetPacket);
    }
};

enum class ConnectionState { kConnecting, kAwaitingWelcome, kAwaitingHello, kEstablished, kRefused };

// A sequenced update's stream: its identifier and the 32-bit id after it (the player or the
// vehicle whose state it is), so that a newer one makes an older one of its stream worthless.
// 0 for everything else, which is never superseded.
uint64_t SequencedStream(const ENetPacket* packet, uint8_t channel);

// A packet on its way out and the ENet channel it takes.
struct Outgoing {
    ENetPacket* packet = nullptr;  // null once superseded
    uint8_t channel = kReliableChannel;
    uint64_t stream = 0;
    uint32_t round = 0;
};

// Drops, releasing their packets, the sequenced updates of `staged` (one connection's, oldest
// first) that a newer one of their stream from a later round follows; the updates of one round
// all stay. `newestRound` is scratch.
void DropSuperseded(std::vector<Outgoing>& staged, std::unordered_map<uint64_t, uint32_t>& newestRound);

struct Shard;

struct Connection {
    uint64_t serial = 0;
    Shard* shard = nullptr;  // the host it is on, for its whole life
    ENetPeer* enetPeer = nullptr;  // touched by the service thread only
    SystemAddress address;
    Guid guid;
    ConnectionState state = ConnectionState::kConnecting;
    bool outgoing = false;
    bool closing = false;  // closed by the application: no later event is reported
    bool disconnecting = false;  // the close reached the service thread: nothing more is sent
    bool goodbyeWaits = false;  // the notification leaves once the backlog has
    Clock::time_point deadline;
    Clock::time_point createdAt;
    uint32_t timeoutMs = kDefaultTimeoutMs;
    std::string password;  // sent in the hello, then forgotten
    Clock::time_point establishedAt;
    Statistics statistics;
    uint32_t lastPacketsLost = 0;

    // Service thread; stateMutex held.
    FloodGuard flood;
    bool kickNamed = false;  // named for a kick in a flood report already
    uint64_t unknownOnBulk = 0;  // since the last flood report
    std::vector<Outgoing> staged;  // this connection's share of the run of sends being handed out
    // Reliable messages ENet's window cannot take yet, game messages and bulk data apart.
    BatchQueue backlog;
    BatchQueue bulkBacklog;

    BatchQueue& Backlog(uint8_t channel) { return channel == kBulkChannel ? bulkBacklog : backlog; }
    bool HasBacklog() const { return !backlog.Empty() || !bulkBacklog.Empty(); }

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        for (const Outgoing& o : staged)
            if (o.packet != nullptr) Release(o.packet);
    }
};

struct Command {
    enum class Kind : uint8_t { kSend, kConnect, kClose, kSetTimeout, kDropBulk, kStop };
    Kind kind = Kind::kSend;
    uint8_t channel = kReliableChannel;
    bool broadcast = false;
    bool notify = false;
    ENetPacket* packet = nullptr;
    AddressOrGuid target;
    uint64_t serial = 0;
    uint32_t value = 0;
    uint32_t round = 0;  // the application's round of sending it was queued in
};

// An ENet host, the commands for its connections, and its helper for large bursts.
struct Shard {
    ENetHost* host = nullptr;
    std::thread helper;  // none for the first shard, which the service thread serves itself
    std::binary_semaphore go{0};
    bool retire = false;
    long stopWait = -1;

    std::mutex outMutex;
    std::vector<Command> outgoing;

    // Whoever serves the shard at the time, the service thread or its helper.
    std::vector<Connection*> connections;  // its own, oldest first
    std::vector<Command> commandBatch;
    std::vector<Connection*> sendRecipients;  // connections with a share of the run being handed out
    bool runSpansRounds = false;  // the run holds sequenced updates of more than one round
    std::unordered_map<uint64_t, uint32_t> newestRound;  // per stream, while superseded ones are dropped
    std::vector<uint8_t> batchBytes;
    Clock::time_point lastStatistics;
    Clock::time_point roundTime;  // when the present round of the service loop began
    size_t bytesSinceRelease = 0;  // handed out since freed memory last went back to the system
    Clock::time_point lastRelease;
    Clock::time_point lastHandOver;

    // True when the queue had been empty.
    bool Queue(Command command);
};

// Sequenced updates of one connection's share of a run travel as many to an ENet packet as fit
// beside ENet's headers in one datagram; ENet would fragment a longer one, and send it reliably.
size_t SequencedBatchBytes(const ENetPeer& peer);

// Staged updates [first, last) travel as one batch: the sequenced ones among them, all of one
// kind (sequenced or unsequenced, which ENet orders apart), framed together in at most limit
// bytes unless a single update is longer.
struct SequencedBatch {
    size_t first = 0;
    size_t last = 0;
    enet_uint32 flags = 0;
    size_t bytes = 0;  // framed
    size_t payload = 0;  // the updates' own bytes
    size_t messages = 0;  // none once staged holds no more from `from` on
};
SequencedBatch NextSequencedBatch(const std::vector<Outgoing>& staged, size_t from, size_t limit);

// ENet's flush walks every slot of the host, a datagram per peer and walk; shown only one
// peer's slot, it sends that peer's queue alone, without walking the others.
void FlushPeer(ENetHost* host, ENetPeer* peer);

}  // namespace detail

struct Peer::Impl {
    using Clock = detail::Clock;
    using Command = detail::Command;
    using Connection = detail::Connection;
    using ConnectionState = detail::ConnectionState;
    using OwnedPacket = detail::OwnedPacket;

    using Shard = detail::Shard;

    Guid myGuid = detail::RandomGuid();
    std::atomic<bool> active{false};
    // The first one also makes the outgoing connections.
    std::vector<std::unique_ptr<Shard>> shards;
    std::thread service;
    std::counting_semaphore<> helpersDone{0};
    // A socket of its own on the loopback that the service thread waits on besides the hosts':
    // a datagram to it wakes the thread for what the application has just queued.
    ENetSocket doorbell = ENET_SOCKET_NULL;
    ENetAddress doorbellAddress{};
    std::vector<ENetSocket> waitSockets;  // the doorbell, and the hosts' unless a large server's
    std::atomic<bool> ringDue{false};  // commands were queued since the last ring
    SystemAddress boundAddress;
    std::string startupError;
    unsigned maximumConnections = 0;
    std::atomic<unsigned> maximumIncoming{0};
    std::atomic<uint32_t> nextMessageNumber{1};
    BanList bans;

    std::mutex settingsMutex;
    std::string incomingPassword;
    uint32_t defaultTimeoutMs = detail::kDefaultTimeoutMs;

    // Which shard a send to one connection goes to, by GUID and by address: kept beside the
    // connection table, so that the application thread's sends never wait for that table's lock
    // while the service thread hands out a burst.
    std::mutex routeMutex;
    std::unordered_map<uint64_t, Shard*> routeByGuid;
    std::unordered_map<uint64_t, Shard*> routeByAddress;

    // Counts the application's rounds of sending: one ends whenever it finds nothing more to
    // receive. A sequenced update of an earlier round still queued when a newer one of its stream
    // is queued for the same connection is dropped; the updates of one round all go.
    std::atomic<uint32_t> sendRound{0};

    std::mutex inMutex;
    std::deque<OwnedPacket*> incoming;
    // Received messages (connection messages aside) not yet taken by the application.
    std::atomic<size_t> queuedMessages{0};
    std::atomic<uint64_t> queueFullDrops{0};

    // Lock order: stateMutex before inMutex.
    mutable std::mutex stateMutex;
    std::vector<std::unique_ptr<Connection>> connections;  // oldest first
    std::unordered_map<uint64_t, Connection*> byGuid;     // established ones
    std::unordered_map<uint64_t, Connection*> byAddress;
    uint64_t nextSerial = 1;

    IncomingLimits limits;  // stateMutex

    std::vector<Plugin*> plugins;  // application thread only

    std::vector<OwnedPacket*> arrived;  // service thread and helpers; stateMutex

    // Either thread.
    Shard* RouteOf(const AddressOrGuid& target);
    void QueueTo(Shard& shard, Command command);
    void QueueToAll(Command command);
    bool OpenDoorbell();
    // Wakes the service thread for what was queued. Called once the application is done for the
    // moment: it has found nothing more to receive, or nothing waits for it as it sends. A
    // server's relays made while it works through its packets thus leave together, a client's
    // state at once.
    void RingIfDue();
    uint32_t QueueSend(const uint8_t* data, size_t length, uint8_t channel, enet_uint32 flags, AddressOrGuid target,
                       bool broadcast);

    // Connection table; stateMutex held.
    // Open for the application: accepted and not closed by it.
    static bool IsOpen(const Connection& c) { return c.state == ConnectionState::kEstablished && !c.closing; }
    Connection* FindBySerial(uint64_t serial) const;
    Connection* FindByAddress(SystemAddress address) const;
    Connection* FindByGuid(Guid guid) const;
    Connection* FindTarget(const AddressOrGuid& target) const;
    // What the application queued before closing a connection still leaves; nothing queued
    // after the close.
    static bool CanSend(const Connection& c) {
        return c.state == ConnectionState::kEstablished && c.enetPeer != nullptr && !c.disconnecting;
    }
    Connection* FindOpen(const AddressOrGuid& target) const;
    Connection* AddConnection(SystemAddress address, ConnectionState state, bool isOutgoing, Shard& shard);
    void RouteGuid(const Connection& c);
    // Lets go of everything the connection still holds to send.
    void RemoveConnection(Connection* c);
    unsigned CountEstablished(bool incomingOnly) const;
    // Takes every queued packet of the connection out of the application's reach; true when
    // one of them was its opening.
    bool DiscardQueued(uint64_t serial);

    // Service thread, or a shard's helper for that shard; stateMutex held unless said otherwise.
    void Emit(const Connection& c, uint8_t messageId);
    // One message of a received ENet packet, which gains a reference when it is delivered.
    // Sequenced states are the first to go when the application's queue is full.
    void Deliver(Connection& c, ENetPacket* enetPacket, size_t offset, size_t length, bool reliable);
    void DeliverBatch(Connection& c, ENetPacket* enetPacket, uint8_t channel);
    void FlushArrived();
    void ApplyTimeout(Connection& c);
    static void KeepUnreliableTraffic(Connection& c);
    static bool TimedOut(const Connection& c);
    void SendControl(Connection& c, const std::vector<uint8_t>& bytes);
    static bool WantsBroadcast(const Command& send, const Connection& c);
    static void Stage(Connection& c, const Command& send, uint64_t stream);
    // The staged sequenced updates, batched; sequenced and unsequenced ones apart, in order.
    static void SendSequenced(Connection& c);
    void HandOver(Connection& c);
    // Sends batches from the backlogs, game messages first, until inFlight reaches limit;
    // the bytes it ends with.
    size_t SendBatches(Connection& c, size_t inFlight, size_t limit);
    // Moves the backlogs on to ENet as far as its window takes them; true when any moved.
    // Sends the waiting notification once they are empty.
    bool FeedReliable(Connection& c);
    // Takes stateMutex itself.
    void RunSends(Shard& shard, const Command* first, const Command* last);
    void FeedBacklogs(Shard& shard);
    static void ReleaseMemoryAfterBursts(Shard& shard, Clock::time_point now);
    void RunConnect(Shard& shard, const Command& command);
    void RunClose(const Command& command);
    void RunSetTimeout(Shard& shard, const Command& command);
    void OnConnect(Shard& shard, ENetPeer* peer);
    // False when the address has as many connections owing their hello as it may.
    bool MayAwaitHello(SystemAddress address) const;
    static size_t FreeSlots(const Shard& shard);
    void TrimPending(Shard& shard, Clock::time_point now);
    void Refuse(Connection& c, uint8_t reason);
    bool AdmitMessage(Connection& c, uint8_t channel);
    // Lets go of the bulk data still waiting for ENet's window; what ENet holds goes on.
    void RunDropBulk(const Command& command);
    void OnHello(Connection& c, const uint8_t* data, size_t length);
    void OnWelcome(Connection& c, const uint8_t* data, size_t length);
    void OnReceive(ENetPeer* peer, ENetPacket* packet, uint8_t channel);
    void OnDisconnect(ENetPeer* peer, enet_uint32 data);
    void HandleEvent(Shard& shard, ENetEvent& event);
    void CheckDeadlines(Shard& shard, Clock::time_point now);
    static void RefreshStatistics(Shard& shard, Clock::time_point now);
    // The commands of a shard taken before; returns the stop command's wait, or -1 to go on;
    // takes stateMutex itself.
    long RunCommands(Shard& shard);
    // Every shard's commands, a large burst shared out among the helpers; same result.
    long RunAllCommands();
    void Help(Shard& shard);
    // Until a datagram arrives on any socket, or the service wait has passed.
    void WaitForTraffic();
    void Serve();
    void Stop(uint32_t waitMs);
};

}  // namespace net
