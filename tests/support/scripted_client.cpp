/*
 * Drives one network peer on the calling thread. Poll drains the peer, updates the connection
 * flags and appends packets to packets_, while the Recorder plug-in diverts named calls into
 * calls_ during the same Receive. Both lists take their sequence numbers from received_, so
 * arrival order can be compared across them. Every wait is a loop around Poll, so nothing is
 * recorded unless the test polls or waits. Sends go to whatever the peer is connected to, so they
 * need no server address.
 */
#include "scripted_client.h"

#include <algorithm>
#include <thread>

#include "rpc_catalogue.h"

namespace test_support {

namespace {

// WaitUntil looks at its condition again about every 2 ms; without the pause it would keep a core
// busy.
constexpr auto kPollPause = 2ms;

// Every connection message that means the server will not have us.
bool IsRefusal(uint8_t id) {
    // A failed attempt is also what the peer reports when nobody answers, so silence ends a
    // Connect early just as an explicit refusal does.
    return id == net::ID_CONNECTION_ATTEMPT_FAILED || id == net::ID_NO_FREE_INCOMING_CONNECTIONS ||
           id == net::ID_CONNECTION_BANNED || id == net::ID_INVALID_PASSWORD ||
           id == net::ID_INCOMPATIBLE_PROTOCOL_VERSION || id == net::ID_IP_RECENTLY_CONNECTED;
}

}  // namespace

// Sees named calls before the named-call plug-in would and keeps them, whatever their name.
class ScriptedClient::Recorder : public net::Plugin {
public:
    // Only binds the references: the client builds its recorder before calls_ and received_, so
    // neither may be used here.
    Recorder(std::vector<ReceivedCall>& calls, size_t& received) : calls_(calls), received_(received) {}

    bool OnReceive(net::Packet& packet) override {
        std::string name;
        size_t payloadOffset = 0;
        // The frame is parsed only once the id matches. A frame that cannot be read is passed on
        // like any other packet.
        if (GetPacketIdentifier(&packet) != net::ID_RPC_PLUGIN ||
            !ReadRpcFrame(packet.data, packet.length, name, payloadOffset)) {
            return false;
        }
        // The payload is copied from behind the frame's header. A call, a packet and another call
        // arriving in that order get the sequences 0, 1 and 2.
        calls_.push_back({std::move(name), std::vector<uint8_t>(packet.data + payloadOffset, packet.data + packet.length),
                          received_++});
        // True takes the packet out of circulation: rpc_ does not look for a handler, and Poll
        // does not record it a second time in packets_.
        return true;
    }

private:
    std::vector<ReceivedCall>& calls_;
    size_t& received_;
};

// The recorder is attached first so that it gets each call ahead of rpc_, which is still needed
// for sending. Both are declared before peer_ and so outlive it, as the peer holds pointers to
// them.
ScriptedClient::ScriptedClient() : recorder_(std::make_unique<Recorder>(calls_, received_)) {
    peer_.AttachPlugin(recorder_.get());
    peer_.AttachPlugin(&rpc_);
}

// Stops the peer while the lists the recorder writes to still exist; they are declared after peer_
// and would be destroyed before it. Zero means no waiting for messages still queued.
ScriptedClient::~ScriptedClient() { peer_.Shutdown(0); }

// True means only that the attempt has begun; Poll learns how it ends.
bool ScriptedClient::StartConnect(uint16_t port, const std::string& password) {
    net::SocketDescriptor local;
    local.socketFamily = net::FAMILY_IPV4;
    // A peer that already runs is kept, so the same client can connect again after Disconnect or
    // Vanish.
    if (!peer_.IsActive() && peer_.Startup(8, &local, 1) != net::RAKNET_STARTED) return false;
    peer_.SetOccasionalPing(true);
    // Sent as the real clients send it: ten bytes, zero-padded.
    const PaddedPassword padded = PadPassword(password);
    // A refusal left from an earlier attempt would end the wait in Connect on its first round.
    refused_ = false;
    return peer_.Connect("127.0.0.1", port, padded.bytes, static_cast<int>(kPasswordLength)) ==
           net::CONNECTION_ATTEMPT_STARTED;
}

bool ScriptedClient::Connect(uint16_t port, const std::string& password, std::chrono::milliseconds timeout) {
    if (!StartConnect(port, password)) return false;
    // Either outcome ends the wait, so a refusal does not cost the whole timeout; the flag, not
    // the wait's result, tells which one it was.
    WaitUntil([this] { return connected_ || refused_; }, timeout);
    return connected_;
}

// Broadcasting with an unassigned address excludes nobody. States, chat, raw bytes and named calls
// share kOrderingChannel, so the ordered ones among them keep the order they were sent in.
void ScriptedClient::SendMessage(const BitStream& message, SendInfo delivery) {
    peer_.Send(&message, delivery.priority, delivery.reliability, kOrderingChannel,
               net::AddressOrGuid(net::UNASSIGNED_GUID, net::UNASSIGNED_SYSTEM_ADDRESS), true);
}

void ScriptedClient::SendJoinRequest(const std::string& name, const std::string& version) {
    BitStream message;
    JoinRequest{name, version}.Write(message);
    SendMessage(message, JoinRequest::kSend);
}

std::optional<JoinReply> ScriptedClient::Join(const std::string& name, std::chrono::milliseconds timeout) {
    // Taken before the request goes out, so that the reply to an earlier join is not mistaken for
    // this one: with 3 packets recorded, the search starts at index 3.
    const size_t from = packets_.size();
    SendJoinRequest(name);
    const int index = WaitForPacket(ID_PLAYER_JOIN, timeout, from);
    if (index < 0) return std::nullopt;
    JoinReply reply;
    BitStream in = packets_[index].Payload();
    if (!reply.Read(in)) return std::nullopt;
    return reply;
}

int32_t ScriptedClient::JoinAndConnect(const std::string& name, std::chrono::milliseconds timeout) {
    const std::optional<JoinReply> reply = Join(name, timeout);
    if (!reply) return -1;
    // The call carries the id the server just gave. Nothing waits for its effect, so a test that
    // depends on that must wait itself.
    SendCall(rpc::PlayerConnect{reply->playerId});
    return reply->playerId;
}

void ScriptedClient::SendPlayerSync(const PlayerSyncData& sync) {
    BitStream message;
    sync.Write(message);
    SendMessage(message, PlayerSyncData::kSend);
}

void ScriptedClient::SendVehicleSync(const VehicleSyncData& sync) {
    BitStream message;
    sync.Write(message, VehicleSyncForm::kClient);
    SendMessage(message, VehicleSyncData::kSend);
}

void ScriptedClient::SendChat(const std::string& text) {
    BitStream message;
    ChatMessage{text}.Write(message);
    SendMessage(message, ChatMessage::kSend);
}

// Nothing is put in front of the bytes, so the first one acts as the message id and a test can
// send malformed messages.
void ScriptedClient::SendBytes(const std::vector<uint8_t>& bytes) {
    peer_.Send(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), net::HIGH_PRIORITY,
               net::RELIABLE_ORDERED, kOrderingChannel,
               net::AddressOrGuid(net::UNASSIGNED_GUID, net::UNASSIGNED_SYSTEM_ADDRESS), true);
}

void ScriptedClient::SendOnBulkChannel(const BitStream& message) {
    peer_.SendBulk(&message, net::AddressOrGuid(net::UNASSIGNED_GUID, net::UNASSIGNED_SYSTEM_ADDRESS), true);
}

// The name is not checked against the catalogue, so unknown calls can be sent too.
void ScriptedClient::SendNamedCall(std::string_view name, const BitStream& payload) {
    rpc_.Signal(name, &payload, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, kOrderingChannel,
                net::AddressOrGuid(net::UNASSIGNED_GUID, net::UNASSIGNED_SYSTEM_ADDRESS), true);
}

void ScriptedClient::Disconnect() {
    // True sends the notification, which is the only difference from Vanish. The flag is cleared
    // without waiting for a Poll, so a second call does nothing.
    if (connected_) peer_.CloseConnection(server_, true, kOrderingChannel, net::LOW_PRIORITY);
    connected_ = false;
}

void ScriptedClient::Vanish() {
    if (connected_) peer_.CloseConnection(server_, false, kOrderingChannel, net::LOW_PRIORITY);
    connected_ = false;
}

void ScriptedClient::Poll() {
    while (net::Packet* packet = peer_.Receive()) {
        // The bytes are copied because the packet's memory goes back to the peer at the end of the
        // round.
        ReceivedPacket received{GetPacketIdentifier(packet),
                                std::vector<uint8_t>(packet->data, packet->data + packet->length), received_++};
        if (received.id == net::ID_CONNECTION_REQUEST_ACCEPTED) {
            connected_ = true;
            // Kept for Disconnect and Vanish, which close this one connection by address.
            server_ = packet->systemAddress;
        } else if (IsRefusal(received.id)) {
            refused_ = true;
        } else if (received.id == net::ID_DISCONNECTION_NOTIFICATION || received.id == net::ID_CONNECTION_LOST) {
            // refused_ stays as it is: losing an accepted connection is not a refusal.
            connected_ = false;
        }
        // Connection messages are recorded as well, so WaitForPacket can wait for them.
        packets_.push_back(std::move(received));
        peer_.DeallocatePacket(packet);
    }
}

bool ScriptedClient::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Runs before Poll so that an in-process server can answer within the same round.
        if (idleWork_) idleWork_();
        Poll();
        if (condition()) return true;
        // Checked after the condition, so even a timeout of 0 gets one full round.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollPause);
    }
}

int ScriptedClient::FindCall(std::string_view name, size_t from) const {
    for (size_t i = from; i < calls_.size(); ++i) {
        if (calls_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int ScriptedClient::WaitForCall(std::string_view name, std::chrono::milliseconds timeout, size_t from) {
    int index = -1;
    // The search result is kept as it is tested; index 0 is a hit, and after a timeout index is
    // still -1.
    WaitUntil([&] { return (index = FindCall(name, from)) >= 0; }, timeout);
    return index;
}

int ScriptedClient::FindPacket(uint8_t id, size_t from) const {
    for (size_t i = from; i < packets_.size(); ++i) {
        if (packets_[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

int ScriptedClient::WaitForPacket(uint8_t id, std::chrono::milliseconds timeout, size_t from) {
    int index = -1;
    WaitUntil([&] { return (index = FindPacket(id, from)) >= 0; }, timeout);
    return index;
}

std::optional<PlayerLeft> ScriptedClient::WaitForPlayerLeft(std::chrono::milliseconds timeout, size_t from) {
    const int index = WaitForPacket(ID_PLAYER_LEFT, timeout, from);
    if (index < 0) return std::nullopt;
    PlayerLeft message;
    BitStream in = packets_[static_cast<size_t>(index)].Payload();
    // A message too short to read gives the same empty result as none at all.
    if (!message.Read(in)) return std::nullopt;
    return message;
}

// Returns as soon as the call is there; only a false answer takes the whole wait.
bool ScriptedClient::CallArrivesWithin(std::string_view name, std::chrono::milliseconds wait, size_t from) {
    return WaitForCall(name, wait, from) >= 0;
}

bool ScriptedClient::PacketArrivesWithin(uint8_t id, std::chrono::milliseconds wait, size_t from) {
    return WaitForPacket(id, wait, from) >= 0;
}

std::vector<std::string> ScriptedClient::CallNames(size_t from) const {
    std::vector<std::string> names;
    for (size_t i = from; i < calls_.size(); ++i) names.push_back(calls_[i].name);
    return names;
}

// received_ keeps counting, so sequences stay unique across a clear, but indexes and `from`
// positions taken earlier no longer fit the lists.
void ScriptedClient::ClearRecords() {
    calls_.clear();
    packets_.clear();
}

PlayerSyncData MakePlayerSync(int32_t playerId, int64_t sentAt) {
    PlayerSyncData sync;
    sync.playerId = playerId;
    sync.pedType = 4;
    sync.model = 17;
    sync.health = 150;
    sync.armour = 30;
    sync.weapon = 453432689;
    sync.pedState = true;
    sync.parachuteState = 2;
    // Neighbouring flags differ, so a relay that swaps shooting with either one shows up in a
    // comparison.
    sync.aiming = true;
    sync.shooting = false;
    sync.jumping = true;
    sync.x = 100.5f;
    sync.y = -200.25f;
    sync.z = 30.125f;
    sync.heading = 90.0f;
    sync.quaternionX = 0.1f;
    sync.quaternionY = 0.2f;
    sync.quaternionZ = 0.3f;
    sync.quaternionW = 0.9f;
    sync.speed = 5.5f;
    sync.velocityX = 1.0f;
    sync.velocityY = -1.0f;
    sync.velocityZ = 0.5f;
    sync.aimX = 7.0f;
    sync.aimY = 8.0f;
    sync.aimZ = 9.0f;
    // No vehicle, which makes this an on-foot state.
    sync.vehicleId = -1;
    sync.seat = 0;
    sync.sentAt = sentAt;
    return sync;
}

VehicleSyncData MakeVehicleSync(int32_t vehicleId, int32_t driverId, int64_t sentAt) {
    VehicleSyncData sync;
    sync.vehicleId = vehicleId;
    sync.model = 1234;
    sync.engineHealth = 900;
    sync.fuelTankHealth = 800;
    sync.x = 11.0f;
    sync.y = 22.0f;
    sync.z = 33.0f;
    sync.heading = 180.0f;
    sync.quaternionX = 0.4f;
    sync.quaternionY = 0.3f;
    sync.quaternionZ = 0.2f;
    sync.quaternionW = 0.1f;
    sync.velocityX = 3.0f;
    sync.velocityY = 2.0f;
    sync.velocityZ = 1.0f;
    sync.flagA = true;
    sync.flagB = false;
    sync.engineOn = true;
    // Three different values, so that mixed-up state fields are noticed.
    sync.stateA = 5;
    sync.stateB = 6;
    sync.state = 7;
    // Two doors apart from each other, so a shifted index shows; the others keep their defaults.
    sync.doors[0] = true;
    sync.doors[5] = true;
    sync.driverId = driverId;
    sync.sentAt = sentAt;
    return sync;
}

}  // namespace test_support
