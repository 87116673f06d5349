#include "peer.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ban_list.h"
#include "handshake.h"

namespace net {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// ENet channels: game messages that must arrive, sync updates that may not wait behind them,
// and bulk plug-in data.
constexpr uint8_t kReliableChannel = 0;
constexpr uint8_t kSequencedChannel = 1;
constexpr uint8_t kBulkChannel = 2;
constexpr size_t kChannelCount = 3;

// Disconnect data of a graceful close; a time-out carries 0.
constexpr enet_uint32 kGoodbyeData = ID_DISCONNECTION_NOTIFICATION;
constexpr uint32_t kDefaultTimeoutMs = 10000;
constexpr uint32_t kHandshakeTimeoutMs = 10000;
constexpr uint32_t kRefusalLingerMs = 3000;
// Slots beyond maxConnections, so a full server can still answer with a refusal.
constexpr size_t kSpareSlots = 32;
constexpr enet_uint32 kServiceWaitMs = 1;
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;
constexpr auto kStatisticsInterval = milliseconds(100);

std::mutex enetUsersMutex;
int enetUsers = 0;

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
           data == ID_INVALID_PASSWORD || data == ID_INCOMPATIBLE_PROTOCOL_VERSION;
}

struct OwnedPacket : Packet {
    ENetPacket* enetPacket = nullptr;  // the received data, or null for a connection message
    uint8_t messageId = 0;
    uint64_t connectionSerial = 0;

    ~OwnedPacket() {
        if (enetPacket != nullptr) enet_packet_destroy(enetPacket);
    }
};

enum class ConnectionState { kConnecting, kAwaitingWelcome, kAwaitingHello, kEstablished, kRefused };

struct Connection {
    uint64_t serial = 0;
    ENetPeer* enetPeer = nullptr;  // touched by the service thread only
    SystemAddress address;
    Guid guid;
    ConnectionState state = ConnectionState::kConnecting;
    bool outgoing = false;
    bool closing = false;  // closed by the application: no later event is reported
    bool disconnecting = false;  // the close reached ENet (service thread)
    Clock::time_point deadline;
    uint32_t timeoutMs = kDefaultTimeoutMs;
    std::string password;  // sent in the hello, then forgotten
    Clock::time_point establishedAt;
    Statistics statistics;
    uint32_t lastPacketsLost = 0;
};

struct Command {
    enum class Kind : uint8_t { kSend, kConnect, kClose, kSetTimeout, kStop };
    Kind kind = Kind::kSend;
    uint8_t channel = kReliableChannel;
    bool broadcast = false;
    bool notify = false;
    ENetPacket* packet = nullptr;
    AddressOrGuid target;
    uint64_t serial = 0;
    uint32_t value = 0;
};

}  // namespace

struct Peer::Impl {
    Guid myGuid = RandomGuid();
    std::atomic<bool> active{false};
    ENetHost* host = nullptr;
    SystemAddress boundAddress;
    std::thread service;
    unsigned maximumConnections = 0;
    std::atomic<unsigned> maximumIncoming{0};
    std::atomic<uint32_t> nextMessageNumber{1};
    BanList bans;

    std::mutex settingsMutex;
    std::string incomingPassword;
    uint32_t defaultTimeoutMs = kDefaultTimeoutMs;

    std::mutex outMutex;
    std::vector<Command> outgoing;

    std::mutex inMutex;
    std::deque<OwnedPacket*> incoming;

    // Lock order: stateMutex before inMutex.
    mutable std::mutex stateMutex;
    std::vector<std::unique_ptr<Connection>> connections;  // oldest first
    std::unordered_map<uint64_t, Connection*> byGuid;     // established ones
    std::unordered_map<uint64_t, Connection*> byAddress;
    uint64_t nextSerial = 1;

    std::vector<Plugin*> plugins;  // application thread only

    // Service thread.
    std::vector<OwnedPacket*> arrived;
    Clock::time_point lastStatistics;

    void Queue(Command command) {
        std::lock_guard lock(outMutex);
        outgoing.push_back(command);
    }

    uint32_t QueueSend(const uint8_t* data, size_t length, uint8_t channel, enet_uint32 flags, AddressOrGuid target,
                       bool broadcast) {
        if (!active || data == nullptr || length == 0 || (!broadcast && target.IsUndefined())) return 0;
        ENetPacket* packet = enet_packet_create(data, length, flags);
        if (packet == nullptr) return 0;
        Command command;
        command.kind = Command::Kind::kSend;
        command.channel = channel;
        command.broadcast = broadcast;
        command.packet = packet;
        command.target = target;
        Queue(command);
        uint32_t number = nextMessageNumber++;
        if (number == 0) number = nextMessageNumber++;
        return number;
    }

    // --- connection table (stateMutex held) ---

    Connection* FindBySerial(uint64_t serial) const {
        for (const auto& c : connections)
            if (c->serial == serial) return c.get();
        return nullptr;
    }

    Connection* FindByAddress(SystemAddress address) const {
        auto it = byAddress.find(AddressKey(address));
        return it == byAddress.end() ? nullptr : it->second;
    }

    Connection* FindByGuid(Guid guid) const {
        auto it = byGuid.find(guid.g);
        return it == byGuid.end() ? nullptr : it->second;
    }

    Connection* FindTarget(const AddressOrGuid& target) const {
        return target.guid.IsAssigned() ? FindByGuid(target.guid) : FindByAddress(target.address);
    }

    static bool IsOpen(const Connection& c) { return c.state == ConnectionState::kEstablished && !c.closing; }

    // What the application queued before closing a connection still leaves; ENet itself refuses
    // sends once the close is under way.
    static bool CanSend(const Connection& c) {
        return c.state == ConnectionState::kEstablished && c.enetPeer != nullptr;
    }

    Connection* FindOpen(const AddressOrGuid& target) const {
        Connection* c = FindTarget(target);
        return c != nullptr && IsOpen(*c) ? c : nullptr;
    }

    Connection* AddConnection(SystemAddress address, ConnectionState state, bool isOutgoing) {
        auto connection = std::make_unique<Connection>();
        connection->serial = nextSerial++;
        connection->address = address;
        connection->state = state;
        connection->outgoing = isOutgoing;
        Connection* raw = connection.get();
        connections.push_back(std::move(connection));
        byAddress[AddressKey(address)] = raw;
        return raw;
    }

    void RemoveConnection(Connection* c) {
        if (c->enetPeer != nullptr) c->enetPeer->data = nullptr;
        auto addressIt = byAddress.find(AddressKey(c->address));
        if (addressIt != byAddress.end() && addressIt->second == c) byAddress.erase(addressIt);
        auto guidIt = byGuid.find(c->guid.g);
        if (guidIt != byGuid.end() && guidIt->second == c) byGuid.erase(guidIt);
        std::erase_if(connections, [c](const std::unique_ptr<Connection>& p) { return p.get() == c; });
    }

    unsigned CountEstablished(bool incomingOnly) const {
        unsigned count = 0;
        for (const auto& c : connections)
            if (c->state == ConnectionState::kEstablished && !(incomingOnly && c->outgoing)) ++count;
        return count;
    }

    // --- service thread (stateMutex held unless said otherwise) ---

    void Emit(const Connection& c, uint8_t messageId) {
        auto* packet = new OwnedPacket;
        packet->messageId = messageId;
        packet->data = &packet->messageId;
        packet->length = 1;
        packet->systemAddress = c.address;
        packet->guid = c.guid;
        packet->connectionSerial = c.serial;
        arrived.push_back(packet);
    }

    void Deliver(Connection& c, ENetPacket* enetPacket) {
        c.statistics.messagesReceived++;
        c.statistics.bytesReceived += enetPacket->dataLength;
        auto* packet = new OwnedPacket;
        packet->enetPacket = enetPacket;
        packet->data = enetPacket->data;
        packet->length = static_cast<uint32_t>(enetPacket->dataLength);
        packet->systemAddress = c.address;
        packet->guid = c.guid;
        packet->connectionSerial = c.serial;
        arrived.push_back(packet);
    }

    void FlushArrived() {
        if (arrived.empty()) return;
        std::lock_guard lock(inMutex);
        incoming.insert(incoming.end(), arrived.begin(), arrived.end());
        arrived.clear();
    }

    void ApplyTimeout(Connection& c) {
        if (c.enetPeer != nullptr) enet_peer_timeout(c.enetPeer, ENET_PEER_TIMEOUT_LIMIT, c.timeoutMs, c.timeoutMs);
    }

    void SendTo(Connection& c, ENetPacket* packet, uint8_t channel) {
        if (enet_peer_send(c.enetPeer, channel, packet) == 0) {
            c.statistics.messagesSent++;
            c.statistics.bytesSent += packet->dataLength;
        }
    }

    void SendControl(Connection& c, const std::vector<uint8_t>& bytes) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet != nullptr && enet_peer_send(c.enetPeer, kReliableChannel, packet) != 0) enet_packet_destroy(packet);
    }

    void RunSend(const Command& command) {
        if (!command.broadcast) {
            Connection* c = FindTarget(command.target);
            if (c != nullptr && CanSend(*c)) SendTo(*c, command.packet, command.channel);
        } else {
            const AddressOrGuid& except = command.target;
            for (const auto& c : connections) {
                if (!CanSend(*c)) continue;
                if (except.guid.IsAssigned() ? c->guid == except.guid
                                             : except.address.IsAssigned() && c->address == except.address)
                    continue;
                SendTo(*c, command.packet, command.channel);
            }
        }
        if (command.packet->referenceCount == 0) enet_packet_destroy(command.packet);
    }

    void RunConnect(const Command& command) {
        Connection* c = FindBySerial(command.serial);
        if (c == nullptr || c->state != ConnectionState::kConnecting) return;
        ENetAddress address = ToEnet(c->address);
        ENetPeer* peer = enet_host_connect(host, &address, kChannelCount, 0);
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

    void RunClose(const Command& command) {
        Connection* c = FindBySerial(command.serial);
        if (c == nullptr) return;
        if (c->enetPeer == nullptr) {
            RemoveConnection(c);
        } else if (command.notify && c->state == ConnectionState::kEstablished) {
            // What was queued for the connection leaves before the notification.
            enet_peer_disconnect_later(c->enetPeer, kGoodbyeData);
            c->disconnecting = true;
            c->deadline = Clock::now() + milliseconds(c->timeoutMs);
        } else {
            enet_peer_reset(c->enetPeer);
            RemoveConnection(c);
        }
    }

    void RunSetTimeout(const Command& command) {
        if (command.serial == 0) {
            for (const auto& c : connections) {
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

    void OnConnect(ENetPeer* peer) {
        auto* c = static_cast<Connection*>(peer->data);
        if (c != nullptr) {
            if (c->state != ConnectionState::kConnecting) return;
            c->state = ConnectionState::kAwaitingWelcome;
            SendControl(*c, WriteHello({PROTOCOL_VERSION, myGuid, c->password}));
            c->password.clear();
            return;
        }
        SystemAddress address = FromEnet(peer->address);
        if (Connection* existing = FindByAddress(address)) {
            // A new session from an address replaces the old one, which the remote side has given up.
            if (existing->enetPeer != nullptr && existing->enetPeer != peer) enet_peer_reset(existing->enetPeer);
            if (!existing->closing && existing->state == ConnectionState::kEstablished)
                Emit(*existing, ID_CONNECTION_LOST);
            else if (!existing->closing && existing->outgoing)
                Emit(*existing, ID_CONNECTION_ATTEMPT_FAILED);
            RemoveConnection(existing);
        }
        c = AddConnection(address, ConnectionState::kAwaitingHello, false);
        c->enetPeer = peer;
        c->deadline = Clock::now() + milliseconds(kHandshakeTimeoutMs);
        {
            std::lock_guard lock(settingsMutex);
            c->timeoutMs = defaultTimeoutMs;
        }
        peer->data = c;
    }

    void Refuse(Connection& c, uint8_t reason) {
        c.state = ConnectionState::kRefused;
        c.deadline = Clock::now() + milliseconds(kRefusalLingerMs);
        enet_peer_disconnect_later(c.enetPeer, reason);
    }

    void OnHello(Connection& c, const uint8_t* data, size_t length) {
        auto hello = ReadHello(data, length);
        AdmissionFacts facts;
        facts.version = hello ? hello->version : -1;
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
        byGuid[c.guid.g] = &c;
        ApplyTimeout(c);
        SendControl(c, WriteWelcome(myGuid));
        Emit(c, ID_NEW_INCOMING_CONNECTION);
    }

    void OnWelcome(Connection& c, const uint8_t* data, size_t length) {
        auto guid = ReadWelcome(data, length);
        if (!guid) return;
        c.guid = *guid;
        c.state = ConnectionState::kEstablished;
        c.establishedAt = Clock::now();
        byGuid[c.guid.g] = &c;
        ApplyTimeout(c);
        Emit(c, ID_CONNECTION_REQUEST_ACCEPTED);
    }

    void OnReceive(ENetPeer* peer, ENetPacket* packet, uint8_t channel) {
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
                    if (!c->closing && !LooksLikeConnectionMessage(data, length)) return Deliver(*c, packet);
                    break;
                case ConnectionState::kConnecting:
                case ConnectionState::kRefused:
                    break;
            }
        }
        enet_packet_destroy(packet);
    }

    void OnDisconnect(ENetPeer* peer, enet_uint32 data) {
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

    void HandleEvent(ENetEvent& event) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: OnConnect(event.peer); break;
            case ENET_EVENT_TYPE_RECEIVE: OnReceive(event.peer, event.packet, event.channelID); break;
            case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(event.peer, event.data); break;
            case ENET_EVENT_TYPE_NONE: break;
        }
    }

    void CheckDeadlines(Clock::time_point now) {
        std::vector<Connection*> expired;
        // An open connection has no deadline; ENet's time-out ends it.
        for (const auto& c : connections)
            if (c->state != ConnectionState::kEstablished || c->disconnecting)
                if (c->enetPeer != nullptr && now >= c->deadline) expired.push_back(c.get());
        for (Connection* c : expired) {
            if (c->outgoing && !c->closing && c->state != ConnectionState::kEstablished)
                Emit(*c, ID_CONNECTION_ATTEMPT_FAILED);
            enet_peer_reset(c->enetPeer);
            RemoveConnection(c);
        }
    }

    void RefreshStatistics(Clock::time_point now) {
        if (now - lastStatistics < kStatisticsInterval) return;
        lastStatistics = now;
        for (const auto& c : connections) {
            if (c->enetPeer == nullptr || c->state != ConnectionState::kEstablished) continue;
            const ENetPeer& p = *c->enetPeer;
            Statistics& s = c->statistics;
            s.lastPingMs = p.lastRoundTripTime;
            s.averagePingMs = p.roundTripTime;
            s.packetLossPercent = static_cast<float>(p.packetLoss) * 100.0f / static_cast<float>(ENET_PEER_PACKET_LOSS_SCALE);
            // ENet restarts its loss count every few seconds.
            s.packetsResent += p.packetsLost >= c->lastPacketsLost ? p.packetsLost - c->lastPacketsLost : p.packetsLost;
            c->lastPacketsLost = p.packetsLost;
        }
    }

    // Returns the stop command's wait, or -1 to go on.
    long RunCommands() {
        std::vector<Command> batch;
        {
            std::lock_guard lock(outMutex);
            batch.swap(outgoing);
        }
        long stopWait = -1;
        std::lock_guard lock(stateMutex);
        for (const Command& command : batch) {
            switch (command.kind) {
                case Command::Kind::kSend:
                    if (stopWait < 0) RunSend(command);
                    else enet_packet_destroy(command.packet);
                    break;
                case Command::Kind::kConnect: RunConnect(command); break;
                case Command::Kind::kClose: RunClose(command); break;
                case Command::Kind::kSetTimeout: RunSetTimeout(command); break;
                case Command::Kind::kStop: stopWait = command.value; break;
            }
        }
        FlushArrived();
        return stopWait;
    }

    void Serve() {
        while (true) {
            long stopWait = RunCommands();
            if (stopWait >= 0) return Stop(static_cast<uint32_t>(stopWait));
            ENetEvent event;
            int result = enet_host_service(host, &event, kServiceWaitMs);
            std::lock_guard lock(stateMutex);
            while (result > 0) {
                HandleEvent(event);
                result = enet_host_service(host, &event, 0);
            }
            Clock::time_point now = Clock::now();
            CheckDeadlines(now);
            RefreshStatistics(now);
            FlushArrived();
        }
    }

    void Stop(uint32_t waitMs) {
        {
            std::lock_guard lock(stateMutex);
            for (const auto& c : connections) {
                if (c->enetPeer == nullptr) continue;
                if (c->state == ConnectionState::kEstablished && !c->closing) {
                    if (waitMs > 0) enet_peer_disconnect_later(c->enetPeer, kGoodbyeData);
                    else enet_peer_disconnect_now(c->enetPeer, kGoodbyeData);
                } else if (!c->closing) {
                    enet_peer_reset(c->enetPeer);
                }
                c->enetPeer->data = nullptr;
                c->enetPeer = nullptr;
            }
        }
        Clock::time_point end = Clock::now() + milliseconds(waitMs);
        while (Clock::now() < end && host->connectedPeers > 0) {
            ENetEvent event;
            if (enet_host_service(host, &event, kServiceWaitMs) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
        enet_host_flush(host);
        enet_host_destroy(host);
        host = nullptr;
    }
};

Peer::Peer() : impl_(std::make_unique<Impl>()) {}

Peer::~Peer() {
    // Plug-ins may already be gone when the peer is destroyed.
    impl_->plugins.clear();
    Shutdown(0);
}

StartupResult Peer::Startup(unsigned maxConnections, const SocketDescriptor* descriptors, unsigned descriptorCount) {
    if (impl_->active) return RAKNET_ALREADY_STARTED;
    if (maxConnections == 0) return INVALID_MAX_CONNECTIONS;
    if (descriptors == nullptr || descriptorCount == 0) return INVALID_SOCKET_DESCRIPTORS;
    for (unsigned i = 0; i < descriptorCount; ++i)
        if (descriptors[i].socketFamily != FAMILY_IPV4) return SOCKET_FAMILY_NOT_SUPPORTED;
    if (!AcquireEnet()) return STARTUP_OTHER_FAILURE;

    // ENet binds one socket; the first descriptor names it.
    const SocketDescriptor& descriptor = descriptors[0];
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = descriptor.port;
    char hostText[sizeof descriptor.hostAddress + 1] = {};
    std::memcpy(hostText, descriptor.hostAddress, sizeof descriptor.hostAddress);
    if (hostText[0] != '\0' && enet_address_set_host_ip(&address, hostText) != 0) {
        ReleaseEnet();
        return INVALID_SOCKET_DESCRIPTORS;
    }
    ENetHost* host = enet_host_create(&address, maxConnections + kSpareSlots, kChannelCount, 0, 0);
    if (host == nullptr) {
        ReleaseEnet();
        return SOCKET_FAILED_TO_BIND;
    }
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    ENetAddress bound{};
    if (enet_socket_get_address(host->socket, &bound) == 0) {
        impl_->boundAddress = FromEnet(bound);
        if (hostText[0] == '\0') impl_->boundAddress.ip = 0;
    } else {
        impl_->boundAddress = FromEnet(address);
    }

    impl_->host = host;
    impl_->maximumConnections = maxConnections;
    impl_->active = true;
    impl_->service = std::thread([impl = impl_.get()] { impl->Serve(); });
    return RAKNET_STARTED;
}

bool Peer::IsActive() const { return impl_->active; }

void Peer::SetMaximumIncomingConnections(unsigned count) { impl_->maximumIncoming = count; }

void Peer::SetIncomingPassword(const char* password, int length) {
    std::lock_guard lock(impl_->settingsMutex);
    impl_->incomingPassword = password != nullptr && length > 0 ? std::string(password, length) : std::string();
}

ConnectionAttemptResult Peer::Connect(const char* host, uint16_t port, const char* password, int passwordLength,
                                      unsigned attempts, unsigned msBetweenAttempts, uint32_t timeoutMs) {
    if (!impl_->active || host == nullptr || host[0] == '\0' || port == 0) return INVALID_PARAMETER;
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, host) != 0 && enet_address_set_host(&address, host) != 0)
        return CANNOT_RESOLVE_DOMAIN_NAME;
    address.port = port;
    SystemAddress target = FromEnet(address);

    uint64_t serial = 0;
    {
        std::lock_guard lock(impl_->stateMutex);
        if (Connection* existing = impl_->FindByAddress(target))
            return existing->state == ConnectionState::kEstablished ? ALREADY_CONNECTED_TO_ENDPOINT
                                                                    : CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS;
        Connection* c = impl_->AddConnection(target, ConnectionState::kConnecting, true);
        unsigned window = std::max(1u, attempts) * std::max(1u, msBetweenAttempts);
        c->deadline = Clock::now() + milliseconds(window);
        {
            std::lock_guard settings(impl_->settingsMutex);
            c->timeoutMs = timeoutMs != 0 ? timeoutMs : impl_->defaultTimeoutMs;
        }
        c->password = password != nullptr && passwordLength > 0 ? std::string(password, passwordLength) : std::string();
        serial = c->serial;
    }
    Command command;
    command.kind = Command::Kind::kConnect;
    command.serial = serial;
    impl_->Queue(command);
    return CONNECTION_ATTEMPT_STARTED;
}

void Peer::SetTimeoutTime(uint32_t timeoutMs, SystemAddress target) {
    Command command;
    command.kind = Command::Kind::kSetTimeout;
    command.value = timeoutMs;
    if (!target.IsAssigned()) {
        std::lock_guard lock(impl_->settingsMutex);
        impl_->defaultTimeoutMs = timeoutMs;
    } else {
        std::lock_guard lock(impl_->stateMutex);
        Connection* c = impl_->FindByAddress(target);
        if (c == nullptr) return;
        command.serial = c->serial;
    }
    if (impl_->active) impl_->Queue(command);
}

// ENet measures round trips all the time; there is nothing to switch on.
void Peer::SetOccasionalPing(bool) {}

void Peer::Shutdown(unsigned blockMs, uint8_t, PacketPriority) {
    if (!impl_->active) return;
    Command stop;
    stop.kind = Command::Kind::kStop;
    stop.value = blockMs;
    impl_->Queue(stop);
    impl_->service.join();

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
    }
    {
        std::lock_guard lock(impl_->outMutex);
        for (const Command& command : impl_->outgoing)
            if (command.packet != nullptr) enet_packet_destroy(command.packet);
        impl_->outgoing.clear();
    }
    impl_->boundAddress = UNASSIGNED_SYSTEM_ADDRESS;
    impl_->active = false;
    ReleaseEnet();
    for (Plugin* plugin : impl_->plugins)
        for (const auto& [address, guid] : closed) plugin->OnClosedConnection(address, guid);
}

void Peer::CloseConnection(AddressOrGuid target, bool sendNotification, uint8_t, PacketPriority) {
    SystemAddress address;
    Guid guid;
    Command command;
    command.kind = Command::Kind::kClose;
    command.notify = sendNotification;
    {
        std::lock_guard lock(impl_->stateMutex);
        Connection* c = impl_->FindTarget(target);
        if (c == nullptr || c->closing) return;
        c->closing = true;
        command.serial = c->serial;
        address = c->address;
        guid = c->guid;
        bool wasEstablished = c->state == ConnectionState::kEstablished;
        // A loss or close already waiting for the application is no longer reported either.
        {
            std::lock_guard in(impl_->inMutex);
            std::erase_if(impl_->incoming, [serial = c->serial](OwnedPacket* packet) {
                bool stale = packet->enetPacket == nullptr && packet->connectionSerial == serial &&
                             (packet->messageId == ID_DISCONNECTION_NOTIFICATION ||
                              packet->messageId == ID_CONNECTION_LOST);
                if (stale) delete packet;
                return stale;
            });
        }
        if (!wasEstablished) guid = UNASSIGNED_GUID;
    }
    impl_->Queue(command);
    if (guid.IsAssigned())
        for (Plugin* plugin : impl_->plugins) plugin->OnClosedConnection(address, guid);
}

Packet* Peer::Receive() {
    while (true) {
        OwnedPacket* packet = nullptr;
        {
            std::lock_guard lock(impl_->inMutex);
            if (impl_->incoming.empty()) return nullptr;
            packet = impl_->incoming.front();
            impl_->incoming.pop_front();
        }
        if (packet->enetPacket == nullptr &&
            (packet->messageId == ID_DISCONNECTION_NOTIFICATION || packet->messageId == ID_CONNECTION_LOST))
            for (Plugin* plugin : impl_->plugins) plugin->OnClosedConnection(packet->systemAddress, packet->guid);
        bool consumed = false;
        for (Plugin* plugin : impl_->plugins)
            if (plugin->OnReceive(*packet)) {
                consumed = true;
                break;
            }
        if (!consumed) return packet;
        delete packet;
    }
}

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
    uint8_t channel = kReliableChannel;
    enet_uint32 flags = ENET_PACKET_FLAG_RELIABLE;
    if (reliability == UNRELIABLE_SEQUENCED) {
        channel = kSequencedChannel;
        flags = 0;
    } else if (reliability == UNRELIABLE) {
        channel = kSequencedChannel;
        flags = ENET_PACKET_FLAG_UNSEQUENCED;
    }
    return impl_->QueueSend(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length), channel, flags,
                            target, broadcast);
}

uint32_t Peer::SendBulk(const BitStream* stream, AddressOrGuid target, bool broadcast) {
    if (stream == nullptr) return 0;
    return impl_->QueueSend(stream->GetData(), stream->GetNumberOfBytesUsed(), kBulkChannel,
                            ENET_PACKET_FLAG_RELIABLE, target, broadcast);
}

Guid Peer::GetGuidFromSystemAddress(SystemAddress address) const {
    if (!address.IsAssigned()) return impl_->myGuid;
    std::lock_guard lock(impl_->stateMutex);
    Connection* c = impl_->FindByAddress(address);
    return c != nullptr && c->state == ConnectionState::kEstablished ? c->guid : UNASSIGNED_GUID;
}

SystemAddress Peer::GetSystemAddressFromGuid(Guid guid) const {
    if (!guid.IsAssigned()) return UNASSIGNED_SYSTEM_ADDRESS;
    if (guid == impl_->myGuid) return GetMyBoundAddress();
    std::lock_guard lock(impl_->stateMutex);
    Connection* c = impl_->FindByGuid(guid);
    return c != nullptr ? c->address : UNASSIGNED_SYSTEM_ADDRESS;
}

SystemAddress Peer::GetSystemAddressFromIndex(unsigned index) const {
    std::lock_guard lock(impl_->stateMutex);
    for (const auto& c : impl_->connections)
        if (Impl::IsOpen(*c) && index-- == 0) return c->address;
    return UNASSIGNED_SYSTEM_ADDRESS;
}

Guid Peer::GetMyGuid() const { return impl_->myGuid; }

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
    statistics->connectedMs = static_cast<uint64_t>(
        std::chrono::duration_cast<milliseconds>(Clock::now() - c->establishedAt).count());
    return true;
}

void Peer::AddToBanList(const char* ip, uint32_t milliseconds) {
    if (ip != nullptr) impl_->bans.Add(ip, milliseconds);
}

bool Peer::IsBanned(const char* ip) const {
    if (ip == nullptr) return false;
    auto pattern = ParseAddressPattern(ip);
    if (!pattern || std::find(pattern->begin(), pattern->end(), -1) != pattern->end()) return false;
    uint32_t address = static_cast<uint32_t>((*pattern)[0]) << 24 | static_cast<uint32_t>((*pattern)[1]) << 16 |
                       static_cast<uint32_t>((*pattern)[2]) << 8 | static_cast<uint32_t>((*pattern)[3]);
    return impl_->bans.IsBanned(address);
}

void Peer::AttachPlugin(Plugin* plugin) {
    if (plugin == nullptr || std::find(impl_->plugins.begin(), impl_->plugins.end(), plugin) != impl_->plugins.end())
        return;
    impl_->plugins.push_back(plugin);
    plugin->OnAttach(*this);
}

void Peer::DetachPlugin(Plugin* plugin) { std::erase(impl_->plugins, plugin); }

}  // namespace net
