#pragma once
// The server's vehicles: made, removed and changed on every client by their id.

#include <cstdint>

#include "rpc_catalogue.h"

// The model of a vehicle whose own model the game does not know.
inline constexpr char kFallbackVehicleModel[] = "dilettante";

void OnCreateVehicle(const rpc::CreateVehicle& call);
void OnRemoveVehicle(const rpc::RemoveVehicle& call);
void OnSetVehicleColor(const rpc::SetVehicleColor& call);
void OnSetVehicleCustomColor(const rpc::SetVehicleCustomColor& call);
void OnSetVehicleNumberPlate(const rpc::SetVehicleNumberPlate& call);
void OnSetVehicleMod(const rpc::SetVehicleMod& call);
void OnSetVehcicleEngineHealth(const rpc::SetVehcicleEngineHealth& call);
void OnSetVehicleFuelTankHealth(const rpc::SetVehicleFuelTankHealth& call);
void OnSetVehicleEngineState(const rpc::SetVehicleEngineState& call);
void OnSetVehicleDoorsLockedForPlayer(const rpc::SetVehicleDoorsLockedForPlayer& call);
void OnSetVehicleLivery(const rpc::SetVehicleLivery& call);
void OnSetVehicleExtra(const rpc::SetVehicleExtra& call);
void OnSetVehiclePlate(const rpc::SetVehiclePlate& call);

// Deletes the vehicle and its blip when the vehicle exists; the record is free afterwards
// either way, its colours reset only when asked.
void RemoveClientVehicle(int32_t id, bool resetColors);
