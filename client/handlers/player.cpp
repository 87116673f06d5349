/*
 * Applies the server's calls about one player. Some handlers act on the local player that
 * HandlerPlayer() returns; others check the call's id with IsValidPlayerId and then reach a ped
 * through PedOfPlayer or a record in ClientPlayers, which the id indexes, so the check has to come
 * first. Money, waypoint, name and visibility are stored as well as applied. The helpers in the
 * unnamed namespace hold the native call sequences that the handlers start.
 */
#include "player.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "entity_tables.h"
#include "handler_context.h"
#include "local_player.h"
#include "natives.h"
#include "ped_model_table.h"
#include "remote_players.h"

namespace {

constexpr size_t kPlayerNameKeep = 127;
constexpr size_t kModelNameKeep = 63;
constexpr int32_t kCashStatistics = 3;
// Goes to the game as it stands, not through GameHealth. Since that function puts the game's value
// 100 above the server's, 150 here matches a server health of 50.
constexpr int32_t kRevivedHealth = 150;

// The change between two amounts of money, held to what 32 bits can carry.
int32_t MoneyChange(int32_t from, int32_t to) {
    constexpr int64_t kLeast = std::numeric_limits<int32_t>::min();
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    // The subtraction runs in 64 bits because the difference may not fit in 32: from -2000000000
    // to 2000000000 is 4000000000, which comes back as 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{to} - from, kLeast, kLargest));
}

void ApplyWaypoint(bool shown, float x, float y) {
    if (shown) {
        CallNative(0x81FA173F170560D1);
        CallNative(0x58FADDED207897DC, 0);
        CallNative(0xFE43368D2AA4F2FC, x, y);
    } else {
        CallNative(0xA7E4E2D361C2627F);
        CallNative(0x81FA173F170560D1);
    }
}

void ReviveLocalPlayer(const LocalPlayer& player, bool atSpawnPoint) {
    const int32_t ped = player.pedHandle;
    if (!EntityExists(ped)) return;
    CallNative(0xB69317BF5E782347, ped);
    CallNative(0xEA23C49EAA83ACFB, 1, 1, 1, 1, 1, 1);
    // Only a revival away from the spawn point uses lastAlivePosition; for one at the spawn point
    // no position is sent from here.
    if (!atSpawnPoint) {
        const GameVector& where = player.lastAlivePosition;
        CallNative(0x9AFEFF481A85AB2E, ped, where.x, where.y, where.z);
    }
    CallNative(0xC0AA53F866B3134D);
    CallNative(0x2D03E13C460760D6, ped);
    CallNative(0x6B76DC1F3AE6E6A3, ped, kRevivedHealth);
}

void ApplyPedVisibility(int32_t id, bool visible) {
    const int32_t ped = PedOfPlayer(id);
    if (visible) {
        CallNative(0x9B1E824FFBB7027A, ped);
    } else {
        CallNative(0x44A0870B7E92D7C0, ped, 255, 1);
    }
}

}  // namespace

uint32_t GetPedModelHash(int32_t id) { return HashModelName(PedModelName(id)); }

void SetCashStatistics(int32_t money) {
    for (int32_t character = 0; character < kCashStatistics; ++character) {
        char name[32];
        // Gives SP0_TOTAL_CASH, SP1_TOTAL_CASH and SP2_TOTAL_CASH in turn, 15 bytes each with the
        // terminator, so the buffer has room to spare.
        std::snprintf(name, sizeof name, "SP%d_TOTAL_CASH", character);
        const int32_t statistic = CallNativeInt(0xD24D37CC275948CC, static_cast<const char*>(name));
        CallNative(0xB3271D7AB655B441, statistic, money, 0);
    }
}

void OnSetPlayerName(const rpc::SetPlayerName& call) {
    if (!IsValidPlayerId(call.player)) return;
    ClientPlayer& record = ClientPlayers[call.player];
    std::string name = BoundedText(call.name, kPlayerNameKeep);
    // Compares the bounded text, the same form the record stores, so a repeated overlong name
    // still counts as unchanged and the blip is not renamed again.
    if (name == record.name) return;
    record.name = std::move(name);
    // A newcomer's blips of the earlier players were made before their names reached him.
    if (record.blipHandle != 0 && BlipExists(record.blipHandle)) NameBlipOfPlayer(record);
}

void OnSetPlayerMoney(const rpc::SetPlayerMoney& call) {
    LocalPlayer& player = HandlerPlayer();
    // Must be taken before player.money is overwritten, or the change would always be 0. Going
    // from 500 to 300 gives -200.
    const int32_t change = MoneyChange(player.money, call.money);
    player.money = call.money;
    CallNative(0x0772DF77852C2E30, change, change);
    SetCashStatistics(call.money);
}

void OnSetPlayerFacingAngle(const rpc::SetPlayerFacingAngle& call) {
    CallNative(0x8E2530AA8ADA980E, HandlerPlayer().pedHandle, call.angle);
}

void OnSetPlayerHealth(const rpc::SetPlayerHealth& call) { HandlerPlayer().SetHealth(call.health); }

void OnSetPlayerArmour(const rpc::SetPlayerArmour& call) {
    CallNative(0xCEA04D83135264CC, HandlerPlayer().pedHandle, call.armour);
}

void OnSetPlayerInvincible(const rpc::SetPlayerInvincible& call) { HandlerPlayer().SetInvincible(call.invincible); }

void OnSetPlayerMaxNickDrawDistance(const rpc::SetPlayerMaxNickDrawDistance& call) {
    HandlerPlayer().nickDrawDistance = call.distance;
}

void OnSetPlayerModelID(const rpc::SetPlayerModelID& call) {
    // GetPedModelHash makes no range check of its own, so ids outside 0 to kPedModelCount - 1 have
    // to stop here.
    if (call.modelIndex < 0 || call.modelIndex >= kPedModelCount) return;
    HandlerPlayer().SetModel(GetPedModelHash(call.modelIndex));
}

void OnSetPlayerModelName(const rpc::SetPlayerModelName& call) {
    const std::string name = BoundedText(call.modelName, kModelNameKeep);
    HandlerPlayer().SetModel(HashModelName(name.c_str()));
}

void OnSetPlayerControlable(const rpc::SetPlayerControlable& call) {
    // The flag is inverted: a player who may not be controlled is a frozen ped.
    SetEntityFrozen(HandlerPlayer().pedHandle, !call.controllable);
}

void OnPutPlayerInVehicle(const rpc::PutPlayerInVehicle& call) {
    HandlerPlayer().PutInVehicle(call.vehicle, call.seat);
}

void OnSetPlayerWetness(const rpc::SetPlayerWetness& call) {
    if (!IsValidPlayerId(call.player)) return;
    const int32_t ped = PedOfPlayer(call.player);
    CallNative(0x44CB6447D2571AA0, ped, call.wetness);
    CallNative(0xB5485E4907B53019, ped);
}

void OnClearPlayerWetness(const rpc::ClearPlayerWetness& call) {
    if (IsValidPlayerId(call.player)) CallNative(0x9C720776DAA43E7E, PedOfPlayer(call.player));
}

void OnSetPlayerWaypointPos(const rpc::SetPlayerWaypointPos& call) {
    LocalPlayer& player = HandlerPlayer();
    // Stored even when call.set is false, so these two fields alone do not tell whether a waypoint
    // is shown.
    player.waypointX = call.x;
    player.waypointY = call.y;
    ApplyWaypoint(call.set, call.x, call.y);
}

void OnRevivePlayer(const rpc::RevivePlayer& call) { ReviveLocalPlayer(HandlerPlayer(), call.atSpawnPoint); }

void OnSetPlayerTeam(const rpc::SetPlayerTeam& call) {
    CallNative(0x0299FA38396A4940, HandlerPlayer().pedHandle, call.team);
}

void OnSetPlayerVisible(const rpc::SetPlayerVisible& call) {
    if (!IsValidPlayerId(call.player)) return;
    // The record takes the flag before the ped is touched, so the setting is kept apart from the
    // ped's own state.
    ClientPlayers[call.player].visible = call.visible;
    ApplyPedVisibility(call.player, call.visible);
}

void OnClearTasks(const rpc::ClearTasks& call) {
    if (IsValidPlayerId(call.player)) CallNative(0xE1EF3C1216AFF2CD, PedOfPlayer(call.player));
}

void OnTaskStandStill(const rpc::TaskStandStill& call) {
    if (IsValidPlayerId(call.player)) CallNative(0x919BE13EED931959, PedOfPlayer(call.player), call.milliseconds);
}
