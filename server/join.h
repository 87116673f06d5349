#pragma once
// The join handshake: the version check, the player's slot, the present world for the newcomer
// and the reply; then the six named calls that clients make to the server.

#include <cstdint>

#include "net/net_types.h"
#include "pools.h"
#include "rpc_catalogue.h"
#include "script/script_host.h"

// ID_PLAYER_JOIN from a client.
void HandlePlayerJoin(const net::Packet& packet);

// "SetPlayerMaxNickDrawDistance" with the player's name-tag distance, to that player.
void SendNickDrawDistance(int32_t playerId);
// The present world, to the newcomer only.
void SendPedLooksToPlayer(int32_t newcomerId);
void SendObjectsToPlayer(int32_t newcomerId);
void SendVehiclesToPlayer(int32_t newcomerId);
void SendAttachmentsToPlayer(int32_t newcomerId);
void SendAttachmentToPlayer(int32_t playerId, int32_t kind, int32_t id, const Attachment& attachment);
// "AttachToEntity" for the entity of that kind and id with its attachment block.
rpc::AttachToEntity AttachToEntityCall(int32_t kind, int32_t id, const Attachment& attachment);

// "CreateVehicle" from the vehicle's record.
rpc::CreateVehicle CreateVehicleCall(int32_t vehicleId, const Vehicle& vehicle);

// A vehicle's stored looks as the join and the respawn re-creation both send them: livery,
// the two paint colours, the two custom colours (each only when set).
void SendVehicleColours(int32_t vehicleId, const Vehicle& vehicle, const SendTarget& target);
// Every mod type with an index other than 0, and every extra that is present.
void SendVehicleMods(int32_t vehicleId, const Vehicle& vehicle, const SendTarget& target);
void SendVehicleExtras(int32_t vehicleId, const Vehicle& vehicle, const SendTarget& target);

// The six slots clients call; main registers them once the named-call plug-in is attached.
void RegisterServerRpcSlots();
