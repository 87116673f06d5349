#pragma once
// Vehicles that other players drive: each relayed state is stored in the vehicle's record and
// applied once, on the next pass, moving the vehicle over the same window as the remote peds
// and mirroring its health, horn, engine, lock, state values and doors. The vehicle the local
// player drives is never moved by relays.

#include <cstdint>

#include "entity_tables.h"
#include "net/net_types.h"

class LocalPlayer;

// ID_VEHICLE_SYNC as the server relays it.
void ReadVehicleSync(const net::Packet& packet);
// One pass over the vehicles up to and including the vehicle mark.
void UpdateRemoteVehicles(const TableBounds& bounds, const LocalPlayer& player);
// Applies the vehicle's last state.
void UpdateRemoteVehicle(int32_t id);
void ApplyVehicleDoors(int32_t id);
void ResetVehicleDoor(int32_t vehicle, int32_t door);
