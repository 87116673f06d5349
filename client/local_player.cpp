/*
 * Wraps the local ped's handle and answers questions about its vehicle, seat and aim by asking the
 * game anew on each call. Table lookups match the game's vehicle handle against ClientVehicles.
 * CaptureLocalVehicle stores the handle that PutInVehicle later uses for leaving, so a capture has
 * to come first.
 */
#include "local_player.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model_loading.h"

int32_t CurrentVehicleHandle = 0;

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kAimDistance = 10.0f;

float Radians(float degrees) { return degrees * kPi / 180.0f; }
}  // namespace

int32_t GameHealth(int32_t health) {
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    // Widening to 64 bits keeps the addition from overflowing: 50 gives 150, -150 gives 0.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{health} + 100, 0, kLargest));
}

// The bounds are held by reference, so a mark raised later is seen by GetVehicleId; the object
// must outlive the player.
LocalPlayer::LocalPlayer(const TableBounds& bounds)
    : pedHandle(CallNativeInt(0xD80958FC74E988A6)), bounds_(bounds) {}

GameVector LocalPlayer::GetPosition() const { return GetEntityOffsetPosition(pedHandle, 0.0f, 0.0f, -1.0f); }

float LocalPlayer::Distance(const GameVector& a, const GameVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int32_t LocalPlayer::CurrentGameVehicle() const { return CallNativeInt(0x9A9112A0FE9A4713, pedHandle, 0); }

int32_t LocalPlayer::GetVehicleId() const {
    // This early exit also keeps a ped on foot from matching a removed record, whose handle is 0.
    if (CurrentGameVehicle() <= 0) return -1;
    const int32_t end = BoundEnd(bounds_.vehicleMark, kMaxClientVehicles);
    for (int32_t i = 0; i < end; ++i) {
        if (ClientVehicles[i].handle == CurrentGameVehicle()) return ClientVehicles[i].id;
    }
    return -1;
}

int32_t SeatOfPed(int32_t vehicle, int32_t ped, int32_t notFound) {
    for (int32_t seat = -1; seat <= 9; ++seat) {
        if (CallNativeInt(0xBB40DD2270B65366, vehicle, seat) == ped) return seat;
    }
    return notFound;
}

// The fallback 0 is itself a seat number, so a result of 0 does not prove that the ped was found.
int32_t LocalPlayer::GetSeat() const { return SeatOfPed(CurrentGameVehicle(), pedHandle, 0); }

bool LocalPlayer::IsShooting() const {
    if (!CallNativeBool(0x34616828CD07F1A1, pedHandle)) return false;
    const int32_t weapon = CallNativeInt(0x0A6DB4965674D243, pedHandle);
    // Shooting counts only while the current weapon still has ammunition.
    return CallNativeInt(0x015A522136D7F951, pedHandle, weapon) > 0;
}

GameVector LocalPlayer::GetAimPoint(const GameVector& position, const GameVector& rotation) {
    const float pitch = Radians(rotation.x);
    const float yaw = Radians(rotation.z);
    // Pitch shortens the horizontal reach. With pitch 30 and yaw 90 the reach is about 8.66, so
    // the point lies 8.66 towards negative x and 5 up; with both at 0 it lies 10 along positive y.
    const float reach = kAimDistance * std::fabs(std::cos(pitch));
    GameVector point;
    point.x = position.x - reach * std::sin(yaw);
    point.y = position.y + reach * std::cos(yaw);
    point.z = position.z + kAimDistance * std::sin(pitch);
    return point;
}

void LocalPlayer::PutInVehicle(int32_t vehicleId, int32_t seat) const {
    if (vehicleId == -1) {
        CallNative(0xD3DBCE61A490BE02, pedHandle, CurrentVehicleHandle, 0);
    } else if (IsValidVehicleId(vehicleId)) {
        InvokeNativeIII(0xF75B0D629E1C063D, pedHandle, ClientVehicles[vehicleId].handle, seat);
    }
}

void LocalPlayer::SetModel(uint32_t modelHash) {
    const int32_t health = CallNativeInt(0xEEF059FAD016D209, pedHandle);
    const int32_t armour = CallNativeInt(0x9483AF821605B1D8, pedHandle);
    // A model that is unknown or too slow to load leaves the ped and its handle as they were.
    if (!LoadGameModel(modelHash)) return;
    CallNative(0x00A1CADD00108836, 0, modelHash);
    CallNative(0xE532F5D78798DAAB, modelHash);
    // The handle is read again after the model change, so the calls below go to the player's
    // current ped.
    pedHandle = CallNativeInt(0x43A66C31C68491C0, 0);
    SetHealth(health);
    CallNative(0xCEA04D83135264CC, pedHandle, armour);
}

void LocalPlayer::SetHealth(int32_t health) const { CallNative(0x6B76DC1F3AE6E6A3, pedHandle, GameHealth(health)); }

void LocalPlayer::SetInvincible(bool on) {
    CallNative(0x239528EACDC3E7DE, pedHandle, on);
    CallNative(0x3882114BDE571AD4, pedHandle, on);
    invincible = on;
}

int32_t CaptureLocalVehicle(const LocalPlayer& player) {
    CurrentVehicleHandle = CallNativeInt(0x9A9112A0FE9A4713, player.pedHandle, 0);
    // SetInvincible makes this same call with its flag, and CreateClientVehicle makes it with
    // true; here the setting is turned off for the captured vehicle.
    CallNative(0x3882114BDE571AD4, CurrentVehicleHandle, 0);
    return CurrentVehicleHandle;
}
