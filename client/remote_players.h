#pragma once
// Every other player as a ped of the local game: made from the player's first relayed state,
// moved towards each new state over a short window and mirrored in its animations, aim, shots,
// parachute, weapon and seat; deleted when the player leaves.

#include <cstdint>

#include "entity_tables.h"
#include "natives.h"
#include "net/net_types.h"

class LocalPlayer;

// A relayed state moves its entity during this many milliseconds after it was read.
inline constexpr float kSyncWindowMs = 31.25f;

// The client's clock in milliseconds, as the tables keep it.
int32_t ClientClock();
// How far into the window a state read at that clock is: 0 at once, 1 at the window's end.
float BlendFactor(int32_t lastSyncClock);

// The point t of the way from current to the synced target.
GameVector BlendTowards(const float target[3], const GameVector& current, float t);

struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
};

// Along the short arc from a (t = 0) to b (t = 1).
Quaternion QuaternionSlerp(const Quaternion& a, Quaternion b, float t);

// ID_PLAYER_SYNC from the server: stores the state and makes the ped when there is none. May
// give frames back to the game while the ped's model loads.
void ReadPlayerSync(const net::Packet& packet, TableBounds& bounds, const LocalPlayer& player);
// ID_PLAYER_LEFT: the ped, its blip and its parachute go and the record is free again.
void ReadPlayerLeft(const net::Packet& packet);
// Makes a player's ped again in the model the record now holds.
void CreateRemotePed(int32_t id, const LocalPlayer& player);
// One pass over the players below the bound.
void UpdateRemotePlayers(const TableBounds& bounds);

// Gives the player's name blip the name his record holds.
void NameBlipOfPlayer(const ClientPlayer& record);
// Deletes the parachute object shown for the player; a handle whose object has vanished is
// forgotten too, so that the next parachute gets one.
void RemoveChuteObject(ClientPlayer& record);
void StopMovementAnimations(int32_t id);
void StopPedAnimation(int32_t ped, const char* dictionary, const char* clip, float blend);
void RevivePedStep1(int32_t ped);
void RevivePedStep2(int32_t ped);
void RevivePedStep3(int32_t ped);
