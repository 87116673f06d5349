/*
 * Tells the server when the local player starts to enter or leave a vehicle, and puts the player
 * into the nearest vehicle on request. The two checks run on every joined pass and turn a lasting
 * condition into single signals, using enteringVehicle and exitLatch in LocalPlayer as their
 * memory. EnterNearestVehicle merely starts the entering task; CheckEnteringVehicle then notices
 * the attempt like any other.
 */
#include "vehicle_entry.h"

#include <cmath>
#include <cstdio>

#include "client_network.h"
#include "local_player.h"
#include "natives.h"
#include "rpc_catalogue.h"

namespace {

constexpr int32_t kExitVehicleControl = 75;
constexpr int32_t kHighestSeatSearched = 13;
constexpr int32_t kLowestSeatSearched = -25;
constexpr int32_t kDriverSeat = -1;
constexpr int32_t kEnterTimeoutMs = 5000;
constexpr float kEnterSpeed = 2.0f;

// The first table index holding this game vehicle, or -1.
int32_t TableIdOfHandle(const TableBounds& bounds, int32_t handle) {
    const int32_t end = BoundEnd(bounds.vehicleMark, kMaxClientVehicles);
    for (int32_t id = 0; id < end; ++id) {
        if (ClientVehicles[id].handle == handle) return id;
    }
    return -1;
}

}  // namespace

void CheckEnteringVehicle(ClientNetwork& network, LocalPlayer& player) {
    const int32_t entering = CallNativeInt(0x814FA8BE5449445D, player.pedHandle);
    // One signal goes out per attempt. If the native returns 0, 7, 7, 9, 0 on successive passes,
    // signals are sent at the first 7 and at the 9; the final 0 clears the memory, so vehicle 7
    // can be signalled again.
    if (entering != 0 && entering != player.enteringVehicle) {
        player.enteringVehicle = entering;
        rpc::OnPlayerEnteringVehicle call;
        call.player = player.localPlayerId;
        // A vehicle that is not in the table is still signalled, with the id -1.
        call.vehicle = TableIdOfHandle(network.bounds, entering);
        call.seat = CallNativeInt(0x6F4C85ACD641BCD2, player.pedHandle);
        SignalServer(network, call);
    } else if (entering == 0 && player.enteringVehicle != 0) {
        player.enteringVehicle = 0;
    }
}

void CheckExitingVehicle(ClientNetwork& network, LocalPlayer& player) {
    if (player.GetVehicleId() != -1 && IsGameControlPressed(0, kExitVehicleControl) && !player.exitLatch) {
        player.exitLatch = IsGameControlPressed(0, kExitVehicleControl);
        rpc::OnPlayerExitingVehicle call;
        call.player = player.localPlayerId;
        call.vehicle = player.GetVehicleId();
        call.seat = player.GetSeat();
        SignalServer(network, call);
    } else {
        // The latch follows the control on foot as well. A key held while getting in therefore
        // counts as already pressed and must be released before it can signal an exit.
        player.exitLatch = IsGameControlPressed(0, kExitVehicleControl);
    }
}

int32_t GetNearestVehicle(const TableBounds& bounds, int32_t ped, int32_t maximumDistance) {
    const GameVector p = GetEntityOffsetPosition(ped, 0.0f, 0.0f, -1.0f);
    // Starting at the maximum makes it an exclusive limit: a vehicle exactly that far away is not
    // found and the result stays 0. On a tie the lower table index wins.
    float best = static_cast<float>(maximumDistance);
    int32_t nearest = 0;
    const int32_t end = BoundEnd(bounds.vehicleMark, kMaxClientVehicles);
    for (int32_t id = 0; id < end; ++id) {
        const ClientVehicle& record = ClientVehicles[id];
        if (!record.created) continue;
        const GameVector q = GetEntityOffsetPosition(record.handle, 0.0f, 0.0f, 0.0f);
        const float across = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
        // Combines the horizontal distance with the height: offsets of 3, 4 and 12 give 5 across
        // and 13 in all.
        const float distance = std::sqrt(across * across + (q.z - p.z) * (q.z - p.z));
        if (best > distance) {
            nearest = record.handle;
            best = distance;
        }
    }
    return nearest;
}

void EnterNearestVehicle(const TableBounds& bounds, const LocalPlayer& player) {
    const int32_t vehicle = GetNearestVehicle(bounds, player.pedHandle, kEnterVehicleReach);
    // With no vehicle near there is nothing to ask seats of.
    if (vehicle == 0) return;
    // Searches downwards, so with seats 2 and 0 accepted by the native the player gets seat 2. The
    // driver's seat is passed over even when free, and if no other seat is accepted nothing
    // happens.
    for (int32_t seat = kHighestSeatSearched; seat >= kLowestSeatSearched; --seat) {
        if (!CallNativeBool(0x22AC59A870E6A669, vehicle, seat) || seat == kDriverSeat) continue;
        std::printf("%d\n", seat);
        std::fflush(stdout);
        // The seat found is the one entered.
        CallNative(0xC20E50AA46D09CA8, player.pedHandle, vehicle, kEnterTimeoutMs, seat, kEnterSpeed, 0, 0);
        return;
    }
}
