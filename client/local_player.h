#pragma once
// The player at this game: the local ped and the local player's settings.

#include <cstdint>

#include "entity_tables.h"
#include "natives.h"

// The game's health of a ped for a health the server gives: 100 above it, never below 0 and
// never past the largest 32-bit value.
int32_t GameHealth(int32_t health);

class LocalPlayer {
public:
    // Takes the local ped from the game; vehicle lookups search the vehicle table below the
    // bounds' vehicle mark.
    explicit LocalPlayer(const TableBounds& bounds);

    // The point 1.0 below the ped's origin.
    GameVector GetPosition() const;
    static float Distance(const GameVector& a, const GameVector& b);
    // Id of the table vehicle the ped sits in, or -1.
    int32_t GetVehicleId() const;
    // The ped's seat in its vehicle (-1 is the driver's), 0 when none matches.
    int32_t GetSeat() const;
    bool IsShooting() const;
    // The point 10.0 ahead of a camera at position with rotation (degrees).
    static GameVector GetAimPoint(const GameVector& position, const GameVector& rotation);
    // Vehicle -1 leaves the current vehicle; an id outside the table does nothing.
    void PutInVehicle(int32_t vehicleId, int32_t seat) const;
    // Gives control back to the game while the model loads; keeps health and armour.
    void SetModel(uint32_t modelHash);
    // The ped's health becomes GameHealth(health).
    void SetHealth(int32_t health) const;
    void SetInvincible(bool on);

    int32_t pedHandle = 0;
    bool setUpDone = false;
    int64_t lastJoinRequestTime = 0;
    int32_t money = 0;
    float nickDrawDistance = 50.0f;
    int32_t localPlayerId = 0;
    bool invincible = false;
    GameVector lastAlivePosition;
    int32_t enteringVehicle = 0;
    bool exitLatch = false;
    float waypointX = 0;
    float waypointY = 0;

private:
    int32_t CurrentGameVehicle() const;

    const TableBounds& bounds_;
};

// The seat of the vehicle (-1, the driver's, to 9) that the ped sits in, or notFound.
int32_t SeatOfPed(int32_t vehicle, int32_t ped, int32_t notFound);

// The vehicle the local ped sat in when last captured; kept after the ped leaves it.
extern int32_t CurrentVehicleHandle;
int32_t CaptureLocalVehicle(const LocalPlayer& player);
