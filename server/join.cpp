/*
 * Takes a client from its join request into the game. HandlePlayerJoin gives the connection a slot
 * in playerPool, sends it the world as the pools hold it and ends with the join reply. The
 * client's PlayerConnect call then marks that slot as joined and runs the gamemode's
 * OnPlayerConnect. The other call handlers pass a client's report to the gamemode once its player
 * has joined, and for vehicles the gamemode's answer can undo the action. The Send functions read
 * the shared pools and leave them unchanged.
 */
#include "join.h"

#include <cstdio>

#include "script/callbacks.h"
#include "protocol.h"
#include "rpc_catalogue.h"
#include "server_config.h"
#include "server_network.h"

namespace {

constexpr char kWrongVersionText[] = "~r~Require version ~g~0.1b RC3-1";
// Bounds the mod types a newcomer is told of: 0 to 47. An entry of a vehicle's mods outside that
// range is not sent.
constexpr int32_t kModTypeCount = 48;

// All four parts zero stands for "no quaternion given", as that is no rotation at all. One part
// that differs is enough: (0, 0, 0, 1) counts as set, while -0.0 still equals 0.
bool IsQuaternionSet(const Quaternion& q) {
    // A NaN compares unequal to 0 and so counts as set.
    return !(q.x == 0.0f) || !(q.y == 0.0f) || !(q.z == 0.0f) || !(q.w == 0.0f);
}

// Built from serverConfig anew for each reply, so a repeated request is answered with the settings
// of that moment. It goes to the sender of the packet, the connection that asked.
void SendJoinReply(int32_t playerId, const net::Packet& packet) {
    const ServerConfig& config = *serverConfig;
    JoinReply reply;
    reply.playerId = playerId;
    reply.hour = config.hour;
    reply.minute = config.minute;
    reply.clockFrozen = config.freeze;
    reply.weather = config.weather;
    reply.day = config.day;
    reply.month = config.month;
    reply.year = config.year;
    BitStream message;
    reply.Write(message);
    SendOwnMessage(message, JoinReply::kSend, ToSender(packet));
}

// Reads a slot call's payload; the call counts only from a player who joined on the calling
// connection.
template <class Call>
bool ReadCallOfJoinedPlayer(BitStream* payload, const net::Packet* packet, Call& call) {
    // The order matters: && stops at the first failure, so a null payload is never read and
    // call.player is looked up only after it has been filled. The player id is what the client
    // claims; the lookup by guid ties it to the connection, and a negative result refuses the
    // call.
    return payload != nullptr && packet != nullptr && ReadRpcPayload(*payload, call) &&
           FindJoinedPlayerOfConnection(call.player, packet->guid) >= 0;
}

// These three test the range alone. An id that passes may name an empty slot, for example when the
// pickup was removed while the call was on its way.
bool IsPickupId(int32_t id) { return id >= 0 && id < kMaxPickups; }
bool IsCheckpointId(int32_t id) { return id >= 0 && id < kMaxCheckpoints; }
bool IsVehicleId(int32_t id) { return id >= 0 && id < kMaxVehicles; }

// Cannot use ReadCallOfJoinedPlayer, because joined is still false here; it makes its own test
// that the slot is in use and belongs to the calling connection.
void RpcPlayerConnect(BitStream* payload, net::Packet* packet) {
    rpc::PlayerConnect call;
    if (payload == nullptr || packet == nullptr || !ReadRpcPayload(*payload, call)) return;
    const int32_t playerId = call.player;
    // Once per join: a repeated call from a joined player changes nothing.
    if (!IsIdInUse(playerPool, playerId) || playerPool[playerId].guid != packet->guid ||
        playerPool[playerId].joined) {
        return;
    }
    // Set before the callback, so that whatever the gamemode does in OnPlayerConnect already finds
    // the player joined.
    playerPool[playerId].joined = true;
    OnPlayerConnect(scriptState, playerId);
    if (!playerPool[playerId].used) return;  // kicked by the gamemode meanwhile

    const SendTarget newcomer = ToPlayer(playerId);
    // Runs after OnPlayerConnect, so the values sent include what the gamemode changed there, such
    // as a new name. The newcomer's own slot is not skipped, and players who hold a slot but have
    // not joined yet are covered too.
    for (int32_t other = 0; other < kMaxPlayers; ++other) {
        const Player& player = playerPool[other];
        if (!player.used) continue;
        if (player.defaultBlipRemoved) SendCall(rpc::RemoveDefaultBlipForPlayer{other}, newcomer);
        SendCall(rpc::SetPlayerWetness{other, player.wetness}, newcomer);
        SendCall(rpc::SetPlayerName{other, player.name}, newcomer);
    }
}

void RpcOnPlayerPickUpPickup(BitStream* payload, net::Packet* packet) {
    rpc::OnPlayerPickUpPickup call;
    if (!ReadCallOfJoinedPlayer(payload, packet, call) || !IsPickupId(call.pickup)) return;
    OnPlayerPickUpPickup(scriptState, call.player, call.pickup);
}

void RpcOnPlayerEnterCheckpoint(BitStream* payload, net::Packet* packet) {
    rpc::OnPlayerEnterCheckpoint call;
    if (!ReadCallOfJoinedPlayer(payload, packet, call) || !IsCheckpointId(call.checkpoint)) return;
    OnPlayerEnterCheckpoint(scriptState, call.player, call.checkpoint);
}

void RpcOnPlayerExitCheckpoint(BitStream* payload, net::Packet* packet) {
    rpc::OnPlayerExitCheckpoint call;
    if (!ReadCallOfJoinedPlayer(payload, packet, call) || !IsCheckpointId(call.checkpoint)) return;
    OnPlayerExitCheckpoint(scriptState, call.player, call.checkpoint);
}

void RpcOnPlayerEnteringVehicle(BitStream* payload, net::Packet* packet) {
    rpc::OnPlayerEnteringVehicle call;
    if (!ReadCallOfJoinedPlayer(payload, packet, call)) return;
    // An entering call may carry vehicle -1, which reaches the gamemode as it is; the exiting
    // handler accepts no such value. The seat is checked in both.
    if (!(call.vehicle == -1 || IsVehicleId(call.vehicle)) || !IsSeatInRange(call.seat)) return;
    // A 0 from the gamemode refuses the entry: the player is told to drop his tasks, which stops
    // him from getting in. Any other answer sends nothing.
    if (OnPlayerEnteringVehicle(scriptState, call.player, call.vehicle, call.seat) == 0) {
        SendCall(rpc::ClearTasks{call.player}, ToPlayer(call.player), net::HIGH_PRIORITY, net::RELIABLE_SEQUENCED);
    }
}

void RpcOnPlayerExitingVehicle(BitStream* payload, net::Packet* packet) {
    rpc::OnPlayerExitingVehicle call;
    if (!ReadCallOfJoinedPlayer(payload, packet, call)) return;
    if (!IsVehicleId(call.vehicle) || !IsSeatInRange(call.seat)) return;
    // The slot is tested again after the callback, because the gamemode may have kicked the player
    // in it; the seat read below would then come from a slot no longer his. The callback has to
    // stay on the left of the && for this.
    if (OnPlayerExitingVehicle(scriptState, call.player, call.vehicle, call.seat) == 0 &&
        IsIdInUse(playerPool, call.player)) {
        // Back into the seat his own state last reported, whatever the call carried.
        SendCall(rpc::PutPlayerInVehicle{call.player, call.vehicle, playerPool[call.player].seat},
                 ToPlayer(call.player));
    }
}

}  // namespace

void HandlePlayerJoin(const net::Packet& packet) {
    BitStream in = PayloadReader(packet.data, packet.length);
    JoinRequest request;
    // Read whole, so that the cap sees whether its cut would split a character.
    request.Read(in);

    // Tested before a slot is looked up or taken, so a client with another version never uses one
    // up.
    if (request.version != kProtocolVersion) {
        // Sent ahead of the refusal, while there is still a connection to carry it, and to the
        // packet's sender, as no player id is known at this point.
        SendCall(rpc::ShowMessageToPlayer{kWrongVersionText}, ToSender(packet), net::HIGH_PRIORITY,
                 net::RELIABLE_SEQUENCED);
        RefuseConnection(packet.guid);
        return;
    }

    // The client repeats its request until answered. The world and the first reply are already
    // on their way to it, reliably and in order, so a repeat gets the reply alone, and none once
    // the player has joined: sending the world again would let a client multiply its requests
    // into thousands of calls each.
    const int32_t heldSlot = FindPlayerSlotOfConnection(packet.guid);
    if (heldSlot >= 0) {
        if (!playerPool[heldSlot].joined) SendJoinReply(heldSlot, packet);
        return;
    }
    const int32_t playerId = AddPlayer(CapPlayerName(request.name), packet.guid);
    if (playerId < 0) {
        std::printf("No free player slot for %s; connection closed.\n", packet.systemAddress.ToString().c_str());
        RefuseConnection(packet.guid);
        return;
    }

    // The name is read back from the pool rather than from the request, so clients get it as the
    // server holds it, after the cap.
    SendCall(rpc::SetPlayerName{playerId, playerPool[playerId].name}, ToAllClients());
    SendNickDrawDistance(playerId);
    SendPedLooksToPlayer(playerId);
    SendObjectsToPlayer(playerId);
    SendVehiclesToPlayer(playerId);
    // Attachments name their entities by id, so they follow the calls that create the objects and
    // vehicles. The reply goes last: with ordered delivery the client has the world before it
    // learns its player id.
    SendAttachmentsToPlayer(playerId);
    SendJoinReply(playerId, packet);
}

void SendNickDrawDistance(int32_t playerId) {
    // An id without a player is dropped before the pool is read.
    if (!IsIdInUse(playerPool, playerId)) return;
    SendCall(rpc::SetPlayerMaxNickDrawDistance{playerId, playerPool[playerId].nickDrawDistance}, ToPlayer(playerId));
}

// Tells the newcomer how the other players look, set or not, so the number of calls per player is
// fixed: one per component, face feature and prop, two per head overlay, and four more for blend,
// eyes, hair and visibility. His own looks are left out.
void SendPedLooksToPlayer(int32_t newcomerId) {
    const SendTarget newcomer = ToPlayer(newcomerId);
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        const Player& p = playerPool[i];
        if (!p.used || i == newcomerId) continue;
        for (int32_t c = 0; c < kPedComponentCount; ++c) {
            const PedComponent& part = p.components[c];
            SendCall(rpc::SetPedComponentVariation{i, c, part.drawable, part.texture, part.palette}, newcomer);
        }
        const HeadBlend& blend = p.headBlend;
        SendCall(rpc::SetPedHeadBlend{i, blend.shapeFirst, blend.shapeSecond, blend.shapeThird, blend.skinFirst,
                                      blend.skinSecond, blend.skinThird, blend.shapeMix, blend.skinMix,
                                      blend.thirdMix},
                 newcomer);
        SendCall(rpc::SetPedEyeColor{i, p.eyeColor}, newcomer);
        for (int32_t o = 0; o < kHeadOverlayCount; ++o) {
            const HeadOverlay& overlay = p.headOverlays[o];
            SendCall(rpc::SetPedHeadOverlay{i, o, overlay.index, overlay.opacity}, newcomer);
            SendCall(rpc::SetPedHeadOverlayColor{i, o, overlay.colorType, overlay.color, overlay.secondColor},
                     newcomer);
        }
        SendCall(rpc::SetPedHairColor{i, p.hairColor, p.hairHighlightColor}, newcomer);
        for (int32_t f = 0; f < kFaceFeatureCount; ++f) {
            SendCall(rpc::SetPedFaceFeature{i, f, p.faceFeatures[f]}, newcomer);
        }
        for (int32_t prop = 0; prop < kPedPropCount; ++prop) {
            SendCall(rpc::SetPedProp{i, prop, p.props[prop].drawable, p.props[prop].texture}, newcomer);
        }
        SendCall(rpc::SetPlayerVisible{i, p.visible}, newcomer);
    }
}

void SendObjectsToPlayer(int32_t newcomerId) {
    const SendTarget newcomer = ToPlayer(newcomerId);
    for (int32_t id = 0; id < kMaxObjects; ++id) {
        const Object& object = objectPool[id];
        if (!object.used) continue;
        SendCall(rpc::CreateObject{id, object.model, object.position.x, object.position.y, object.position.z,
                                   object.rotation.x, object.rotation.y, object.rotation.z, object.objectFlag},
                 newcomer);
        // CreateObject has already carried the rotation as three angles; the quaternion follows
        // only when one was set, and after the creation, since it names the object by id.
        if (IsQuaternionSet(object.quaternion)) {
            const Quaternion& q = object.quaternion;
            SendCall(rpc::SetObjectQuaternion{id, q.x, q.y, q.z, q.w}, newcomer);
        }
        SendCall(rpc::SetLodDistance{ENTITY_OBJECT, id, object.lodDistance}, ToAllClients());
    }
}

// The values are matched to the call's fields by position alone. Two floats swapped here, such as
// y and z, would still compile, so a change to the call's fields must be repeated in this list.
rpc::CreateVehicle CreateVehicleCall(int32_t vehicleId, const Vehicle& vehicle) {
    return {vehicleId,          vehicle.modelName,      vehicle.position.x,   vehicle.position.y,
            vehicle.position.z, vehicle.heading,        vehicle.primaryColor, vehicle.secondaryColor,
            vehicle.respawnEnabled, vehicle.respawnDelay};
}

// Sends only what differs from a plain vehicle, whose two colours CreateVehicle has already
// carried. A custom RGB colour wins over a paint type: with paint type 3 and customPrimary set,
// the first test fails and only the RGB call goes out for part 1. Part 1 is the primary colour and
// part 2 the secondary, each decided on its own. Livery -1 means none was chosen.
void SendVehicleColours(int32_t id, const Vehicle& vehicle, const SendTarget& target) {
    if (vehicle.livery != -1) SendCall(rpc::SetVehicleLivery{id, vehicle.livery}, target);
    if (vehicle.primaryPaintType != 0 && !vehicle.customPrimary) {
        SendCall(rpc::SetVehicleColor{id, 1, vehicle.primaryPaintType, vehicle.primaryColor}, target);
    }
    if (vehicle.secondaryPaintType != 0 && !vehicle.customSecondary) {
        SendCall(rpc::SetVehicleColor{id, 2, vehicle.secondaryPaintType, vehicle.secondaryColor}, target);
    }
    if (vehicle.customPrimary) {
        const ColorRgb& rgb = vehicle.customPrimaryRgb;
        SendCall(rpc::SetVehicleCustomColor{id, 1, rgb.red, rgb.green, rgb.blue}, target);
    }
    if (vehicle.customSecondary) {
        const ColorRgb& rgb = vehicle.customSecondaryRgb;
        SendCall(rpc::SetVehicleCustomColor{id, 2, rgb.red, rgb.green, rgb.blue}, target);
    }
}

void SendVehicleMods(int32_t id, const Vehicle& vehicle, const SendTarget& target) {
    for (int32_t type = 0; type < kModTypeCount; ++type) {
        // Uses find because the vehicle is const and operator[] would add entries. A missing type
        // and a stored 0 are treated alike: nothing is sent.
        const auto mod = vehicle.mods.find(type);
        if (mod != vehicle.mods.end() && mod->second != 0) SendCall(rpc::SetVehicleMod{id, type, mod->second}, target);
    }
}

void SendVehicleExtras(int32_t id, const Vehicle& vehicle, const SendTarget& target) {
    for (int32_t extra = 0; extra < kVehicleExtraCount; ++extra) {
        // An extra that is present but off is sent as well, so the newcomer switches it off; for
        // one that is not present nothing is said.
        if (vehicle.extras[extra].present) SendCall(rpc::SetVehicleExtra{id, extra, vehicle.extras[extra].on}, target);
    }
}

void SendVehiclesToPlayer(int32_t newcomerId) {
    const SendTarget newcomer = ToPlayer(newcomerId);
    for (int32_t id = 0; id < kMaxVehicles; ++id) {
        const Vehicle& vehicle = vehiclePool[id];
        if (!vehicle.used) continue;
        // Must come first for each vehicle, as the calls after it refer to the vehicle by this id.
        SendCall(CreateVehicleCall(id, vehicle), newcomer);
        SendVehicleColours(id, vehicle, newcomer);
        SendCall(rpc::SetVehicleNumberPlate{id, vehicle.numberPlate}, newcomer);
        SendCall(rpc::SetVehiclePlate{id, vehicle.plateType}, newcomer);
        SendVehicleMods(id, vehicle, newcomer);
        SendVehicleExtras(id, vehicle, newcomer);
        SendCall(rpc::SetVehcicleEngineHealth{id, vehicle.engineHealth}, newcomer);
        SendCall(rpc::SetVehicleFuelTankHealth{id, vehicle.fuelTankHealth}, newcomer);
        if (vehicle.doorsLocked != 0) SendCall(rpc::SetVehicleDoorsLockedForPlayer{id, vehicle.doorsLocked}, newcomer);
        // engineStateSet decides whether a call is sent, engineOn what it says. An engine that was
        // switched off on purpose is therefore reported too; only -1 stays silent.
        if (vehicle.engineStateSet != -1) SendCall(rpc::SetVehicleEngineState{id, vehicle.engineOn}, newcomer);
    }
}

// Filled by position like CreateVehicleCall. kind and id name the attached entity, targetKind and
// targetId what it hangs on.
rpc::AttachToEntity AttachToEntityCall(int32_t kind, int32_t id, const Attachment& a) {
    return {kind,       id,         a.targetKind, a.targetId, a.intParam1, a.offset.x, a.offset.y, a.offset.z,
            a.rotation.x, a.rotation.y, a.rotation.z, a.flag1,   a.flag2,    a.intParam2, a.flag3};
}

void SendAttachmentToPlayer(int32_t playerId, int32_t kind, int32_t id, const Attachment& attachment) {
    SendCall(AttachToEntityCall(kind, id, attachment), ToPlayer(playerId));
}

void SendAttachmentsToPlayer(int32_t newcomerId) {
    // Works on any pool whose entries have used and attachment. The kind must match the pool,
    // since ids repeat between pools: vehicle 5 and object 5 are different entities.
    auto sendPool = [newcomerId](const auto& pool, int32_t count, int32_t kind) {
        for (int32_t id = 0; id < count; ++id) {
            if (pool[id].used && pool[id].attachment.IsPresent()) {
                SendAttachmentToPlayer(newcomerId, kind, id, pool[id].attachment);
            }
        }
    };
    sendPool(vehiclePool, kMaxVehicles, ENTITY_VEHICLE);
    sendPool(playerPool, kMaxPlayers, ENTITY_PLAYER);
    sendPool(objectPool, kMaxObjects, ENTITY_OBJECT);
    sendPool(pickupPool, kMaxPickups, ENTITY_PICKUP);
}

// Needs serverNetwork to be set. Nothing in the compiler ties a name to its handler, so each line
// must pair a call type's name with the handler that reads that same type; a mix-up would read the
// payload as another call.
void RegisterServerRpcSlots() {
    net::Rpc& rpc = serverNetwork->rpc;
    rpc.RegisterSlot(rpc::PlayerConnect::info.name, RpcPlayerConnect);
    rpc.RegisterSlot(rpc::OnPlayerPickUpPickup::info.name, RpcOnPlayerPickUpPickup);
    rpc.RegisterSlot(rpc::OnPlayerEnterCheckpoint::info.name, RpcOnPlayerEnterCheckpoint);
    rpc.RegisterSlot(rpc::OnPlayerExitCheckpoint::info.name, RpcOnPlayerExitCheckpoint);
    rpc.RegisterSlot(rpc::OnPlayerEnteringVehicle::info.name, RpcOnPlayerEnteringVehicle);
    rpc.RegisterSlot(rpc::OnPlayerExitingVehicle::info.name, RpcOnPlayerExitingVehicle);
}
