#pragma once
// The local player's own moves in and out of vehicles: the server hears when the local ped
// starts to enter a vehicle and when the player presses the control to leave one, and key G
// takes the ped into the nearest vehicle.

#include <cstdint>

#include "entity_tables.h"

class ClientNetwork;
class LocalPlayer;

// The distance within which G finds a vehicle.
inline constexpr int32_t kEnterVehicleReach = 5;

// One "OnPlayerEnteringVehicle" per vehicle the ped starts to enter.
void CheckEnteringVehicle(ClientNetwork& network, LocalPlayer& player);
// One "OnPlayerExitingVehicle" per press of the exit control in a table vehicle.
void CheckExitingVehicle(ClientNetwork& network, LocalPlayer& player);
// The handle of the nearest created table vehicle strictly nearer than the maximum, or 0; of
// equally near ones the first.
int32_t GetNearestVehicle(const TableBounds& bounds, int32_t ped, int32_t maximumDistance);
// Key G on foot: the ped goes to the first free seat of the nearest vehicle, searching from
// the highest seat down and leaving the driver's seat out.
void EnterNearestVehicle(const TableBounds& bounds, const LocalPlayer& player);
