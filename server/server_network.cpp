/*
 * Drains the peer's queue once per server pass and turns the packets into stored state, gamemode
 * events and relays to the other clients. StartServerNetwork has to succeed first; until then
 * ReceiveServerPackets only sleeps. A pass hands packets one at a time to HandleServerPacket and
 * ends with ReportDrops, which also kicks flooders. The sync handlers tie a packet to its sender
 * by connection guid, lay its fields over the stored record, call the gamemode and relay what the
 * record holds afterwards. Departures meet in LeavePlayer, and the functions share the player and
 * vehicle pools, the connection count and the drop tally as globals.
 */
#include "server_network.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <easylogging++.h>

#include "script/callbacks.h"
#include "clock.h"
#include "join.h"
#include "master_list.h"
#include "platform_console.h"
#include "pools.h"
#include "protocol.h"
#include "server_config.h"

// The sending, receiving and leaving functions test this for null; StartServerNetwork and
// HandleServerPacket dereference it at once, so it must exist before either is called.
ServerNetwork* serverNetwork = nullptr;
// Counts connections, not players: it rises when the network reports a new connection, before any
// join request, and falls only in ConnectionClosed.
int32_t connectionCount = 0;

namespace {

// Slept at the start of every pass, so it also paces the loop of the caller. A pass that uses up
// its 20 ms of handling lasts about 35 ms.
constexpr uint32_t kPacketWaitMilliseconds = 15;
// 15 seconds, set for all connections at once by passing the unassigned address. A connection that
// times out comes back as ID_CONNECTION_LOST and leaves with DISCONNECT_LOST.
constexpr uint32_t kConnectionTimeoutMilliseconds = 15000;
// One byte less than the buffer, which leaves room for the closing zero: 127 of 128 bytes.
constexpr size_t kEchoKeep = sizeof(ServerNetwork::echoText) - 1;

// A pass handles at most this much, so timers, world tasks and the console keep their pace
// under any flood. A full server at 60 Hz brings about 200 packets a pass of a few µs each;
// a join costs a few ms.
constexpr int kPassPacketBudget = 2000;
// Checked between packets, so a single slow handler can run past it; it does not interrupt one.
constexpr auto kPassTimeBudget = std::chrono::milliseconds(20);
// Received messages waiting for the loop; beyond it the network drops states, and beyond
// twice it everything.
constexpr uint32_t kIncomingQueueLimit = 32768;

// What was dropped is told on the console at once, then at most once in this period.
constexpr int64_t kDropReportMilliseconds = 10000;
// Unknown packets each get a line until this many came in one period.
constexpr uint64_t kUnknownPacketLines = 20;

// Set while a player's leaving is under way, so a gamemode that kicks him from inside
// OnPlayerDisconnect cannot run it a second time.
std::array<bool, kMaxPlayers> leaving{};

// Drops since the last console report.
struct DropTally {
    uint64_t overLimits = 0;
    net::SystemAddress worst = net::UNASSIGNED_SYSTEM_ADDRESS;
    // Compared per connection and per report, not summed over the period: with A at 300 in two
    // reports and B at 400 in one, B is the address kept in worst.
    uint64_t worstDropped = 0;
    uint64_t queueFull = 0;
    uint64_t unknownUntold = 0;  // unknown packets beyond the lines of their period

    // The worst address needs no test of its own: it changes only for a connection with dropped
    // messages, and those raise overLimits too.
    bool Empty() const { return overLimits == 0 && queueFull == 0 && unknownUntold == 0; }
};
DropTally dropTally;
int64_t lastDropReport = 0;
// Lets the first report out at once whatever the clock reads; lastDropReport starts at 0 and could
// otherwise look recent.
bool dropReported = false;
// This period runs apart from that of the console report: it restarts with the first unknown
// packet that comes at least 10 seconds after its start.
int64_t unknownPeriodStart = 0;
uint64_t unknownInPeriod = 0;

// True while unknown packets of this period still get a line each.
bool UnknownPacketGetsALine() {
    const int64_t now = ClockMilliseconds();
    if (now - unknownPeriodStart >= kDropReportMilliseconds) {
        unknownPeriodStart = now;
        unknownInPeriod = 0;
    }
    // Counts before comparing, so calls 1 to 20 of a period return true and call 21 is the first
    // to go into the tally instead.
    if (++unknownInPeriod <= kUnknownPacketLines) return true;
    ++dropTally.unknownUntold;
    return false;
}

// Gives the slot its resting values for the next player. The guid and the name are not touched, so
// a free slot still carries the last holder's guid; whoever searches by guid must test used first.
void ResetLeftPlayer(Player& player) {
    player.id = -1;
    player.health = 200;
    player.armour = 0;
    player.parachuteState = -1;
    player.respawnTime = 0;
    player.respawnCountdown = 0;
    player.headBlend.shapeFirst = 0;
    player.eyeColor = 0;
    player.hairColor = 0;
    player.vehicleId = -1;
    player.money = 0;
    player.score = 0;
    player.nickDrawDistance = 50.0f;
    player.team = -1;
    player.joined = false;
    player.dead = false;
    player.spawnPending = false;
    // This is what frees the slot: from here on FindPlayerSlotOfConnection passes over it.
    player.used = false;
    player.defaultBlipRemoved = false;
    player.waypointSet = false;
    player.aiming = false;
    player.shooting = false;
    player.jumping = false;
    player.pedState = false;
    player.visible = false;
}

// The guard keeps the count from going below zero when an ending arrives for a connection that was
// not counted. The master list is told either way.
void ConnectionClosed() {
    if (connectionCount > 0) --connectionCount;
    AnnounceToMasterList();
}

// A connection the server ends itself stops counting at once: no later message reports it.
void CloseByServer(net::Guid guid) {
    // The count falls only when the peer confirms the close, so a refused close leaves it as it
    // was.
    if (serverNetwork->peer.CloseConnection(guid, true, kOrderingChannel, net::LOW_PRIORITY)) ConnectionClosed();
}

// Everything of a leaving after OnPlayerDisconnect: the others are told and the slot is freed.
void FinishLeaving(int32_t slot) {
    Player& player = playerPool[slot];
    player.vehicleId = -1;
    player.joined = false;
    BitStream message;
    // Written before the record is reset, while the slot and the name still belong to the leaving
    // player.
    PlayerLeft{slot, player.name}.Write(message);
    SendOwnMessage(message, PlayerLeft::kSend, ToAllClients());
    ForgetLeavingPlayer(slot);
    // Last, because it clears used: the slot must not look free while the others are still being
    // told and his traces removed.
    ResetLeftPlayer(player);
}

// Handles endings the network reports by itself. LeavePlayer closes the connection only for a
// kick, so with the reasons passed here the count is lowered once, by the call at the end. A
// connection without a slot ended before it got one and has no gamemode event.
void HandleDisconnection(const net::Packet& packet, int32_t reason) {
    const int32_t slot = FindPlayerSlotOfConnection(packet.guid);
    if (slot >= 0) {
        LeavePlayer(slot, reason);
    } else {
        std::printf("A player disconencted with ID -1 (They probably crashed on Connect)");
        // The text has no line end, so a buffered stdout could hold it back without this.
        std::fflush(stdout);
    }
    ConnectionClosed();
}

// Checks the range only, -1 to kMaxVehicles - 1. Whether such a vehicle exists is a separate
// question, answered by VehicleInUseOrFoot.
bool IsVehicleIdOrFoot(int32_t vehicleId) { return vehicleId == -1 || (vehicleId >= 0 && vehicleId < kMaxVehicles); }

// The gamemode hears only of vehicles that exist: a state naming a free one counts as on foot.
int32_t VehicleInUseOrFoot(int32_t vehicleId) {
    return IsIdInUse(vehiclePool, vehicleId, kMaxVehicles) ? vehicleId : -1;
}

// Used twice per packet: as the base an incoming packet is read over, and as the source of the
// relay. The record holds no sentAt, so the caller must copy that across itself.
PlayerSyncData PlayerSyncFromRecord(const Player& player, int32_t playerId) {
    PlayerSyncData sync;
    sync.playerId = playerId;
    sync.pedType = player.pedType;
    sync.model = player.model;
    sync.health = player.health;
    sync.armour = player.armour;
    sync.weapon = player.weapon;
    sync.pedState = player.pedState;
    sync.parachuteState = player.parachuteState;
    sync.aiming = player.aiming;
    sync.shooting = player.shooting;
    sync.jumping = player.jumping;
    sync.x = player.position.x;
    sync.y = player.position.y;
    sync.z = player.position.z;
    sync.heading = player.heading;
    sync.quaternionX = player.quaternion.x;
    sync.quaternionY = player.quaternion.y;
    sync.quaternionZ = player.quaternion.z;
    sync.quaternionW = player.quaternion.w;
    sync.speed = player.speed;
    sync.velocityX = player.velocity.x;
    sync.velocityY = player.velocity.y;
    sync.velocityZ = player.velocity.z;
    sync.aimX = player.aimPoint.x;
    sync.aimY = player.aimPoint.y;
    sync.aimZ = player.aimPoint.z;
    sync.vehicleId = player.vehicleId;
    sync.seat = player.seat;
    return sync;
}

// The counterpart of PlayerSyncFromRecord. A new synced field needs a line in both: without this
// one the client's value is lost, without the other the relay carries the default.
void StorePlayerSync(const PlayerSyncData& sync, Player& player) {
    player.pedType = sync.pedType;
    player.model = sync.model;
    player.health = sync.health;
    player.armour = sync.armour;
    player.weapon = sync.weapon;
    player.pedState = sync.pedState;
    player.parachuteState = sync.parachuteState;
    player.aiming = sync.aiming;
    player.shooting = sync.shooting;
    player.jumping = sync.jumping;
    player.position = {sync.x, sync.y, sync.z};
    player.heading = sync.heading;
    player.quaternion = {sync.quaternionX, sync.quaternionY, sync.quaternionZ, sync.quaternionW};
    player.speed = sync.speed;
    player.velocity = {sync.velocityX, sync.velocityY, sync.velocityZ};
    player.aimPoint = {sync.aimX, sync.aimY, sync.aimZ};
    player.vehicleId = sync.vehicleId;
    player.seat = sync.seat;
}

VehicleSyncData VehicleSyncFromRecord(const Vehicle& vehicle, int32_t vehicleId) {
    VehicleSyncData sync;
    sync.vehicleId = vehicleId;
    sync.model = vehicle.model;
    sync.engineHealth = vehicle.engineHealth;
    sync.fuelTankHealth = vehicle.fuelTankHealth;
    sync.x = vehicle.position.x;
    sync.y = vehicle.position.y;
    sync.z = vehicle.position.z;
    sync.heading = vehicle.heading;
    sync.quaternionX = vehicle.quaternion.x;
    sync.quaternionY = vehicle.quaternion.y;
    sync.quaternionZ = vehicle.quaternion.z;
    sync.quaternionW = vehicle.quaternion.w;
    sync.velocityX = vehicle.velocity.x;
    sync.velocityY = vehicle.velocity.y;
    sync.velocityZ = vehicle.velocity.z;
    sync.flagA = vehicle.syncFlagA;
    sync.flagB = vehicle.syncFlagB;
    sync.engineOn = vehicle.engineOn;
    sync.stateA = vehicle.vehicleStateA;
    sync.stateB = vehicle.vehicleStateB;
    sync.state = vehicle.vehicleState;
    // Goes out but is not taken back in by StoreVehicleSync, so a driver's packet cannot change
    // the stored lock and the relay carries the server's value.
    sync.doorsLocked = vehicle.doorsLocked;
    for (int door = 0; door < VehicleSyncData::kDoorCount; ++door) sync.doors[door] = vehicle.doors[door];
    // Also the fallback when a packet ends before its driver field: the stored driver is then
    // checked against the sending connection.
    sync.driverId = vehicle.driverId;
    return sync;
}

// Copies what a driver may decide about his vehicle. The id, sentAt and doorsLocked are left out
// on purpose of the relay, which takes them from elsewhere.
void StoreVehicleSync(const VehicleSyncData& sync, Vehicle& vehicle) {
    vehicle.model = sync.model;
    vehicle.engineHealth = sync.engineHealth;
    vehicle.fuelTankHealth = sync.fuelTankHealth;
    vehicle.position = {sync.x, sync.y, sync.z};
    vehicle.heading = sync.heading;
    vehicle.quaternion = {sync.quaternionX, sync.quaternionY, sync.quaternionZ, sync.quaternionW};
    vehicle.velocity = {sync.velocityX, sync.velocityY, sync.velocityZ};
    vehicle.syncFlagA = sync.flagA;
    vehicle.syncFlagB = sync.flagB;
    vehicle.engineOn = sync.engineOn;
    vehicle.vehicleStateA = sync.stateA;
    vehicle.vehicleStateB = sync.stateB;
    vehicle.vehicleState = sync.state;
    for (int door = 0; door < VehicleSyncData::kDoorCount; ++door) vehicle.doors[door] = sync.doors[door];
    vehicle.driverId = sync.driverId;
}

// The first field of a message, which names the record the rest is read into.
bool ReadFirstInt32(const net::Packet& packet, int32_t& value) {
    // A reader of its own, so the full read that follows starts again at the beginning of the
    // payload.
    BitStream in = PayloadReader(packet.data, packet.length);
    return in.ReadInt32(value);
}

void HandlePlayerSync(const net::Packet& packet) {
    int32_t playerId = -1;
    // The id in the packet is only a claim. It counts when that player has joined on this very
    // connection; otherwise one client could move another's player.
    if (!ReadFirstInt32(packet, playerId) || FindJoinedPlayerOfConnection(playerId, packet.guid) < 0) return;
    Player& player = playerPool[playerId];

    // Fields the packet cannot hold keep the stored values.
    PlayerSyncData sync = PlayerSyncFromRecord(player, playerId);
    BitStream in = PayloadReader(packet.data, packet.length);
    // The result is not checked: a short packet is accepted and updates just the fields it holds.
    sync.Read(in);
    // Tested before anything is stored, so one bad value drops the whole packet: seat 15 passes,
    // seat 16 leaves the record untouched.
    if (!IsVehicleIdOrFoot(sync.vehicleId) || !IsSeatInRange(sync.seat)) return;

    // The old vehicle and seat must be taken before StorePlayerSync overwrites them; the exit
    // event reports them.
    const int32_t previousVehicle = VehicleInUseOrFoot(player.vehicleId);
    const int32_t previousSeat = player.seat;
    const int64_t sentAt = sync.sentAt;
    StorePlayerSync(sync, player);
    // Runs after storing, so the gamemode sees the new state. It may change the record or kick the
    // player, which is why the vehicle and used are read again below.
    OnPlayerUpdate(scriptState, playerId);
    const int32_t vehicle = VehicleInUseOrFoot(player.vehicleId);
    // One event per change: from vehicle 7 to foot gives an exit from 7, but from 7 straight to 9
    // gives only an enter for 9. If 7 was removed in between, the previous vehicle counts as -1
    // and stepping out gives no event.
    if (player.used && vehicle != previousVehicle) {
        if (vehicle == -1) {
            OnPlayerExitVehicle(scriptState, playerId, previousVehicle, previousSeat);
        } else {
            OnPlayerEnterVehicle(scriptState, playerId, vehicle, player.seat);
        }
    }
    if (!player.used) return;  // kicked by the gamemode meanwhile

    // Built anew from the record instead of reusing sync, so changes made by the gamemode in the
    // callbacks reach the other clients.
    PlayerSyncData relay = PlayerSyncFromRecord(player, playerId);
    relay.sentAt = sentAt;
    BitStream message;
    relay.Write(message);
    SendOwnMessage(message, PlayerSyncData::kSend, ToAllButSender(packet));
}

void HandleVehicleSync(const net::Packet& packet) {
    int32_t vehicleId = -1;
    if (!ReadFirstInt32(packet, vehicleId) || !IsIdInUse(vehiclePool, vehicleId, kMaxVehicles)) return;
    Vehicle& vehicle = vehiclePool[vehicleId];

    VehicleSyncData sync = VehicleSyncFromRecord(vehicle, vehicleId);
    BitStream in = PayloadReader(packet.data, packet.length);
    // Read over the stored state, so missing fields keep their values. Nothing reaches the record
    // until the driver has been checked.
    sync.Read(in, VehicleSyncForm::kClient);
    // The driver must be a joined player of the sending connection. Since his own record must also
    // name this vehicle, a vehicle state that arrives before the player state that seats him is
    // dropped.
    const int32_t driverId = FindJoinedPlayerOfConnection(sync.driverId, packet.guid);
    // Only the player whose own state puts him in this vehicle may drive it.
    if (driverId < 0 || playerPool[driverId].vehicleId != vehicleId) return;

    const int64_t sentAt = sync.sentAt;
    StoreVehicleSync(sync, vehicle);
    // The gamemode gets the driver's id, not the vehicle's, so a driving player raises this event
    // from both kinds of sync.
    OnPlayerUpdate(scriptState, driverId);
    // The callback may have removed the vehicle; a freed record must not be relayed.
    if (!vehicle.used) return;

    VehicleSyncData relay = VehicleSyncFromRecord(vehicle, vehicleId);
    relay.sentAt = sentAt;
    BitStream message;
    relay.Write(message, VehicleSyncForm::kRelay);
    SendOwnMessage(message, VehicleSyncData::kSend, ToAllButSender(packet));
}

void HandleChat(const net::Packet& packet) {
    const int32_t playerId = FindPlayerSlotOfConnection(packet.guid);
    // The speaker is found by his connection, and lines sent before the join is complete are
    // ignored.
    if (playerId < 0 || !playerPool[playerId].joined) return;
    BitStream in = PayloadReader(packet.data, packet.length);
    ChatMessage chat;
    if (!chat.Read(in, kChatTextKeep)) return;
    // The gamemode gets the text as a C string; the clients get the same, up to its first zero.
    chat.text.resize(std::strlen(chat.text.c_str()));

    // A line starting with a slash goes only to OnPlayerCommand, handled or not, and never appears
    // as chat. An empty line counts as an ordinary message.
    if (!chat.text.empty() && chat.text[0] == '/') {
        if (OnPlayerCommand(scriptState, playerId, chat.text.c_str()) == 0) {
            SendCall(rpc::SendMessageToPlayer{"Unknown command"}, ToSender(packet), net::LOW_PRIORITY,
                     net::RELIABLE_SEQUENCED);
        }
        return;
    }
    // A return of 0 asks for the default line; any other value means the gamemode dealt with the
    // text and nothing is sent here. "hi" from a player named Guest becomes "~b~Guest:~w~ hi".
    if (OnPlayerMessage(scriptState, playerId, chat.text.c_str()) == 0) {
        const std::string line = "~b~" + GetPlayerNameByGuid(packet.guid) + ":~w~ " + chat.text;
        SendCall(rpc::SendMessageToPlayer{line}, ToAllClients(), net::LOW_PRIORITY, net::RELIABLE_SEQUENCED);
    }
}

// A packet nobody here knows is only logged: passing it on would let any client put words
// into the server's mouth. A flood of them gets a count instead of a line each.
void HandleUnknownPacket(const net::Packet& packet) {
    size_t length = 0;
    while (length < packet.length && length < kEchoKeep && packet.data[length] != 0) ++length;
    // An empty packet comes without any data at all.
    if (length > 0) std::memcpy(serverNetwork->echoText, packet.data, length);
    // Set even for an empty packet, so the buffer holds an empty string then and not the text of
    // an earlier packet.
    serverNetwork->echoText[length] = '\0';
    // Comes after the copy, so echoText follows the latest unknown packet even when its line is
    // withheld.
    if (!UnknownPacketGetsALine()) return;

    std::string shown;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = packet.data[i];
        // Only printable ASCII is shown as it is. The backslash is escaped too, as \x5c, so an
        // escape in the output can't be confused with text the packet contained.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            // Takes four characters and the zero: a line feed becomes \x0a and cannot start a new
            // console line. With c unsigned, byte 255 prints as ff.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    std::printf("Dropped unknown packet %u from %s: %s\n", serverNetwork->packetId,
                packet.systemAddress.ToString().c_str(), shown.c_str());
}


// Messages the network dropped for being on the bulk channel without being the file
// transfer's: told as the unknown packets are, a line each report until the period's lines are
// used up.
void CountUnknownOnBulk(const net::ConnectionFlood& sender) {
    // Must come before the next test, which uses up one of the period's lines; connections with
    // nothing to tell would otherwise spend them.
    if (sender.unknownOnBulk == 0) return;
    if (!UnknownPacketGetsALine()) {
        // One less, because UnknownPacketGetsALine has already counted one: for 5 dropped packets
        // it adds 1 and this adds 4.
        dropTally.unknownUntold += sender.unknownOnBulk - 1;
        return;
    }
    std::printf("Dropped %llu unknown packets on the bulk channel from %s.\n",
                static_cast<unsigned long long>(sender.unknownOnBulk), sender.address.ToString().c_str());
}

// A flooder with a slot leaves as a kicked player, so the gamemode and the other clients hear of
// it. One without a slot just has his connection closed.
void KickFlooder(const net::ConnectionFlood& flooder) {
    const int32_t slot = FindPlayerSlotOfConnection(flooder.guid);
    std::printf("Kicked %s for flooding.\n", flooder.address.ToString().c_str());
    if (slot >= 0) {
        DropPlayer(slot);
    } else {
        CloseByServer(flooder.guid);
    }
}

// Takes what the network dropped; kicks who flooded too long; tells the rest at most once a
// period.
void ReportDrops() {
    // Taken on every pass, also when nothing will be printed, so a kick does not wait for the
    // reporting period.
    const net::FloodReport report = serverNetwork->peer.TakeFloodReport();
    DropTally& tally = dropTally;
    tally.queueFull += report.queueFull;
    for (const net::ConnectionFlood& flooder : report.connections) {
        tally.overLimits += flooder.dropped;
        if (flooder.dropped > tally.worstDropped) {
            tally.worstDropped = flooder.dropped;
            tally.worst = flooder.address;
        }
        CountUnknownOnBulk(flooder);
        if (flooder.kick) KickFlooder(flooder);
    }
    const int64_t now = ClockMilliseconds();
    // The first drops are told at once. After a report at 50,000 ms the next can come at 60,000
    // ms; until then the tally keeps adding up and nothing is lost.
    if (tally.Empty() || (dropReported && now - lastDropReport < kDropReportMilliseconds)) return;
    if (tally.overLimits > 0) {
        std::printf("Flood: dropped %llu messages over the limits, most from %s.\n",
                    static_cast<unsigned long long>(tally.overLimits), tally.worst.ToString().c_str());
    }
    if (tally.queueFull > 0) {
        std::printf("Flood: dropped %llu messages because the server fell behind.\n",
                    static_cast<unsigned long long>(tally.queueFull));
    }
    if (tally.unknownUntold > 0) {
        std::printf("Dropped %llu more unknown packets.\n", static_cast<unsigned long long>(tally.unknownUntold));
    }
    // Cleared only when a report was made, so each report covers what came since the one before.
    tally = DropTally{};
    lastDropReport = now;
    dropReported = true;
}

}  // namespace

void HandleServerPacket(net::Packet& packet) {
    ServerNetwork& network = *serverNetwork;
    network.packetId = GetPacketIdentifier(&packet);
    // A lambda, so the address is turned into text only in the cases that print it.
    const auto address = [&packet] { return packet.systemAddress.ToString(); };
    switch (network.packetId) {
        case net::ID_CONNECTED_PING:
        case net::ID_UNCONNECTED_PING:
            std::printf("Ping from %s\n", address().c_str());
            break;
        case net::ID_NEW_INCOMING_CONNECTION:
            std::printf("Incoming connection (IP|PORT: %s - GUID: %s)\n", address().c_str(),
                        packet.guid.ToString().c_str());
            network.lastIncoming = packet.systemAddress;
            // The connection has no player slot yet; a join request has to follow.
            ++connectionCount;
            AnnounceToMasterList();
            break;
        case net::ID_DISCONNECTION_NOTIFICATION:
            std::printf("ID_DISCONNECTION_NOTIFICATION from %s\n", address().c_str());
            // Shares its path with a lost connection; only the reason given to the gamemode
            // differs.
            HandleDisconnection(packet, DISCONNECT_CLOSED);
            break;
        case net::ID_CONNECTION_LOST:
            std::printf("ID_CONNECTION_LOST from %s\n", address().c_str());
            HandleDisconnection(packet, DISCONNECT_LOST);
            break;
        case net::ID_INCOMPATIBLE_PROTOCOL_VERSION:
            std::printf("ID_INCOMPATIBLE_PROTOCOL_VERSION\n");
            break;
        case ID_PLAYER_JOIN:
            HandlePlayerJoin(packet);
            break;
        case ID_PLAYER_SYNC:
            HandlePlayerSync(packet);
            break;
        case ID_VEHICLE_SYNC:
            HandleVehicleSync(packet);
            break;
        case ID_CHAT_MESSAGE:
            HandleChat(packet);
            break;
        default:
            HandleUnknownPacket(packet);
            break;
    }
}

ServerNetwork::ServerNetwork() {
    for (net::SocketDescriptor& socket : sockets) socket = net::SocketDescriptor{};
}

bool IsSeatInRange(int32_t seat) { return seat >= kLowestSeat && seat <= kHighestSeat; }

// Searches all slots in order and also finds a player who has not finished joining, so callers
// that need a joined one must check that themselves.
int32_t FindPlayerSlotOfConnection(net::Guid guid) {
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
        if (playerPool[slot].used && playerPool[slot].guid == guid) return slot;
    }
    return -1;
}

// Checks a claimed id instead of searching for one: it returns the same id or -1, so callers can
// simply test for a negative result.
int32_t FindJoinedPlayerOfConnection(int32_t playerId, net::Guid guid) {
    if (!IsIdInUse(playerPool, playerId)) return -1;
    const Player& player = playerPool[playerId];
    return player.joined && player.guid == guid ? playerId : -1;
}

// With the guid unassigned, the address alone picks the recipient; false means it is sent to him
// and nobody else.
SendTarget ToSender(const net::Packet& packet) {
    return {net::AddressOrGuid(net::UNASSIGNED_GUID, packet.systemAddress), false};
}

// With broadcast set, the address names the one connection to leave out.
SendTarget ToAllButSender(const net::Packet& packet) {
    return {net::AddressOrGuid(net::UNASSIGNED_GUID, packet.systemAddress), true};
}

// Does nothing before the network has started, so a leaving can run without one.
void SendOwnMessage(const BitStream& message, SendInfo delivery, const SendTarget& target) {
    if (serverNetwork == nullptr || !serverNetwork->started) return;
    serverNetwork->peer.Send(&message, delivery.priority, delivery.reliability, kOrderingChannel, target.recipient,
                             target.broadcast);
}

// A connection may already hold a slot when it is refused; it then takes the full leaving path so
// the slot is freed as well.
void RefuseConnection(net::Guid guid) {
    const int32_t slot = FindPlayerSlotOfConnection(guid);
    if (slot >= 0) {
        LeavePlayer(slot, DISCONNECT_KICKED);
    } else {
        CloseByServer(guid);
    }
}

bool StartServerNetwork() {
    const ServerConfig& config = *serverConfig;
    // Only an empty port text stops the start. Text that is no number passes here and becomes port
    // 0.
    if (config.maxplayers <= 0 || config.port.empty()) return false;
    ServerNetwork& network = *serverNetwork;
    const uint16_t port = PortNumber(config.port);
    // IPv4 must stay first in the array: the second start attempt passes a count of 1 and so uses
    // this entry alone.
    network.sockets[0].port = port;
    network.sockets[0].socketFamily = net::FAMILY_IPV4;
    network.sockets[1].port = port;
    network.sockets[1].socketFamily = net::FAMILY_IPV6;
    for (net::SocketDescriptor& socket : network.sockets) {
        std::snprintf(socket.hostAddress, sizeof socket.hostAddress, "%s", config.bindip.c_str());
    }

    const unsigned maxConnections = static_cast<unsigned>(config.maxplayers);
    // The second call runs only if the first failed, for instance on a system without IPv6.
    if (network.peer.Startup(maxConnections, network.sockets, 2) != net::RAKNET_STARTED &&
        network.peer.Startup(maxConnections, network.sockets, 1) != net::RAKNET_STARTED) {
        LOG(ERROR) << "The server could not open UDP port " << port << ": " << network.peer.GetStartupErrorText();
        std::printf("Server failed to start.  Terminating.\n");
        std::fflush(stdout);
        std::exit(1);
    }
    // Port 0 or a port text that is no number leave the choice to the system: say which it took.
    LOG(INFO) << "Listening on UDP port " << network.peer.GetMyBoundAddress().port;
    network.peer.SetMaximumIncomingConnections(maxConnections);
    // A configured password shorter than ten characters must not be read past its end.
    const PaddedPassword password = PadPassword(config.password);
    // Always the full fixed length, whatever the length of the configured password; the padded
    // copy supplies those bytes.
    network.peer.SetIncomingPassword(password.bytes, static_cast<int>(kPasswordLength));
    network.peer.SetTimeoutTime(kConnectionTimeoutMilliseconds, net::UNASSIGNED_SYSTEM_ADDRESS);
    net::IncomingLimits limits;
    // These casts rely on values that are not negative: -1 would turn into 4294967295 instead of
    // switching the limit off.
    limits.messagesPerSecond = static_cast<uint32_t>(config.messagespersecond);
    limits.reliablePerSecond = static_cast<uint32_t>(config.reliablepersecond);
    limits.bulkPerSecond = static_cast<uint32_t>(config.bulkpersecond);
    limits.kickAfterSeconds = static_cast<uint32_t>(config.floodkickseconds);
    limits.pendingPerAddress = static_cast<uint32_t>(config.pendingperaddress);
    limits.queuedMessages = kIncomingQueueLimit;
    network.peer.SetIncomingLimits(limits);
    // Set last, since sending, receiving and closing all wait for this flag; by then the password
    // and the limits are in place.
    network.started = true;
    return true;
}

void ReceiveServerPackets() {
    // Before the test for a started network, so a server without one still idles here instead of
    // spinning.
    SleepMilliseconds(kPacketWaitMilliseconds);
    if (serverNetwork == nullptr || !serverNetwork->started) return;
    ServerNetwork& network = *serverNetwork;
    const auto start = std::chrono::steady_clock::now();
    for (int handled = 0; handled < kPassPacketBudget; ++handled) {
        // The first packet is exempt from the time test, so every pass makes some progress.
        if (handled > 0 && std::chrono::steady_clock::now() - start >= kPassTimeBudget) break;
        network.packet = network.peer.Receive();
        if (network.packet == nullptr) break;
        HandleServerPacket(*network.packet);
        // The packet goes back to the peer here, so a handler must copy whatever it wants to keep
        // from its data.
        network.peer.DeallocatePacket(network.packet);
        network.packet = nullptr;
    }
    // Runs even when no packet was waiting, since drops and due kicks are gathered apart from the
    // queue.
    ReportDrops();
}

void LeavePlayer(int32_t playerId, int32_t reason) {
    // The leaving flag stops a second run from inside the callback; the slot is still in use at
    // that point, so the first test alone would let it through.
    if (!IsIdInUse(playerPool, playerId) || leaving[playerId]) return;
    leaving[playerId] = true;
    // Called while the record is still complete, so the gamemode can read the player's name, money
    // and score.
    OnPlayerDisconnect(scriptState, playerId, reason);
    if (reason == DISCONNECT_KICKED && serverNetwork != nullptr && serverNetwork->started) {
        // Needed only for a kick, as the other reasons come from connections that have already
        // ended. It also lowers the connection count, which HandleDisconnection does in those
        // cases.
        CloseByServer(playerPool[playerId].guid);
    }
    FinishLeaving(playerId);
    // Cleared only after the slot is free, so the next player to get it starts with a clear flag.
    leaving[playerId] = false;
}

void DropPlayer(int32_t playerId) { LeavePlayer(playerId, DISCONNECT_KICKED); }

// The range is tested first because the id indexes the array; an id out of range is simply not
// leaving.
bool IsPlayerLeaving(int32_t playerId) { return playerId >= 0 && playerId < kMaxPlayers && leaving[playerId]; }
